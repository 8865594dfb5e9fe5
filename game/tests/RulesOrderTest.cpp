// The order of one game frame as a player sees it: blocks fade before bombs
// explode, bombs explode before blasts age, players move, drop bombs and then
// pick up bonuses, and the outcome looks at the positions after all of that.
// Also the bomb key, which acts on a new press only, and slides beside blocks.
#include "game/tests/GameTestSupport.h"

using namespace math;

namespace {

using namespace gametest;

class RulesOrder : public ::testing::Test {
protected:
    void StartRound(const std::string& level = LevelText())
    {
        game::g_match.roundOver = 0;
        screens::g_screens.roundEndTimer = 0.0f;
        round.Setup(level);
        round.Measure(kFrameMs30);
    }
    game::Player& First() { return game::g_gameWorld.players[0]; }
    Round round;
};

TEST_F(RulesOrder, HoldingTheBombKeyWhileWalkingDropsOneBomb)
{
    StartRound();
    game::Player& player = PlayerAt(0, {60, 0, 30});
    player.maxBombs = 3;
    round.Frames(40, {DIK_DOWN, DIK_RCONTROL});  // 32.8 units, through three more cells
    EXPECT_GT(player.position.z, 60.0f);
    EXPECT_EQ(player.bombsPlaced, 1);
    EXPECT_GE(game::g_gameWorld.FindBombAt({60, 0, 30}), 0);

    round.Frame({DIK_DOWN});
    round.Frame({DIK_DOWN, DIK_RCONTROL});  // a new press
    EXPECT_EQ(player.bombsPlaced, 2);
}

TEST_F(RulesOrder, ABonusPickedUpAppliesFromTheNextPressOfTheBombKey)
{
    StartRound();
    game::Player& player = PlayerAt(0, {60, 0, 60});
    BombAt(0, {100, 0, 100});  // the player's only bomb is out
    game::g_gameWorld.AddBonus({60, 0, 60}, game::kBonusBomb);
    round.Frame({DIK_RCONTROL});
    EXPECT_EQ(player.maxBombs, 2);
    EXPECT_EQ(player.bombsPlaced, 1) << "the key was read before the bonus was picked up";
    round.Frame();
    round.Frame({DIK_RCONTROL});
    EXPECT_EQ(player.bombsPlaced, 2);
    EXPECT_GE(game::g_gameWorld.FindBombAt({60, 0, 60}), 0);
}

TEST_F(RulesOrder, TheOutcomeSeesWhereThePlayersEndTheirMove)
{
    struct Case {
        float startX;  // walking +x by 0.82 past the burning cell's edge at x = 5 or x = 15
        bool caught;
    };
    for (const Case c : {Case{4.5f, true}, Case{14.5f, false}}) {
        SCOPED_TRACE(c.startX);
        StartRound();
        PlayerAt(0, {c.startX, 0, 60});
        game::g_gameWorld.blasts[0] = {{10, 0, 60}, 0.0f, true};
        round.Frame({DIK_LEFT});
        EXPECT_EQ(First().dead, c.caught);
        EXPECT_EQ(game::g_match.roundOver, c.caught ? 1 : 0);
        EXPECT_EQ(game::g_match.roundWins[1], c.caught ? 1 : 0);
        game::g_match.roundWins = {0, 0};
    }
}

TEST_F(RulesOrder, AnExplosionFrameFadesBlocksFirstAgesItsCellsAndLeavesNewBombsUnaged)
{
    StartRound(LevelText({{7, 6, '1'}, {6, 5, '1'}}));  // crates at (70, 0, 60) and (60, 0, 50)
    game::Block& fading = game::g_gameWorld.blocks[size_t(game::g_gameWorld.FindBlockAt({70, 0, 60}))];
    game::Block& standing = game::g_gameWorld.blocks[size_t(game::g_gameWorld.FindBlockAt({60, 0, 50}))];
    fading.fade = 0.5f;  // hit by an earlier blast, half gone
    BombAt(0, {60, 0, 60}, 1, 1, 2990.0f);
    PlayerAt(0, {20, 0, 20});
    round.Frame({DIK_RCONTROL});

    // Both crates are hit in this frame, after the fading ones have faded:
    // the one hit again starts its fade over.
    EXPECT_FLOAT_EQ(fading.fade, 0.89f);
    EXPECT_FLOAT_EQ(standing.fade, 0.89f);
    // The cells lit in this frame have aged by this frame.
    const int centre = game::g_gameWorld.FindBlastAt({60, 0, 60});
    ASSERT_GE(centre, 0);
    EXPECT_NEAR(game::g_gameWorld.blasts[size_t(centre)].elapsedMs, kFrameMs30, 0.01);
    // The bomb dropped in this frame ages from the next one.
    const int dropped = game::g_gameWorld.FindBombAt({20, 0, 20});
    ASSERT_GE(dropped, 0);
    EXPECT_EQ(game::g_gameWorld.bombs[size_t(dropped)].elapsedMs, 0.0f);

    round.Frame();
    EXPECT_NEAR(fading.fade, 0.84f, 1e-5);
    EXPECT_NEAR(game::g_gameWorld.bombs[size_t(dropped)].elapsedMs, kFrameMs30, 0.01);
}

// A slide tests only the probes ahead; one that would carry the centre into a
// crate or pillar beside the player is refused, and the player stops there.
TEST_F(RulesOrder, ASlideNeverCarriesTheCentreIntoABlock)
{
    struct Case {
        Vector3 start;
        int key;
        float slideX, slideZ;  // the one slide that is taken, per frame at 30 frames per second
    };
    const float slide = 0.82f * 1.75f;
    // A crate at (10, 0, 10) and a pillar at (20, 0, 20).
    const Case cases[] = {
        {{17, 0, 12}, DIK_DOWN, -slide, 0},   // the pillar ahead, the crate beside
        {{20, 0, 12}, DIK_RIGHT, 0, slide},  // the crate ahead, the pillar beside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        StartRound(LevelText({{1, 1, '1'}, {2, 2, '0'}}));
        PlayerAt(0, c.start);
        round.Frame({c.key});
        EXPECT_NEAR(First().position.x, c.start.x + c.slideX, 2e-3);
        EXPECT_NEAR(First().position.z, c.start.z + c.slideZ, 2e-3);
        for (int frame = 0; frame < 30; ++frame) {
            round.Frame({c.key});
            ASSERT_LT(game::g_gameWorld.FindBlockAt(First().position), 0)
                << "frame " << frame << " at (" << First().position.x << ", " << First().position.z << ")";
        }
    }
}

}  // namespace
