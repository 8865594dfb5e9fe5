// The rollback session and the match peer on a small game whose state is a
// hash of every step it ran with its inputs: any step run with an input other
// than the real one, or out of order, shows in the final state.
#include "net/Peer.h"
#include "net/StepSchedule.h"
#include "net/tests/LossyLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

using net::StepInputs;

uint64_t Mix(uint64_t state, uint64_t value)
{
    state ^= value + 0x9e3779b97f4a7c15ull + (state << 6) + (state >> 2);
    return state * 0xff51afd7ed558ccdull;
}

class HashGame : public net::PeerGame {
public:
    void SaveState(size_t slot) override { m_slots[slot] = m_state; }
    void LoadState(size_t slot) override { m_state = m_slots[slot]; }
    void Step(uint32_t step, StepInputs inputs, StepInputs previous) override
    {
        m_state = Mix(Mix(m_state, step), uint64_t(inputs[0]) | uint64_t(inputs[1]) << 8 |
                                              uint64_t(previous[0]) << 16 | uint64_t(previous[1]) << 24);
        firstRuns.resize(std::max<size_t>(firstRuns.size(), step + 1));
        if (!firstRuns[step].ran) firstRuns[step] = {true, inputs};
        ++stepsRun;
    }
    void Confirmed(uint32_t step, StepInputs inputs, StepInputs, size_t slot) override
    {
        EXPECT_EQ(step, confirmed.size()) << "confirmations come once per step, in order";
        confirmed.push_back(inputs);
        confirmedStates.push_back(m_slots[slot]);
    }
    uint64_t Digest(size_t slot) override { return m_slots[slot]; }

    struct FirstRun {
        bool ran = false;
        StepInputs inputs{};
    };
    std::vector<FirstRun> firstRuns;
    std::vector<StepInputs> confirmed;
    std::vector<uint64_t> confirmedStates;
    uint64_t stepsRun = 0;

private:
    uint64_t m_state = 1;
    std::array<uint64_t, net::kStateSlots> m_slots{};
};

// The state a plain run of the inputs, without any network, ends in after each step.
std::vector<uint64_t> PlainRun(const std::vector<StepInputs>& inputs)
{
    HashGame game;
    std::vector<uint64_t> states;
    StepInputs previous{};
    for (size_t s = 0; s < inputs.size(); ++s) {
        game.Step(uint32_t(s), inputs[s], previous);
        game.SaveState(0);
        states.push_back(game.Digest(0));
        previous = inputs[s];
    }
    return states;
}

// A player who holds a key for a while, then another (inputs change often
// enough that predictions keep failing).
uint8_t ScriptedInput(int player, uint32_t step)
{
    std::mt19937 random(uint32_t(step / 7) * 2 + uint32_t(player));
    return uint8_t(random() % 0x80);
}

struct Side {
    HashGame game;
    net::MatchPeer peer;
    nettest::LossyLink out;
    Side(int player, nettest::LinkFaults faults) : peer(game, player, 77), out(faults, 1234u + uint32_t(player)) {}
};

// Both machines, one frame each per tick, until both have confirmed `steps`
// steps; each plays its script for `steps` steps and no keys after.
void Play(Side& a, Side& b, uint32_t steps, int ticks)
{
    Side* sides[2] = {&a, &b};
    for (int now = 0; now < ticks; ++now) {
        for (int i = 0; i < 2; ++i) {
            Side& me = *sides[i];
            Side& other = *sides[1 - i];
            for (const net::MessageBytes& bytes : other.out.Receive(now))
                if (const auto message = net::ReadMessage(bytes.View())) me.peer.Take(*message);
            const uint32_t step = me.peer.Session().Current();
            me.peer.Frame(step < steps ? ScriptedInput(i, step) : 0);
            me.out.Send(me.peer.InputsMessage(), now);
            for (const net::MessageBytes& digest : me.peer.TakeDigestMessages()) me.out.Send(digest, now);
        }
        if (a.game.confirmed.size() >= steps && b.game.confirmed.size() >= steps) return;
    }
}

