// The computer player's decisions on small arenas, played through the real
// rules with the keys it writes: it gets away from its own bomb, drops none
// it cannot get away from, waits for a blast to end before it crosses, does
// not walk into a cell that a chain reaction is about to light, and walks
// a winding corridor without stopping at the corners.
#include "cpu/tests/CpuArena.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace cputest;
using cpu::Control;

const game::Player& Computer() { return game::g_gameWorld.players[0]; }

class EveryLevel : public ::testing::TestWithParam<Control> {
protected:
    void Drive() { cpu::g_opponents.SetControls(GetParam(), Control::Idle, 7); }
};
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Values(Control::Easy, Control::Normal, Control::Hard),
                         [](const auto& info) { return std::string(cpu::ControlName(info.param)); });

TEST_P(EveryLevel, OpensACrateAndGetsAwayFromItsOwnBomb)
{
    // A dead end: the only place that reaches the crate is (0, 1), and the
    // way out of that bomb's cross is round the corner at (1, 0).
    LayOut({"A.x", ".#", ".."});
    Drive();
    int bombsSeen = 0;
    RunFrames(60 * 8, [&] { bombsSeen = std::max(bombsSeen, ActiveBombs()); });
    EXPECT_EQ(bombsSeen, 1);
    EXPECT_FALSE(CrateStands(0, 2));
    EXPECT_FALSE(Computer().dead);
}

struct PocketCase {
    const char* name;
    std::vector<std::string> rows;
    int range;
    bool bombs;  // a way out of the bomb's cross exists
};

