#pragma once
// One side of an online match, between the rollback session and the wire:
// it checks what the other machine sends against the match (its id, the
// steps that can be waiting), feeds the inputs to the session, builds the
// messages to send (the newest inputs, again and again, and a digest of the
// confirmed state once a second) and compares the two machines' digests.
// It owns no connection: the caller moves the bytes.
#include "net/Packet.h"
#include "net/Rollback.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace net {

inline constexpr uint32_t kDigestEverySteps = kStepsPerSecond;
// Messages taken from the other machine per frame; the rest are dropped, so
// a flood costs no more than this.
inline constexpr int kMostMessagesPerFrame = 64;
// Pacing: a machine that runs ahead of the other (its clock a little fast,
// or it started first) lengthens its steps a little until the two are even,
// so that neither runs into the window's edge and stops there. Ahead by less
// than kPaceDeadBand steps it keeps time; beyond, every step more it is
// ahead makes its steps kPacePerStep longer, up to kMostPace.
inline constexpr double kPaceDeadBand = 1.0;
inline constexpr double kPacePerStep = 0.02;
inline constexpr double kMostPace = 0.10;

// The game as a peer steps it: the session's game, and the digest of a saved state.
class PeerGame : public RollbackGame {
public:
    virtual uint64_t Digest(size_t slot) = 0;
};

class MatchPeer : private RollbackGame {
public:
    MatchPeer(PeerGame& game, int localPlayer, uint32_t matchId);

    // A message from the other machine. Returns false when it is dropped:
    // another match's, a type that has no place in a match, inputs outside
    // the steps that can be waiting, or past this frame's share.
    bool Take(const Message& message);
    // Once a frame: rolls back where the inputs that came demand it, then
    // runs the next step with the local input unless the window is full.
    // Returns whether a step ran.
    bool Frame(uint8_t localInput);
    // Runs the next step without taking messages or rolling back first (a
    // frame that owes several steps runs the rest so).
    bool ExtraStep(uint8_t localInput);

    // Once a frame after this machine's match ended (while the winner screen
    // or the notice shows), in place of Frame: nothing runs, the messages
    // taken get a new frame's share, and the inputs message is returned to be
    // sent. Inputs go unreliably, so the match's last ones may have been
    // lost; and the message tells the other machine which of its steps this
    // one has confirmed, so that it knows its end was heard.
    MessageBytes EndFrame();
    // The other machine has said it confirmed `endSteps` of our steps: it has
    // every input of ours up to the end.
    bool EndHeard(uint32_t endSteps) const { return m_peerHas >= endSteps; }

    // The local inputs the other machine may still lack (from the first it
    // has not said it has, at most kMostInputsPerMessage; at least the
    // newest), to be sent every frame.
    MessageBytes InputsMessage() const;
    // Digests of confirmed steps not yet sent; taken once.
    std::vector<MessageBytes> TakeDigestMessages();

    // How many steps this machine runs ahead of the other, smoothed over
    // frames (negative: behind). Each Inputs message says how many steps its
    // sender has run and how many of ours it has; with the link's delay the
    // same both ways, half the difference of the two machines' leads over
    // what each has heard is how far this one is ahead, the delay cancelled.
    double Advantage() const { return m_advantage; }
    // The fraction by which this machine's next steps are to run longer (0 to kMostPace).
    double StepStretch() const;

    const RollbackSession& Session() const { return m_session; }
    bool Waiting() const { return !m_session.CanAdvance(); }
    // The first step whose digests differ, once one does.
    std::optional<uint32_t> Desync() const { return m_desync; }
    // The other machine said it ends the match.
    std::optional<ByeReason> PeerLeft() const { return m_peerLeft; }
    uint32_t MatchId() const { return m_matchId; }
    uint64_t dropped = 0;  // messages refused

private:
    struct StepDigest {
        uint32_t step = 0;
        uint64_t digest = 0;
        bool set = false;
    };
    static constexpr size_t kDigestRing = 16;

    void SaveState(size_t slot) override { m_game.SaveState(slot); }
    void LoadState(size_t slot) override { m_game.LoadState(slot); }
    void Step(uint32_t step, StepInputs inputs, StepInputs previous) override { m_game.Step(step, inputs, previous); }
    void Confirmed(uint32_t step, StepInputs inputs, StepInputs previous, size_t slot) override;
    void Compare(uint32_t step);
    void MeasureAdvantage();

    PeerGame& m_game;
    RollbackSession m_session;
    uint32_t m_matchId;
    int m_takenThisFrame = 0;
    uint32_t m_peerHas = 0;  // our steps the other machine has said it has
    // The newest Inputs message heard: the steps its sender had run, and of
    // those how many were past the last one of ours it had.
    uint32_t m_peerRan = 0;
    uint32_t m_peerLead = 0;
    bool m_heardInputs = false;
    double m_advantage = 0.0;
    std::array<StepDigest, kDigestRing> m_own{};
    std::array<StepDigest, kDigestRing> m_theirs{};
    std::vector<MessageBytes> m_digestsToSend;
    std::optional<uint32_t> m_desync;
    std::optional<ByeReason> m_peerLeft;
};

}  // namespace net
