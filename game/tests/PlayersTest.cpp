// Walking: keys, the probe points, slides round corners, bombs underfoot and
// the walking animation, through real frames at 30 frames per second.
#include "game/tests/GameTestSupport.h"

namespace {

using namespace gametest;

constexpr float kStep = 0.82f;  // one frame of walking at 30 frames per second

class PlayersTest : public ::testing::Test {
protected:
    void StartRound(const std::string& level = LevelText())
    {
        round.Setup(level);
        round.Measure(kFrameMs30);
    }
    game::Player& First() { return game::g_gameWorld.players[0]; }
    Round round;
};

TEST_F(PlayersTest, RightKeyAtTheStartTurnsAndAnimatesWithoutMoving)
{
    StartRound();
    round.Frame({DIK_RIGHT});
    EXPECT_EQ(First().position.x, 0.0f);
    EXPECT_EQ(First().position.z, 0.0f);
    EXPECT_EQ(First().heading, -1.57f);
    EXPECT_NEAR(First().animFrame, kStep * 1.4f, 1e-4);
}

TEST_F(PlayersTest, OneFrameOfWalkingIsOneStepAlongTheHeading)
{
    StartRound();
    round.Frame({DIK_DOWN});
    EXPECT_EQ(First().position.x, 0.0f);
    EXPECT_NEAR(First().position.z, kStep, 1e-4);
    EXPECT_EQ(First().position.y, 0.0f);
}

TEST_F(PlayersTest, TheFirstHeldKeyInPriorityOrderWins)
{
    struct Case {
        int player;
        std::initializer_list<int> held;
        float heading;
        float dx, dz;  // direction of the step
    };
    const Case cases[] = {
        {0, {DIK_DOWN, DIK_UP}, 0.0f, 0, 1},
        {0, {DIK_UP, DIK_LEFT}, 3.14f, 0, -1},
        {0, {DIK_LEFT, DIK_RIGHT}, 1.57f, 1, 0},
        {0, {DIK_RIGHT}, -1.57f, -1, 0},
        {1, {DIK_S, DIK_W, DIK_A}, 0.0f, 0, 1},
        {1, {DIK_W, DIK_D}, 3.14f, 0, -1},
        {1, {DIK_A, DIK_D}, 1.57f, 1, 0},
        {1, {DIK_D}, -1.57f, -1, 0},
    };
    for (const Case& c : cases) {
        StartRound();
        game::Player& player = PlayerAt(c.player, {60, 0, 60});
        round.Frame(c.held);
        EXPECT_EQ(player.heading, c.heading) << c.player << " " << *c.held.begin();
        EXPECT_NEAR(player.position.x, 60.0f + kStep * c.dx, 2e-3) << c.player << " " << *c.held.begin();
        EXPECT_NEAR(player.position.z, 60.0f + kStep * c.dz, 2e-3) << c.player << " " << *c.held.begin();
        const game::Player& other = game::g_gameWorld.players[size_t(1 - c.player)];
        EXPECT_EQ(other.animFrame, 0.0f) << "the other player's keys are its own";
    }
}

TEST_F(PlayersTest, StopsBeforeABlockOnceItsProbesReachIt)
{
    StartRound(LevelText({{1, 2, '0'}}));  // a solid block at (10, 0, 20)
    PlayerAt(0, {10, 0, 3});
    float last = 3.0f;
    for (int frame = 0; frame < 30; ++frame) {
        round.Frame({DIK_DOWN});
        EXPECT_LT(First().position.z, 9.7f + kStep) << frame;
        EXPECT_GE(First().position.z, last);
        last = First().position.z;
    }
    EXPECT_GT(last, 9.69f);  // the step that reaches past 9.7 is still taken
}

// A 250 ms frame walks 6.15 units, further than a probe reaches past a
// cell's edge: it is walked in steps, each tested, so it covers the whole
// distance in the open but stops at a block or the arena's edge.
TEST_F(PlayersTest, ALongFrameWalksInTestedSteps)
{
    constexpr double kLongFrameMs = 250.0;
    const float longStep = kStep * 7.5f;
    round.Setup(LevelText({{1, 2, '0'}}));  // a solid block at (10, 0, 20)
    round.Measure(kLongFrameMs);
    PlayerAt(0, {60, 0, 60});
    round.Frame({DIK_DOWN}, kLongFrameMs);
    EXPECT_NEAR(First().position.z, 60.0f + longStep, 1e-3);

    PlayerAt(0, {10, 0, 3});
    PlayerAt(1, {60, 0, 101});
    round.Frames(10, {DIK_DOWN, DIK_S}, kLongFrameMs);
    EXPECT_LT(First().position.z, 15.0f) << "the block's square begins at 15";
    EXPECT_GT(First().position.z, 9.7f - 2.0f);
    EXPECT_LE(game::g_gameWorld.players[1].position.z, 125.0f);
    EXPECT_GT(game::g_gameWorld.players[1].position.z, 119.7f - 2.0f);
}

TEST_F(PlayersTest, SlidesRoundACornerThenWalksOn)
{
    StartRound(LevelText({{2, 1, '0'}}));  // a solid block at (20, 0, 10); (10, 0, 10) free
    PlayerAt(0, {13, 0, 0});
    const float slide = kStep * 1.75f;  // 1.435
    round.Frame({DIK_DOWN});
    EXPECT_NEAR(First().position.x, 13.0f - slide, 1e-3);
    EXPECT_NEAR(First().position.z, 0.0f, 1e-2);
    round.Frame({DIK_DOWN});
    EXPECT_NEAR(First().position.x, 13.0f - 2 * slide, 1e-3);  // 10.13: probe A is free from now on
    round.Frame({DIK_DOWN});
    EXPECT_NEAR(First().position.x, 13.0f - 2 * slide, 2e-3);
    EXPECT_NEAR(First().position.z, kStep, 1e-2);
}

TEST_F(PlayersTest, BombsArePassableOnlyWhileStandingOnThem)
{
    StartRound();
    PlayerAt(1, {0.5f, 0, 3});  // inside the square of the bomb about to be dropped
    round.Frame({DIK_RCONTROL});
    ASSERT_EQ(game::g_gameWorld.FindBombAt({0, 0, 0}), 0);

    round.Frames(20, {DIK_DOWN, DIK_S});  // both walk off it
    EXPECT_GT(First().position.z, 15.0f);
    EXPECT_GT(game::g_gameWorld.players[1].position.z, 15.0f);

    round.Frames(30, {DIK_UP, DIK_W});  // turning back, neither can enter its square again
    for (const game::Player& player : game::g_gameWorld.players) {
        EXPECT_GT(player.position.z, 5.0f);
        EXPECT_LT(player.position.z, 10.3f + kStep);
    }
}

TEST_F(PlayersTest, StandingFigureSettlesIntoTheNearerPose)
{
    struct Case {
        float start;
        float low, high;  // where it ends
    };
    const Case cases[] = {
        {25.0f, 36.0f, 36.0f + 1.5f * kStep},
        {12.0f, -1.5f * kStep, 0.0f},
        {20.0f, 20.0f, 20.0f},
        {36.0f, 36.0f, 36.0f},
        {0.0f, 0.0f, 0.0f},
        {-0.5f, -0.5f, -0.5f},
    };
    for (const Case& c : cases) {
        StartRound();
        First().animFrame = c.start;
        round.Frames(40);
        EXPECT_GE(First().animFrame, c.low) << c.start;
        EXPECT_LE(First().animFrame, c.high) << c.start;
    }
}

TEST_F(PlayersTest, WalkingAnimationWrapsPastThirtyToSix)
{
    StartRound();
    PlayerAt(0, {60, 0, 60});
    First().animFrame = 28.0f;
    round.Frame({DIK_DOWN});
    EXPECT_NEAR(First().animFrame, 28.0f + 1.148f, 1e-4);
    First().animFrame = 29.5f;
    round.Frame({DIK_DOWN});  // 30.648 is past 30
    EXPECT_EQ(First().animFrame, 6.0f);
}

TEST_F(PlayersTest, ADeadPlayerIsInert)
{
    StartRound();
    PlayerAt(0, {60, 0, 60}).dead = true;
    First().animFrame = 12.0f;
    round.Frame({DIK_DOWN, DIK_RCONTROL});
    round.Frames(5, {DIK_DOWN});
    EXPECT_EQ(First().position.z, 60.0f);
    EXPECT_EQ(First().animFrame, 12.0f);
    EXPECT_EQ(First().bombsPlaced, 0);
    EXPECT_EQ(game::g_gameWorld.FindBombAt({60, 0, 60}), -1);
}

TEST_F(PlayersTest, PlayersWalkThroughEachOther)
{
    StartRound();
    PlayerAt(0, {60, 0, 60});
    PlayerAt(1, {60, 0, 66});
    round.Frames(15, {DIK_DOWN});
    EXPECT_NEAR(First().position.z, 60.0f + 15 * kStep, 0.05);
}

}  // namespace