TEST(Rollback, TwoMachinesOverADelayedLossyLinkConfirmTheInputsAPlainRunGivesTheSameStates)
{
    const nettest::LinkFaults faults{5, 3, 2, 1};  // 83-133 ms each way, 2% lost, 1% twice
    Side a(0, faults), b(1, faults);
    constexpr uint32_t kSteps = 1800;  // half a minute
    Play(a, b, kSteps, 10000);
    ASSERT_GE(a.game.confirmed.size(), kSteps);
    ASSERT_GE(b.game.confirmed.size(), kSteps);

    std::vector<StepInputs> real(kSteps);
    for (uint32_t s = 0; s < kSteps; ++s) real[s] = {ScriptedInput(0, s), ScriptedInput(1, s)};
    const std::vector<uint64_t> plain = PlainRun(real);
    for (uint32_t s = 0; s < kSteps; ++s) {
        ASSERT_EQ(a.game.confirmed[s], real[s]) << "step " << s;
        ASSERT_EQ(b.game.confirmed[s], real[s]) << "step " << s;
        ASSERT_EQ(a.game.confirmedStates[s], plain[s]) << "step " << s;
        ASSERT_EQ(b.game.confirmedStates[s], plain[s]) << "step " << s;
    }
    EXPECT_FALSE(a.peer.Desync());
    EXPECT_FALSE(b.peer.Desync());
    // The link's delay made predictions fail and the state roll back, never
    // further than the window.
    EXPECT_GT(a.peer.Session().rollbacks, 10u);
    EXPECT_LE(a.peer.Session().deepestRollback, net::kRollbackWindow);
    EXPECT_LE(b.peer.Session().deepestRollback, net::kRollbackWindow);
}

TEST(Rollback, EachMachinesOwnInputIsInTheFirstRunOfItsStep)
{
    Side a(0, {6, 2, 0, 0}), b(1, {6, 2, 0, 0});
    Play(a, b, 600, 5000);
    for (uint32_t s = 0; s < 600; ++s) {
        ASSERT_TRUE(a.game.firstRuns[s].ran);
        EXPECT_EQ(a.game.firstRuns[s].inputs[0], ScriptedInput(0, s)) << "step " << s;
        EXPECT_EQ(b.game.firstRuns[s].inputs[1], ScriptedInput(1, s)) << "step " << s;
    }
}

TEST(Rollback, AMachineThatHearsNothingStopsAtTheWindowAndGoesOnWhenInputsCome)
{
    Side a(0, {}), b(1, {});
    for (int frame = 0; frame < 100; ++frame) a.peer.Frame(1);
    EXPECT_EQ(a.peer.Session().Current(), net::kRollbackWindow);
    EXPECT_TRUE(a.peer.Waiting());
    EXPECT_EQ(a.game.confirmed.size(), 0u);

    // The other machine's first steps come: the wait ends, the steps are confirmed.
    net::Message m;
    m.type = net::MessageType::Inputs;
    m.matchId = 77;
    m.step = 0;
    m.count = 8;
    m.inputs = {3, 3, 3, 3, 3, 3, 3, 3};
    EXPECT_TRUE(a.peer.Take(m));
    EXPECT_TRUE(a.peer.Frame(1));
    EXPECT_EQ(a.game.confirmed.size(), 8u);
    EXPECT_EQ(a.game.confirmed[7], (StepInputs{1, 3}));
    EXPECT_EQ(a.peer.Session().Current(), net::kRollbackWindow + 1);
}

