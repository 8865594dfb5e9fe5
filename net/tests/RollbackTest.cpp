// The rollback session and the match peer on a small game whose state is a
// hash of every step it ran with its inputs: any step run with an input other
// than the real one, or out of order, shows in the final state.
#include "net/Peer.h"
#include "net/tests/LossyLink.h"

#include <gtest/gtest.h>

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
