// Picking up bonuses, and the end of a round when a blast catches a player.
#include "game/tests/GameTestSupport.h"

using namespace math;

namespace {

using namespace gametest;

class BonusesAndOutcomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests with a table of cases call SetUp again to begin each case with a new round and
        // both players in far corners.
        round.Setup();
        round.Measure(kFrameMs30);
        PlayerAt(0, {0, 0, 0});
        PlayerAt(1, {120, 0, 120});
    }
    game::Player& First() { return game::g_gameWorld.players[0]; }
    Round round;
};

TEST_F(BonusesAndOutcomeTest, EachKindRaisesItsAbilityByOneStep)
{
    struct Case {
        std::vector<int> kinds;
        int maxBombs, range, speedLevel;
        float speed;
    };
    // A player starts with one bomb, range 1 and speed level 1. Each speed level adds 0.08 to
    // 0.82, so two speed bonuses give level 3 and 0.98.
    const Case cases[] = {
        {{game::kBonusBomb}, 2, 1, 1, 0.82f},
        {{game::kBonusFlame, game::kBonusFlame}, 1, 3, 1, 0.82f},
        {{game::kBonusSpeed, game::kBonusSpeed}, 1, 1, 3, 0.98f},
        {{game::kBonusSpeed, game::kBonusBomb, game::kBonusFlame}, 2, 2, 2, 0.90f},
    };
    for (const Case& c : cases) {
        SetUp();
        // Taken as a starting point, so that only this case's pick-ups are counted.
        const int sounds = game::g_gameAssets.soundPlays.bonus;
        for (size_t i = 0; i < c.kinds.size(); ++i) game::g_gameWorld.AddBonus({20.0f * float(i + 1), 0, 100}, c.kinds[i]);
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            // Off the centre on purpose: (24, 96) still rounds to the bonus's cell at (20, 100).
            PlayerAt(0, {20.0f * float(i + 1) + 4.0f, 0, 96});
            round.Frame();
            EXPECT_FALSE(game::g_gameWorld.bonuses[i].active);
        }
        // The player is still on the last cell; a bonus that could be taken twice would raise the
        // ability again here.
        round.Frame();  // a picked-up bonus is gone for good
        EXPECT_EQ(First().maxBombs, c.maxBombs);
        EXPECT_EQ(First().range, c.range);
        EXPECT_EQ(First().speedLevel, c.speedLevel);
        EXPECT_FLOAT_EQ(First().speed, c.speed);
        EXPECT_EQ(game::g_gameAssets.soundPlays.bonus - sounds, int(c.kinds.size()));
    }
}

TEST_F(BonusesAndOutcomeTest, NewAbilitiesApplyToTheNextBombs)
{
    game::g_gameWorld.AddBonus({60, 0, 60}, game::kBonusFlame);
    game::g_gameWorld.AddBonus({60, 0, 60}, game::kBonusBomb);  // under the first: found only once it is gone
    PlayerAt(0, {60, 0, 60});
    // One frame takes only one bonus per player, so the second one in the cell is still there.
    round.Frame();
    EXPECT_EQ(First().range, 2);
    EXPECT_TRUE(game::g_gameWorld.bonuses[1].active);
    round.Frame({DIK_RCONTROL});  // picks up the bomb bonus after dropping its bomb
    EXPECT_EQ(First().maxBombs, 2);
    // The range was fixed at the drop, from the flame bonus taken one frame earlier.
    EXPECT_EQ(game::g_gameWorld.bombs[0].range, 2);
    PlayerAt(0, {30, 0, 60});
    round.Frame();
    round.Frame({DIK_RCONTROL});  // a second bomb while the first ticks
    EXPECT_EQ(First().bombsPlaced, 2);
    PlayerAt(0, {0, 0, 120});
    // The first bomb is now 97 frames old, about 3233 ms, so it exploded some 200 ms ago and its
    // cells still burn. Cell (80, 60) is within its range of 2 but out of reach of the second bomb
    // at (30, 60).
    round.Frames(95);
    EXPECT_GE(game::g_gameWorld.FindBlastAt({80, 0, 60}), 0);  // two cells out
}

TEST_F(BonusesAndOutcomeTest, PlayerZeroIsFirstToABonusBothReach)
{
    // Both 58 and 62 round to cell 60, so both players qualify in the same frame; the order of the
    // players decides, and the single sound shows a single pick-up.
    game::g_gameWorld.AddBonus({60, 0, 60}, game::kBonusSpeed);
    PlayerAt(0, {58, 0, 60});
    PlayerAt(1, {62, 0, 60});
    round.Frame();
    EXPECT_EQ(First().speedLevel, 2);
    EXPECT_EQ(game::g_gameWorld.players[1].speedLevel, 1);
    EXPECT_EQ(game::g_gameAssets.soundPlays.bonus, 1);
}

TEST_F(BonusesAndOutcomeTest, BlastsLeaveOpenBonusesInPlace)
{
    game::g_gameWorld.AddBonus({70, 0, 60}, game::kBonusFlame);
    BombAt(0, {60, 0, 60}, 1, 1, 2990.0f);
    round.Frame();
    ASSERT_GE(game::g_gameWorld.FindBlastAt({70, 0, 60}), 0);
    // About 667 ms, longer than a blast cell burns, so the player can then enter the cell without
    // being caught.
    round.Frames(20);
    EXPECT_TRUE(game::g_gameWorld.bonuses[0].active);
    EXPECT_EQ(game::g_gameWorld.bonuses[0].position.x, 70.0f);
    PlayerAt(0, {70, 0, 60});
    round.Frame();
    EXPECT_EQ(First().range, 2);
}