TEST(Rollback, InputsOfAnotherMatchOrBeyondTheStepsThatCanWaitAreDropped)
{
    Side a(0, {}), b(1, {});
    net::Message m;
    m.type = net::MessageType::Inputs;
    m.matchId = 78;
    m.step = 0;
    m.count = 1;
    EXPECT_FALSE(a.peer.Take(m)) << "another match";
    m.matchId = 77;
    m.step = net::kAcceptedAhead;
    EXPECT_FALSE(a.peer.Take(m)) << "a step no honest peer could have run yet";
    m.type = net::MessageType::Welcome;
    m.step = 0;
    EXPECT_FALSE(a.peer.Take(m)) << "a welcome inside a match";
    a.peer.Frame(0);  // a new frame: a new share
    for (int i = 0; i < 2 * net::kMostMessagesPerFrame; ++i) {
        m.type = net::MessageType::Inputs;
        a.peer.Take(m);
    }
    EXPECT_EQ(a.peer.dropped, 3u + net::kMostMessagesPerFrame) << "a flood is cut at the frame's share";
    for (int frame = 0; frame < 30; ++frame) a.peer.Frame(0);
    EXPECT_EQ(a.game.confirmed.size(), 1u) << "only step 0 was ever sent";
}

// Two machines whose clocks differ, over a link of 80-100 ms each way: each
// runs its steps when its own clock says they are due, as the game's frame
// loop does (a frame owes at most four; at the window's edge the schedule
// waits), stretched by its peer's pacing when `paced`.
struct PacedRun {
    uint64_t frames[2] = {};
    uint64_t edgeHits[2] = {};  // frames that found the window full
    // From 5 s on, when the start (the host first) is made up for:
    uint64_t edgeHitsAfterFirstSeconds[2] = {};
    uint32_t mostAhead[2] = {};  // steps run past the confirmed ones, at most
    double stretchSum[2] = {};
    uint64_t stretchFrames[2] = {};
    double largestStretch[2] = {};
    double MeanStretch(int i) const { return stretchFrames[i] ? stretchSum[i] / double(stretchFrames[i]) : 0.0; }
};

PacedRun PlayOnClocks(Side& a, Side& b, double fastRate, bool paced, uint32_t steps)
{
    Side* sides[2] = {&a, &b};
    const double rate[2] = {fastRate, 1.0};
    // The host starts first: the other begins when the host's welcome arrives.
    net::StepSchedule schedules[2] = {{0.0}, {90.0}};
    PacedRun run;
    for (int now = 0; now < int(steps * net::kStepMs * 2); ++now) {
        for (int i = 0; i < 2; ++i) {
            Side& me = *sides[i];
            Side& other = *sides[1 - i];
            const double local = double(now) * rate[i];
            if (local < schedules[i].startMs) continue;
            const net::StepsDue due = schedules[i].Due(local, me.peer.Session().Current());
            if (due.count == 0) continue;
            for (const net::MessageBytes& bytes : other.out.Receive(now))
                if (const auto message = net::ReadMessage(bytes.View())) me.peer.Take(*message);
            const auto input = [&](uint32_t step) { return step < steps ? ScriptedInput(i, step) : uint8_t(0); };
            bool ran = me.peer.Frame(input(due.current));
            for (uint32_t k = 1; k < due.count && ran; ++k) ran = me.peer.ExtraStep(input(me.peer.Session().Current()));
            ++run.frames[i];
            if (!ran) {
                ++run.edgeHits[i];
                if (now > 5000) ++run.edgeHitsAfterFirstSeconds[i];
            }
            schedules[i].Ran(due, me.peer.Session().Current(), paced ? me.peer.StepStretch() : 0.0);
            run.largestStretch[i] = std::max(run.largestStretch[i], me.peer.StepStretch());
            const net::RollbackSession& s = me.peer.Session();
            if (now > 5000) {
                run.mostAhead[i] = std::max(run.mostAhead[i], s.Current() - s.ConfirmedSteps());
                run.stretchSum[i] += me.peer.StepStretch();
                ++run.stretchFrames[i];
            }
            me.out.Send(me.peer.InputsMessage(), now);
            for (const net::MessageBytes& digest : me.peer.TakeDigestMessages()) me.out.Send(digest, now);
        }
        if (a.game.confirmed.size() >= steps && b.game.confirmed.size() >= steps) break;
    }
    return run;
}