class BombOnlyWithAWayOut : public ::testing::TestWithParam<PocketCase> {};
INSTANTIATE_TEST_SUITE_P(
    Pockets, BombOnlyWithAWayOut,
    ::testing::Values(PocketCase{"NoRoomAtAll", {"Ax"}, 1, false},
                      PocketCase{"CorridorLongerThanTheRange", {"Ax", ".", "."}, 1, true},
                      PocketCase{"CorridorAsLongAsTheRange", {"Ax", ".", "."}, 2, false},
                      PocketCase{"RoundTheCorner", {"Ax", ".", ".."}, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(BombOnlyWithAWayOut, EvenTheEasyLevel)
{
    const PocketCase& pocket = GetParam();
    for (Control level : {Control::Easy, Control::Hard}) {
        LayOut(pocket.rows);
        game::g_gameWorld.players[0].range = pocket.range;
        cpu::g_opponents.SetControls(level, Control::Idle, 3);
        int bombsSeen = 0;
        RunFrames(60 * 6, [&] { bombsSeen = std::max(bombsSeen, ActiveBombs()); });
        EXPECT_EQ(bombsSeen > 0, pocket.bombs) << cpu::ControlName(level);
        EXPECT_FALSE(Computer().dead) << cpu::ControlName(level);
    }
}

TEST_P(EveryLevel, WaitsForABlastToEndBeforeCrossing)
{
    // The bonus lies beyond a cell that burns for another 580 ms.
    LayOut({"A.*.b"});
    Drive();
    bool crossedWhileBurning = false;
    RunFrames(60 * 4, [&] {
        crossedWhileBurning = crossedWhileBurning || game::g_gameWorld.FindBlastAt(Computer().position) >= 0;
    });
    EXPECT_FALSE(crossedWhileBurning);
    EXPECT_FALSE(Computer().dead);
    EXPECT_EQ(Computer().range, 2);  // the flame bonus was picked up
}

TEST(Bonuses, OnlyTheHardLevelFetchesAFarBonusBeforeOpeningTheCrateAtHand)
{
    // The flame bonus lies nine cells away (9 x 406 ms of walking, 36.6
    // points) and is worth 24 points, five times that to the hard level; the
    // bomb where the player stands opens a crate, worth 14 points for no walk.
    struct Case {
        Control level;
        bool bonusFirst;
    };
    for (const Case& test : {Case{Control::Hard, true}, Case{Control::Normal, false}}) {
        LayOut({"xA........b"});
        cpu::g_opponents.SetControls(test.level, Control::Idle, 5);
        bool bombedBeforeBonus = false;
        int frames = 0;
        while (Computer().range == 1 && frames++ < 60 * 12) {
            RunFrames(1);
            bombedBeforeBonus = bombedBeforeBonus || (Computer().range == 1 && ActiveBombs() > 0);
        }
        EXPECT_EQ(Computer().range, 2) << cpu::ControlName(test.level);
        EXPECT_EQ(bombedBeforeBonus, !test.bonusFirst) << cpu::ControlName(test.level);
        EXPECT_FALSE(Computer().dead) << cpu::ControlName(test.level);
    }
}

TEST_P(EveryLevel, DoesNotWalkIntoAChainAboutToGoOff)
{
    // The corridor cell (0, 2) lies in the cross of the bomb at (1, 2), due
    // in 2 s, which the bomb at (2, 2) sets off in 750 ms: walking straight
    // on, the centre would be in (0, 2) from about 610 to 1015 ms.
    LayOut({"A..b", "##o#", "##o#"});
    game::g_gameWorld.bombs[size_t(game::g_gameWorld.FindBombAt(Cell(1, 2)))].elapsedMs = 1000.0f;
    game::g_gameWorld.bombs[size_t(game::g_gameWorld.FindBombAt(Cell(2, 2)))].elapsedMs = 2250.0f;
    Drive();
    RunFrames(60 * 4);
    EXPECT_FALSE(Computer().dead);
    EXPECT_EQ(Computer().range, 2);
}

TEST_P(EveryLevel, CornersTheOtherPlayerInADeadEnd)
{
    // The other player stands at the closed end of a corridor; a bomb next
    // to it leaves it no way out, and the way out for the bomber is round
    // the far corner.
    LayOut({"B...A", "####."});
    Drive();
    RunFrames(60 * 8, [] {});
    EXPECT_TRUE(game::g_gameWorld.players[1].dead);
    EXPECT_FALSE(Computer().dead);
}

TEST(Steering, WalksAWindingCorridorWithoutStoppingAtTheCorners)
{
    // Seven cells with two turns to the bonus; the probes slide the figure
    // round the walls' corners as it turns.
    LayOut({"A..", "##.", "##...", "####b"});
    cpu::g_opponents.SetControls(Control::Hard, Control::Idle, 1);
    const float cellMs = 10.0f / (0.82f * 0.03f);
    int framesWithoutKey = 0;
    int frames = 0;
    while (Computer().range == 1 && frames < 600) {
        RunFrames(1);
        ++frames;
        const bool walking = shell::g_input.keyDown[DIK_LEFT] || shell::g_input.keyDown[DIK_RIGHT] || shell::g_input.keyDown[DIK_UP] ||
                             shell::g_input.keyDown[DIK_DOWN];
        if (Computer().range == 1 && !walking) ++framesWithoutKey;
    }
    EXPECT_EQ(Computer().range, 2);
    EXPECT_EQ(framesWithoutKey, 0);
    // Seven cells of straight walking, with a little slack for the turns.
    EXPECT_LT(float(frames) * kFrameMs, 7.0f * cellMs * 1.1f);
}

TEST(Opponents, PeopleKeepTheirKeysAndTheComputerTouchesOnlyItsPlayersFive)
{
    LayOut({"A.x", ".#", ".."});
    cpu::g_opponents.SetControls(Control::Human, Control::Human, 1);
    shell::g_input.keyDown.fill(0);
    shell::g_input.keyDown[DIK_LEFT] = 1;
    shell::g_input.keyPressed[DIK_RCONTROL] = 1;
    const shell::InputState before = shell::g_input;
    cpu::g_opponents.WriteKeys(game::g_gameWorld, shell::g_input, kFrameMs);
    EXPECT_EQ(shell::g_input.keyDown, before.keyDown);
    EXPECT_EQ(shell::g_input.keyPressed, before.keyPressed);

    cpu::g_opponents.SetControls(Control::Hard, Control::Human, 1);
    const int own[] = {DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, DIK_RCONTROL};
    bool bombWasDown = false;
    int bombPresses = 0;
    for (int frame = 0; frame < 300; ++frame) {
        shell::g_input.keyDown.fill(0);
        shell::g_input.keyPressed.fill(0);
        shell::g_input.keyDown[DIK_W] = 1;  // the person at the other player's keys
        shell::g_input.keyPressed[DIK_W] = 1;
        cpu::g_opponents.WriteKeys(game::g_gameWorld, shell::g_input, kFrameMs);
        int directions = 0;
        for (int k = 0; k < 4; ++k) directions += shell::g_input.keyDown[size_t(own[k])];
        EXPECT_LE(directions, 1);
        const bool bombDown = shell::g_input.keyDown[DIK_RCONTROL] != 0;
        EXPECT_EQ(shell::g_input.keyPressed[DIK_RCONTROL] != 0, bombDown && !bombWasDown);
        bombPresses += shell::g_input.keyPressed[DIK_RCONTROL];
        bombWasDown = bombDown;
        EXPECT_EQ(shell::g_input.keyDown[DIK_W], 1);
        EXPECT_EQ(shell::g_input.keyPressed[DIK_W], 1);
        game::g_gameWorld.UpdateWorld();
    }
    EXPECT_EQ(bombPresses, 1);
}

}  // namespace
