#pragma once
// Rollback for a two-player match played over a network, apart from the
// network itself: the rules run at a fixed step; the local player's input is
// used in the step it is given; the remote player's is predicted (its last
// known keys) until the real one arrives, and when a real one differs from
// what was used, the state before that step is loaded and every step since
// runs again, at once. The local machine runs at most kRollbackWindow steps
// past the last step whose remote input it knows; beyond that it waits.
//
// Inputs are one byte per player and step (the game decides what the bits
// mean). Step s's state slot is s % kStateSlots: the state before step s.
#include <array>
#include <cstddef>
#include <cstdint>

namespace net {

inline constexpr int kStepsPerSecond = 60;
inline constexpr uint32_t kRollbackWindow = 18;  // 300 ms at 60 steps a second
inline constexpr size_t kStateSlots = kRollbackWindow + 2;
// Remote inputs are taken this far past the last confirmed step: the peer
// runs at most a window past what it knows of ours, which is at most a
// window past what we know of its.
inline constexpr uint32_t kInputRing = 64;
inline constexpr uint32_t kAcceptedAhead = 2 * kRollbackWindow + 8;
static_assert(kAcceptedAhead < kInputRing && kRollbackWindow + 2 < kInputRing);

using StepInputs = std::array<uint8_t, 2>;  // player 0's and player 1's

// What the session steps.
class RollbackGame {
public:
    virtual ~RollbackGame() = default;
    virtual void SaveState(size_t slot) = 0;
    virtual void LoadState(size_t slot) = 0;
    // One step; `previous` are the inputs of the step before (zeros before step 0).
    virtual void Step(uint32_t step, StepInputs inputs, StepInputs previous) = 0;
    // Both inputs of `step` are known now and its run with them is final;
    // `slot` holds the state after it. Called once per step, in order.
    virtual void Confirmed(uint32_t step, StepInputs inputs, StepInputs previous, size_t slot) = 0;
};

class RollbackSession {
public:
    RollbackSession(RollbackGame& game, int localPlayer);
    // Saves the state before step 0.
    void Start();

    bool CanAdvance() const { return m_current < m_confirmed + kRollbackWindow; }
    // Runs the next step with the local input and the predicted remote one.
    // Does nothing when CanAdvance() is false.
    void Advance(uint8_t local);
    // Takes the remote input of `step`. A step already known, or outside the
    // steps that can be waiting (the confirmed one to kAcceptedAhead past
    // it), changes nothing and gives false.
    bool ReceiveRemote(uint32_t step, uint8_t input);
    // Goes back to the first step whose remote input was not the one used
    // (if any), runs every step since again, then confirms what is known.
    void Reconcile();

    uint32_t Current() const { return m_current; }      // steps run
    uint32_t ConfirmedSteps() const { return m_confirmed; }
    // The local input of a step in [Current() - kInputRing + 1, Current()).
    uint8_t LocalInput(uint32_t step) const { return m_local[step % kInputRing]; }
    int LocalPlayer() const { return m_localPlayer; }

    uint64_t rollbacks = 0;     // times the state was loaded again
    uint64_t stepsRerun = 0;    // steps run again for them
    uint32_t deepestRollback = 0;

private:
    uint8_t RemoteFor(uint32_t step, uint32_t knownUpTo) const;
    void RunStep(uint32_t step, uint32_t knownUpTo);
    StepInputs Used(uint32_t step) const;
    uint32_t KnownUpTo() const;
    void ConfirmKnown();

    RollbackGame& m_game;
    int m_localPlayer;
    uint32_t m_current = 0;
    uint32_t m_confirmed = 0;
    std::array<uint8_t, kInputRing> m_local{};
    std::array<uint8_t, kInputRing> m_remote{};
    std::array<bool, kInputRing> m_known{};
    std::array<uint8_t, kInputRing> m_usedRemote{};
};

}  // namespace net