TEST(Rollback, AMachineWhoseClockRunsFastIsPacedAndNeitherRunsIntoTheWindowsEdge)
{
    const nettest::LinkFaults link{80, 20, 2, 1};  // in milliseconds here: 80-100 ms each way, 2% lost
    constexpr uint32_t kSteps = 3600;              // a minute
    for (const double fast : {1.03, 1.05}) {
        Side pacedA(0, link), pacedB(1, link), plainA(0, link), plainB(1, link);
        const PacedRun paced = PlayOnClocks(pacedA, pacedB, fast, true, kSteps);
        const PacedRun plain = PlayOnClocks(plainA, plainB, fast, false, kSteps);
        std::printf("clock %.0f%% fast, a minute: unpaced the fast machine found the window full in %llu of %llu "
                    "frames (%llu after 5 s), ran up to %u steps past the confirmed; paced in %llu of %llu (%llu after "
                    "5 s), up to %u past, its steps %.2f%% longer on average (%.1f%% at most); the other machine "
                    "found it full %llu and %llu times\n",
                    (fast - 1.0) * 100.0, (unsigned long long)plain.edgeHits[0], (unsigned long long)plain.frames[0],
                    (unsigned long long)plain.edgeHitsAfterFirstSeconds[0], plain.mostAhead[0],
                    (unsigned long long)paced.edgeHits[0], (unsigned long long)paced.frames[0],
                    (unsigned long long)paced.edgeHitsAfterFirstSeconds[0], paced.mostAhead[0],
                    paced.MeanStretch(0) * 100.0, paced.largestStretch[0] * 100.0, (unsigned long long)plain.edgeHits[1],
                    (unsigned long long)paced.edgeHits[1]);
        // Unpaced, the fast machine gains a step every 20-33 and stops at the
        // edge about that often, once it has gained the window.
        EXPECT_GT(plain.edgeHitsAfterFirstSeconds[0], 50u);
        // Paced, it slows to the other's rate well before the edge.
        EXPECT_EQ(paced.edgeHitsAfterFirstSeconds[0], 0u);
        EXPECT_EQ(paced.edgeHitsAfterFirstSeconds[1], 0u);
        EXPECT_LE(paced.mostAhead[0], net::kRollbackWindow - 4);
        // Its steps run longer by as much as its clock runs fast.
        EXPECT_NEAR(paced.MeanStretch(0), fast - 1.0, 0.005);
        EXPECT_LE(paced.largestStretch[0], net::kMostPace);
        EXPECT_EQ(paced.largestStretch[1], 0.0) << "the machine behind keeps its time";

        // Pacing moves only when steps run, never what they hold.
        std::vector<StepInputs> real(kSteps);
        for (uint32_t s = 0; s < kSteps; ++s) real[s] = {ScriptedInput(0, s), ScriptedInput(1, s)};
        const std::vector<uint64_t> plainStates = PlainRun(real);
        ASSERT_GE(pacedA.game.confirmed.size(), kSteps);
        ASSERT_GE(pacedB.game.confirmed.size(), kSteps);
        for (uint32_t s = 0; s < kSteps; ++s) {
            ASSERT_EQ(pacedA.game.confirmedStates[s], plainStates[s]) << "step " << s;
            ASSERT_EQ(pacedB.game.confirmedStates[s], plainStates[s]) << "step " << s;
        }
        EXPECT_FALSE(pacedA.peer.Desync());
        EXPECT_FALSE(pacedB.peer.Desync());
    }
}

TEST(Rollback, DifferingDigestsAreADesyncAtTheirStep)
{
    Side a(0, {}), b(1, {});
    Play(a, b, 200, 400);
    ASSERT_FALSE(a.peer.Desync());
    net::Message m;
    m.type = net::MessageType::Digest;
    m.matchId = 77;
    m.step = 2 * net::kDigestEverySteps - 1;
    m.digest = a.game.confirmedStates[m.step] ^ 1;
    a.peer.Take(m);
    ASSERT_TRUE(a.peer.Desync());
    EXPECT_EQ(*a.peer.Desync(), m.step);
}

}  // namespace
