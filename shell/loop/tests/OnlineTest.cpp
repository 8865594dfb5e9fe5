// Online matches of the real rules, both machines in this process, one after
// the other on the same globals (each keeps its live state in a snapshot
// between its frames), joined by a simulated link with delay, jitter and
// loss. Both must confirm the same match, and its replay must verify as a
// plain replay of the same inputs.
#include "net/Peer.h"
#include "net/tests/LossyLink.h"
#include "shell/loop/OnlineGame.h"
#include "shell/loop/WorldDigest.h"
#include "shell/loop/tests/ReplayFixtures.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace replaytest {
namespace {

constexpr uint8_t kLeft = 1, kRight = 2, kUp = 4, kDown = 8, kBomb = 16;

// A player who walks one way for a while, sometimes drops a bomb, and holds
// RETURN now and then (which moves the scoreboards on): a function of the
// step alone, as a player at a keyboard is of time.
uint8_t ScriptedInput(int player, uint32_t step)
{
    std::mt19937 walk(uint32_t(step / 23) * 2 + uint32_t(player) + 5);
    constexpr uint8_t kWalks[5] = {0, kLeft, kRight, kUp, kDown};
    uint8_t input = kWalks[walk() % 5];
    std::mt19937 bomb(step * 2 + uint32_t(player));
    if (bomb() % 40 == 0) input |= kBomb;
    if (step % 50 < 2) input |= loop::kOnlineReturn;
    return input;
}

struct Machine {
    loop::OnlineGame game;
    loop::WorldSnapshot live;
    std::unique_ptr<net::MatchPeer> peer;
    std::unique_ptr<nettest::LossyLink> out;
    double msInFrames = 0.0;
    int frames = 0;
};

const net::MatchSettings kSettings{0x5eed1234u, 1, 20, 2};

// Begins the match on a machine and keeps its live state.
void BeginOn(Machine& m, int player, nettest::LinkFaults faults)
{
    m.game.Begin(kSettings);
    m.peer = std::make_unique<net::MatchPeer>(m.game, player, 99u);
    m.out = std::make_unique<nettest::LossyLink>(faults, 40u + uint32_t(player));
    m.live.Capture(0, 0);
}

// One frame of one machine: its state back, the messages due, a step drawn
// through the frame loop, its messages out, its state kept.
void FrameOn(Machine& m, Machine& other, int player, int now)
{
    m.game.Activate();
    m.live.Restore();
    for (const net::MessageBytes& bytes : other.out->Receive(now))
        if (const auto message = net::ReadMessage(bytes.View())) m.peer->Take(*message);
    const uint32_t step = m.peer->Session().Current();
    m.game.DrawStep(step);
    const auto start = std::chrono::steady_clock::now();
    m.peer->Frame(ScriptedInput(player, step));
    m.msInFrames += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++m.frames;
    if (g_pD3DDevice) testsupport::ClearRecordedCalls(*g_pD3DDevice);
    m.out->Send(m.peer->InputsMessage(), now);
    for (const net::MessageBytes& digest : m.peer->TakeDigestMessages()) m.out->Send(digest, now);
    m.live.Capture(0, 0);
}

// One frame of a machine whose match is over, as the winner screen's: it
// takes what comes and sends what the end phase gives, and steps nothing.
void EndFrameOn(Machine& m, Machine& other, int now)
{
    for (const net::MessageBytes& bytes : other.out->Receive(now))
        if (const auto message = net::ReadMessage(bytes.View())) m.peer->Take(*message);
    m.out->Send(m.peer->EndFrame(), now);
}

// Runs steps [from, to) of the script on the live state and returns the digest after each.
std::vector<uint64_t> RunSteps(loop::OnlineGame& game, uint32_t from, uint32_t to)
{
    std::vector<uint64_t> digests;
    for (uint32_t s = from; s < to; ++s) {
        const net::StepInputs inputs{ScriptedInput(0, s), ScriptedInput(1, s)};
        const net::StepInputs previous = s == 0 ? net::StepInputs{} : net::StepInputs{ScriptedInput(0, s - 1), ScriptedInput(1, s - 1)};
        game.Step(s, inputs, previous);
        digests.push_back(loop::WorldDigest());
    }
    return digests;
}

TEST(Online, ASnapshotRestoredRunsTheSameStepsToTheSameStatesBitForBit)
{
    GameFolder folder;
    TestDriver driver(folder.Path());
    loop::OnlineGame game;
    game.Begin(kSettings);
    RunSteps(game, 0, 400);
    loop::WorldSnapshot snapshot;
    snapshot.Capture(0, 0);
    const uint64_t before = loop::WorldDigest();
    // Long enough for a round to end and the next to be set up from its seed.
    const std::vector<uint64_t> first = RunSteps(game, 400, 1600);
    ASSERT_NE(loop::WorldDigest(), before);
    EXPECT_GT(game::RoundSeedsTaken(), 1u);
    snapshot.Restore();
    EXPECT_EQ(loop::WorldDigest(), before);
    EXPECT_EQ(loop::WorldDigest(snapshot), before);
    const std::vector<uint64_t> again = RunSteps(game, 400, 1600);
    for (size_t k = 0; k < first.size(); ++k) ASSERT_EQ(again[k], first[k]) << "step " << 400 + k;
    game.End();
}

TEST(Online, TwoMachinesOverADelayedLossyLinkRecordOneMatchThatVerifiesAsAPlainReplay)
{
    GameFolder folder;
    TestDriver driver(folder.Path());
    const nettest::LinkFaults faults{5, 3, 2, 1};  // 83-133 ms each way, 2% lost, 1% twice
    Machine a, b;
    BeginOn(a, 0, faults);
    BeginOn(b, 1, faults);
    for (int now = 0; now < 60 * 240 && !(a.game.Over() && b.game.Over()); ++now) {
        FrameOn(a, b, 0, now);
        FrameOn(b, a, 1, now);
    }
    a.game.End();
    ASSERT_TRUE(a.game.Over());
    ASSERT_TRUE(b.game.Over());
    EXPECT_TRUE(a.game.Decided());
    EXPECT_FALSE(a.peer->Desync());
    EXPECT_FALSE(b.peer->Desync());

    const game::Replay& ra = a.game.Recorded();
    const game::Replay& rb = b.game.Recorded();
    ASSERT_EQ(ra.frames.size(), rb.frames.size());
    for (size_t f = 0; f < ra.frames.size(); ++f) {
        ASSERT_EQ(ra.frames[f].keysDown, rb.frames[f].keysDown) << "frame " << f;
        ASSERT_EQ(ra.frames[f].keysPressed, rb.frames[f].keysPressed) << "frame " << f;
    }
    ASSERT_EQ(ra.checkpoints.size(), rb.checkpoints.size());
    for (size_t c = 0; c < ra.checkpoints.size(); ++c) {
        EXPECT_EQ(ra.checkpoints[c].frame, rb.checkpoints[c].frame);
        EXPECT_EQ(ra.checkpoints[c].digest, rb.checkpoints[c].digest) << "checkpoint " << c;
    }
    EXPECT_EQ(ra.roundSeeds, rb.roundSeeds);
    EXPECT_GE(ra.roundSeeds.size(), 2u);
    EXPECT_EQ(ra.score, rb.score);
    EXPECT_GT(a.peer->Session().rollbacks, 10u);
    // Each machine's own keys went in the step they were given: the first
    // frame of the recording holds player 0's keys of step 0.
    EXPECT_EQ(ra.frames[0].keysDown & 0x1F, ScriptedInput(0, 0) & 0x1F);

    driver.ShutDown();
    std::filesystem::path saved;
    ASSERT_EQ(game::SaveReplayInto(folder.Path() / "online", ra, &saved), "");
    const VerifyRun verify = RunVerify(folder.Path(), saved);
    EXPECT_EQ(verify.status, 0) << verify.output;
    char expected[64];
    std::snprintf(expected, sizeof expected, "replay ok: %zu frames, %zu rounds, score %d-%d", ra.frames.size(),
                  ra.roundSeeds.size(), ra.score[0], ra.score[1]);
    EXPECT_EQ(verify.output.rfind(expected, 0), 0u) << verify.output;
    std::printf("%zu steps confirmed; machine A: %llu rollbacks, %llu steps run again, deepest %u; %.3f ms a frame\n",
                ra.frames.size(), static_cast<unsigned long long>(a.peer->Session().rollbacks),
                static_cast<unsigned long long>(a.peer->Session().stepsRerun), a.peer->Session().deepestRollback,
                a.msInFrames / a.frames);
}

TEST(Online, TheEndOfAMatchReachesTheOtherMachineWhenTheLastInputsAreLost)
{
    GameFolder folder;
    TestDriver driver(folder.Path());
    const nettest::LinkFaults faults{5, 3, 2, 1};
    Machine machines[2];
    BeginOn(machines[0], 0, faults);
    BeginOn(machines[1], 1, faults);
    // Each machine steps until its match is over, then serves the end as
    // the winner screen does for its 2.5 s (150 frames). When a machine's
    // match ends, the messages it has on their way are lost (its last
    // inputs among them) and half of what it sends from then on.
    int endedAt[2] = {-1, -1};
    for (int now = 0; now < 60 * 240; ++now) {
        for (int i = 0; i < 2; ++i) {
            Machine& m = machines[i];
            if (endedAt[i] >= 0) {
                EndFrameOn(m, machines[1 - i], now);
                continue;
            }
            FrameOn(m, machines[1 - i], i, now);
            if (!m.game.Over()) continue;
            endedAt[i] = now;
            m.out->DropInFlight();
            m.out->SetFaults({5, 3, 50, 0});
        }
        if (endedAt[0] >= 0 && endedAt[1] >= 0) break;
    }
    machines[1].game.End();
    ASSERT_GE(endedAt[0], 0);
    ASSERT_GE(endedAt[1], 0) << "the other machine never confirmed the end";
    const int first = std::min(endedAt[0], endedAt[1]);
    EXPECT_LE(std::max(endedAt[0], endedAt[1]) - first, 150) << "both ends within the winner screen's 2.5 s";
    for (int now = std::max(endedAt[0], endedAt[1]) + 1; now <= first + 150; ++now)
        for (int i = 0; i < 2; ++i) EndFrameOn(machines[i], machines[1 - i], now);

    const game::Replay& ra = machines[0].game.Recorded();
    const game::Replay& rb = machines[1].game.Recorded();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(machines[i].game.Decided());
        EXPECT_TRUE(machines[i].peer->EndHeard(uint32_t(ra.frames.size()))) << "it knows the other has the end";
        EXPECT_EQ(machines[i].peer->dropped, 0u) << "each end frame takes its own share of messages";
    }
    EXPECT_EQ(ra.frames.size(), rb.frames.size());
    EXPECT_EQ(ra.score, rb.score);
    EXPECT_TRUE(ra.ended && rb.ended);
}

}  // namespace
}  // namespace replaytest
