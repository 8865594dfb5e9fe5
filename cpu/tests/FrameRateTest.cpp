// The computer players at 30, 60, 144 and 300 frames per second: their waits
// are counted in milliseconds, so that a player held up backs off for a
// tenth of a second and a level decides as often in a second at any rate,
// and random keys press the bomb key about every 1.5 s. (The tournament's
// tests play whole rounds at 300 frames per second too.)
#include "cpu/tests/CpuArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace cputest;
using cpu::Control;

constexpr float kStuckMs = 4000.0f / 60.0f;  // walking without moving for 4/60 s is being held up
constexpr float kBackOffMs = 100.0f;         // then the player walks back for a tenth of a second

class AtEveryFrameRate : public ::testing::TestWithParam<float> {
protected:
    float FrameMs() const { return 1000.0f / GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Rates, AtEveryFrameRate, ::testing::Values(30.0f, 60.0f, 144.0f, 300.0f),
                         [](const auto& info) { return std::to_string(int(info.param)) + "fps"; });

// The direction keys of player 0 in the last frame: +1 toward +z, -1 toward -z, 0 for none.
int HeldAlongZ()
{
    if (shell::g_input.keyDown[DIK_DOWN]) return 1;
    if (shell::g_input.keyDown[DIK_UP]) return -1;
    return 0;
}

TEST_P(AtEveryFrameRate, AComputerHeldUpBacksOffForATenthOfASecondAndGetsFree)
{
    // The other player's bomb at (0, 2) has just been dropped: the easy level
    // sees it only 900 ms late, walks into it on the way to the bonus and is
    // held there, backs off, tries again, and once it sees the bomb waits for
    // the blast to end and fetches the bonus.
    LayOut({"A.o.b"});
    cpu::g_opponents.SetControls(Control::Easy, Control::Idle, 2);
    const float frameMs = FrameMs();
    struct Run {
        int along;
        bool moved;
        float ms;
    };
    std::vector<Run> runs;  // the frames of the first second, merged while the key and the moving stay the same
    float playedMs = 0.0f;
    math::Vector3 before = game::g_gameWorld.players[0].position;
    while (playedMs < 900.0f) {
        RunFrames(1, {}, frameMs);
        playedMs += frameMs;
        const math::Vector3 now = game::g_gameWorld.players[0].position;
        const Run frame{HeldAlongZ(), std::fabs(now.z - before.z) + std::fabs(now.x - before.x) > 1e-3f, frameMs};
        before = now;
        if (!runs.empty() && runs.back().along == frame.along && runs.back().moved == frame.moved)
            runs.back().ms += frameMs;
        else
            runs.push_back(frame);
    }
    // Each time it walks toward the bomb without moving, it walks back; the
    // last frame of being held still has the key toward the bomb.
    int backOffs = 0;
    for (size_t k = 0; k + 1 < runs.size(); ++k) {
        if (runs[k].along != 1 || runs[k].moved || runs[k + 1].along != -1) continue;
        ++backOffs;
        EXPECT_GE(runs[k].ms, kStuckMs + frameMs - 0.01f) << "held up at run " << k;
        EXPECT_LE(runs[k].ms, kStuckMs + 2.0f * frameMs + 0.01f) << "held up at run " << k;
        EXPECT_TRUE(runs[k + 1].moved);
        EXPECT_GE(runs[k + 1].ms, kBackOffMs - 0.01f) << "back-off at run " << k;
        EXPECT_LT(runs[k + 1].ms, kBackOffMs + frameMs) << "back-off at run " << k;
    }
    EXPECT_GE(backOffs, 1);
    // Free: the blast (3 s fuse, 0.58 s of burning) is over well within 5 s, and the walk takes under 2 s.
    RunFrames(int(std::ceil(6000.0f / frameMs)), {}, frameMs);
    EXPECT_EQ(game::g_gameWorld.players[0].range, 2) << "the bonus was not picked up";
    EXPECT_FALSE(game::g_gameWorld.players[0].dead);
}

TEST_P(AtEveryFrameRate, DecidesAsOftenInASecond)
{
    // A straight corridor of 13 cells to a bonus: nothing asks for a decision
    // out of turn in the first two seconds of the walk. The easy level decides
    // every 4/60 s, the others every 1/60 s, and no level more than once a frame.
    struct Case {
        Control level;
        float everyMs;
    };
    for (const Case& test : {Case{Control::Easy, 4000.0f / 60.0f}, Case{Control::Hard, 1000.0f / 60.0f}}) {
        LayOut({"A...........b"});
        cpu::g_opponents.SetControls(test.level, Control::Idle, 4);
        const int frames = int(std::lround(2000.0f / FrameMs()));
        RunFrames(frames, {}, FrameMs());
        const float expected = 2000.0f / std::max(FrameMs(), test.everyMs);
        EXPECT_NEAR(float(cpu::g_opponents.BrainOf(0)->Decisions()), expected, 2.0f) << cpu::ControlName(test.level);
        EXPECT_EQ(game::g_gameWorld.players[0].range, 1) << "the walk is over too soon to count";
    }
}

TEST_P(AtEveryFrameRate, RandomKeysPressTheBombKeyAboutEveryOneAndAHalfSeconds)
{
    // Ten minutes of game time: 400 presses expected, about 20 either way by chance.
    cpu::RandomKeys keys(99);
    const float frameMs = FrameMs();
    const int frames = int(std::lround(600000.0f / frameMs));
    int presses = 0;
    for (int frame = 0; frame < frames; ++frame) presses += keys.Play(frameMs).bomb ? 1 : 0;
    EXPECT_NEAR(presses, 400, 80);
}

}  // namespace
