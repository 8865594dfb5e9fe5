#pragma once
// The match as an online session steps it: one step is one game frame of
// the frame loop at 60 steps a second, with the game keys made from the two
// machines' inputs; a saved state is a WorldSnapshot. A step is shown only
// when it is the one the frame asked to draw; every other run (a catch-up,
// or a step run again after a rollback) is unseen and unheard. The confirmed
// steps make the match's replay, the same on both machines.
//
// An input byte holds a player's keys: bits 0-4 its left, right, up, down and
// bomb keys, bit 5 RETURN, bit 6 ESCAPE. In the game keys each player's five
// keys are its own; RETURN and ESCAPE are down when either player's is.
#include "game/ReplayFormat.h"
#include "net/Packet.h"
#include "net/Peer.h"
#include "shell/loop/WorldSnapshot.h"

#include <array>
#include <cstdint>
#include <vector>

namespace loop {

inline constexpr uint8_t kOnlineReturn = 1u << 5;
inline constexpr uint8_t kOnlineEscape = 1u << 6;

// The game keys of a step: down as the inputs say, pressed where a key is down
// and was not in the step before.
game::ReplayFrame MergeOnlineInputs(net::StepInputs inputs, net::StepInputs previous);
// The local player's input byte from the keyboard as last read: either
// player's keys steer the local player.
uint8_t ReadLocalOnlineInput();
// The seeds of a match's rounds, from the seed the host chose.
std::vector<uint32_t> OnlineRoundSeeds(uint32_t matchSeed);

class OnlineGame : public net::PeerGame {
public:
    // Starts the match on this machine as the host's settings say: the
    // options, the round seeds, no effects left from before, no replay
    // recorded by the usual session (the confirmed steps make this one's).
    void Begin(const net::MatchSettings& settings);
    // Hands the frame loop back its own keys and seeds.
    void End();
    // Makes this game the one the frame loop's keys and seeds come from (a
    // test runs two in one process, one after the other).
    void Activate();

    // The step to draw (the frame's newest); every other step runs unseen.
    void DrawStep(uint32_t step) { m_drawStep = step; }
    // While the session waits with `current` steps run: the newest step's
    // frame shown again with `note` over it. The match stays as it was.
    void DrawWaiting(uint32_t current, const char* note);

    void SaveState(size_t slot) override { m_slots[slot].Capture(0, 0); }
    void LoadState(size_t slot) override { m_slots[slot].Restore(); }
    void Step(uint32_t step, net::StepInputs inputs, net::StepInputs previous) override;
    void Confirmed(uint32_t step, net::StepInputs inputs, net::StepInputs previous, size_t slot) override;
    uint64_t Digest(size_t slot) override;

    // The confirmed match ended: decided (the winner screen came up) or left
    // (back to the menu), at its last frame.
    bool Over() const { return m_over; }
    bool Decided() const { return m_decided; }
    // After the match: the last confirmed state is put back, and a match
    // that ended before it was over (a desync, a lost connection, a window
    // closed) gets the digest of its last confirmed step.
    void Finish();
    // The replay of the confirmed steps; `score` as the last confirmed state has it.
    const game::Replay& Recorded() const { return m_replay; }
    uint64_t stepsRun = 0;

private:
    void ApplyKeys() const;

    std::array<WorldSnapshot, net::kStateSlots> m_slots{};
    game::ReplayFrame m_keys;
    uint32_t m_drawStep = UINT32_MAX;
    std::vector<uint32_t> m_seeds;
    game::Replay m_replay;
    size_t m_lastSlot = 0;  // holds the state after the last confirmed step
    bool m_over = false;
    bool m_decided = false;
};

}  // namespace loop