TEST_F(BonusesAndOutcomeTest, ACaughtPlayerEndsTheRound)
{
    struct Case {
        const char* name;
        Vector3 first, second;
        std::vector<Vector3> burning;
        bool roundOverBefore;
        bool dead0, dead1;
        int wins0, wins1;
    };
    // A player is caught by the cell he rounds to: (77, 66) belongs to (80, 70). At x = 35,
    // halfway between two burning cells, neither catches him. A win goes to the survivor, so when
    // both are caught nobody scores, and once the round is over a blast catches nobody.
    const Case cases[] = {
        {"first caught", {40, 0, 3}, {120, 0, 120}, {{40, 0, 0}}, false, true, false, 0, 1},
        {"second caught", {0, 0, 0}, {77, 0, 66}, {{80, 0, 70}}, false, false, true, 1, 0},
        {"both caught", {40, 0, 3}, {77, 0, 66}, {{40, 0, 0}, {80, 0, 70}}, false, true, true, 0, 0},
        {"on a border", {35, 0, 0}, {120, 0, 120}, {{30, 0, 0}, {40, 0, 0}}, false, false, false, 0, 0},
        {"round already over", {40, 0, 3}, {120, 0, 120}, {{40, 0, 0}}, true, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // Screens and match state are reset apart from the world, so that wins and the round-over
        // flag of one case do not reach the next.
        screens::g_screens = screens::Screens{};
        game::g_match = game::MatchState{};
        game::g_match.roundOver = c.roundOverBefore ? 1 : 0;
        PlayerAt(0, c.first);
        PlayerAt(1, c.second);
        for (const Vector3& cell : c.burning) game::g_gameWorld.AddBlast(cell);
        const int deaths = game::g_gameAssets.soundPlays.death;
        const int sparkSlot = game::g_gameAssets.burstEmitter.NextSlot();
        round.Frame();
        const bool anyCaught = c.dead0 || c.dead1;
        EXPECT_EQ(game::g_gameWorld.players[0].dead, c.dead0) << c.name;
        EXPECT_EQ(game::g_gameWorld.players[1].dead, c.dead1) << c.name;
        EXPECT_EQ(game::g_match.roundWins[0], c.wins0) << c.name;
        EXPECT_EQ(game::g_match.roundWins[1], c.wins1) << c.name;
        EXPECT_EQ(game::g_match.roundOver, (anyCaught || c.roundOverBefore) ? 1 : 0) << c.name;
        // Two players caught together make one death sound but two bursts, 100 sparks in all.
        EXPECT_EQ(game::g_gameAssets.soundPlays.death - deaths, anyCaught ? 1 : 0) << c.name;
        EXPECT_EQ(SpawnedSince(game::g_gameAssets.burstEmitter, sparkSlot), 50 * (int(c.dead0) + int(c.dead1))) << c.name;
    }
}

TEST_F(BonusesAndOutcomeTest, BurstStartsAtTheCaughtPlayer)
{
    PlayerAt(0, {40, 0, 3});
    game::g_gameWorld.AddBlast({40, 0, 0});
    round.Frame();
    // The burst starts where the player stood, z = 3, not at the centre of the burning cell, and 5
    // units above the ground.
    EXPECT_EQ(game::g_gameAssets.burstEmitter.origin.x, 40.0f);
    EXPECT_EQ(game::g_gameAssets.burstEmitter.origin.y, 5.0f);
    EXPECT_EQ(game::g_gameAssets.burstEmitter.origin.z, 3.0f);
}

TEST_F(BonusesAndOutcomeTest, OwnBombGivesTheRoundToTheOtherAndTheSurvivorPlaysOn)
{
    PlayerAt(0, {60, 0, 60});
    // Two cells from the bomb, which has range 1, so only its owner is caught.
    PlayerAt(1, {60, 0, 80});
    round.Frame({DIK_RCONTROL});
    // 91 frames of 33.3 ms make about 3033 ms; 90 would come only to the 3000 ms that the fuse has
    // to exceed.
    round.Frames(91);
    EXPECT_TRUE(First().dead);
    EXPECT_EQ(game::g_match.roundWins[1], 1);
    EXPECT_EQ(game::g_match.roundOver, 1);

    // The survivor walks into its own fresh blast and is not caught.
    game::Player& survivor = game::g_gameWorld.players[1];
    round.Frame({DIK_LCONTROL});
    round.Frames(91);
    EXPECT_GE(game::g_gameWorld.FindBlastAt(survivor.position), 0);
    EXPECT_FALSE(survivor.dead);
    // With the round already over, the second explosion changes neither the wins nor the count of
    // death sounds.
    EXPECT_EQ(game::g_match.roundWins[0], 0);
    EXPECT_EQ(game::g_match.roundWins[1], 1);
    EXPECT_EQ(game::g_gameAssets.soundPlays.death, 1);
}

}  // namespace
