// The bounds and rates of the rules where one step either way changes what a
// player sees: the arena's border, the standing poses, a bomb's square for the
// player who dropped it, and the last moment a blast cell burns.
#include "game/tests/GameTestSupport.h"

namespace {

using namespace gametest;

class RulesEdges : public ::testing::Test {
protected:
    void StartRound(double frameMs = kFrameMs30)
    {
        round.Setup(LevelText());
        round.Measure(frameMs);
    }
    game::Player& First() { return game::g_gameWorld.players[0]; }
    Round round;
};

TEST(ArenaBorder, TheBoundsThemselvesAreInside)
{
    const struct {
        float x, z;
        bool outside;
    } cases[] = {
        {-5.0f, 60.0f, false}, {125.0f, 60.0f, false}, {60.0f, -5.0f, false}, {60.0f, 125.0f, false},
        {-5.01f, 60.0f, true}, {125.01f, 60.0f, true}, {60.0f, -5.01f, true}, {60.0f, 125.01f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::GameWorld::IsOutsideArena({c.x, 0.0f, c.z}), c.outside) << c.x << ", " << c.z;
}

// Standing still, the figure moves toward 36 from above 20 and toward 0 from
// below it, by 1.5 x its speed per 1/30 s: 1.23 at the start speed.
TEST_F(RulesEdges, AStandingFigureSettlesByOnePointFiveTimesItsSpeed)
{
    const struct {
        float start, after;
    } cases[] = {{25.0f, 26.23f}, {21.0f, 22.23f}, {19.0f, 17.77f}, {12.0f, 10.77f}, {0.5f, -0.73f}};
    for (const auto& c : cases) {
        StartRound();
        First().animFrame = c.start;
        round.Frame();
        EXPECT_NEAR(First().animFrame, c.after, 1e-4) << c.start;
    }
}

// A bomb dropped near the edge of a cell lies ahead of its dropper, whose
// probes reach into its square: the dropper walks on across it, while the
// other player, coming from outside, stops at its edge.
TEST_F(RulesEdges, TheDropperWalksAcrossItsBombsSquareTheOtherStopsAtIt)
{
    StartRound();
    PlayerAt(0, {60, 0, 56});
    round.Frame({DIK_RCONTROL});
    ASSERT_GE(game::g_gameWorld.FindBombAt({60, 0, 60}), 0);
    round.Frames(10, {DIK_DOWN});
    EXPECT_NEAR(First().position.z, 56.0f + 10 * 0.82f, 1e-3);

    game::Player& other = PlayerAt(1, {60, 0, 45});
    round.Frames(10, {DIK_S});
    EXPECT_GT(other.position.z, 49.7f - 0.82f);
    EXPECT_LT(other.position.z, 49.7f + 0.82f) << "its probes 5.3 ahead stop at z = 55";
}

// Cells go out in the first update in which they have burnt more than 580 ms:
// at 20 ms a frame, the 29th update reaches exactly 580 and the cell burns on.
TEST_F(RulesEdges, ABlastCellStillBurnsAtExactlyItsLifetime)
{
    StartRound(20.0);
    game::g_gameWorld.blasts[0] = {{60, 0, 60}, 0.0f, true};
    round.Frames(29, {}, 20.0);
    EXPECT_EQ(game::g_gameWorld.blasts[0].elapsedMs, 580.0f);
    EXPECT_TRUE(game::g_gameWorld.blasts[0].active);
    round.Frame({}, 20.0);
    EXPECT_FALSE(game::g_gameWorld.blasts[0].active);
}

// An exploding bomb is given back to the player who dropped it.
TEST_F(RulesEdges, AnExplodedBombCountsAgainstItsOwnerOnly)
{
    StartRound();
    game::Player& second = PlayerAt(1, {60, 0, 60});
    round.Frame({DIK_LCONTROL});
    ASSERT_EQ(second.bombsPlaced, 1);
    PlayerAt(1, {120, 0, 120});
    round.Frames(95);  // past the 3000 ms fuse
    EXPECT_LT(game::g_gameWorld.FindBombAt({60, 0, 60}), 0);
    EXPECT_EQ(second.bombsPlaced, 0);
    EXPECT_EQ(First().bombsPlaced, 0);
}

}  // namespace
