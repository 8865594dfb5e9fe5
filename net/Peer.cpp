#include "net/Peer.h"

#include <algorithm>
#include <utility>

namespace net {

MatchPeer::MatchPeer(PeerGame& game, int localPlayer, uint32_t matchId)
    : m_game(game), m_session(*this, localPlayer), m_matchId(matchId)
{
    m_session.Start();
}

bool MatchPeer::Take(const Message& message)
{
    const bool fits = m_takenThisFrame < kMostMessagesPerFrame && message.matchId == m_matchId;
    ++m_takenThisFrame;
    if (!fits) {
        ++dropped;
        return false;
    }
    switch (message.type) {
    case MessageType::Inputs: {
        // Steps already known are the redundancy doing its work; a step too
        // far ahead is one no honest peer could have run.
        const uint32_t last = message.step + message.count - 1;
        if (last >= m_session.ConfirmedSteps() + kAcceptedAhead) break;
        for (uint32_t i = 0; i < message.count; ++i) m_session.ReceiveRemote(message.step + i, message.inputs[i]);
        // It can't have steps we have not run; a stale count changes nothing.
        if (message.received <= m_session.Current() && message.received > m_peerHas) m_peerHas = message.received;
        // The newest count of the other machine's steps, for pacing; a
        // message overtaken by a later one says nothing new.
        const uint32_t ran = message.step + message.count;
        if (message.received <= ran && (!m_heardInputs || ran > m_peerRan)) {
            m_peerRan = ran;
            m_peerLead = ran - std::min(ran, message.received);
            m_heardInputs = true;
        }
        return true;
    }
    case MessageType::Digest: {
        if ((message.step + 1) % kDigestEverySteps != 0) break;
        StepDigest& slot = m_theirs[(message.step / kDigestEverySteps) % kDigestRing];
        slot = {message.step, message.digest, true};
        Compare(message.step);
        return true;
    }
    case MessageType::Bye:
        m_peerLeft = message.reason;
        return true;
    case MessageType::Hello:
    case MessageType::Welcome: break;
    }
    ++dropped;
    return false;
}

bool MatchPeer::Frame(uint8_t localInput)
{
    m_takenThisFrame = 0;
    m_session.Reconcile();
    MeasureAdvantage();
    return ExtraStep(localInput);
}

void MatchPeer::MeasureAdvantage()
{
    if (!m_heardInputs) return;
    // Our lead over the newest step heard of the other's, less its lead over
    // ours: twice how far ahead we are. A peer's claims can't move it far.
    const double ourLead = double(int64_t(m_session.Current()) - int64_t(m_peerRan));
    const double limit = double(kAcceptedAhead);
    const double seen = std::clamp((ourLead - double(m_peerLead)) / 2.0, -limit, limit);
    constexpr double kSmoothing = 1.0 / 16.0;  // the link's jitter spread over frames
    m_advantage += (seen - m_advantage) * kSmoothing;
}

double MatchPeer::StepStretch() const
{
    return std::clamp((m_advantage - kPaceDeadBand) * kPacePerStep, 0.0, kMostPace);
}

bool MatchPeer::ExtraStep(uint8_t localInput)
{
    if (!m_session.CanAdvance()) return false;
    m_session.Advance(localInput);
    return true;
}

MessageBytes MatchPeer::EndFrame()
{
    m_takenThisFrame = 0;
    return InputsMessage();
}

MessageBytes MatchPeer::InputsMessage() const
{
    Message m;
    m.type = MessageType::Inputs;
    m.matchId = m_matchId;
    const uint32_t current = m_session.Current();
    if (current == 0) return {};
    uint32_t first = current > kMostInputsPerMessage ? current - uint32_t(kMostInputsPerMessage) : 0;
    if (m_peerHas > first) first = m_peerHas;
    if (first >= current) first = current - 1;
    m.step = first;
    m.count = uint8_t(current - first);
    m.received = m_session.ConfirmedSteps();
    for (uint32_t i = 0; i < m.count; ++i) m.inputs[i] = m_session.LocalInput(m.step + i);
    return WriteMessage(m);
}

std::vector<MessageBytes> MatchPeer::TakeDigestMessages() { return std::exchange(m_digestsToSend, {}); }

void MatchPeer::Confirmed(uint32_t step, StepInputs inputs, StepInputs previous, size_t slot)
{
    m_game.Confirmed(step, inputs, previous, slot);
    if ((step + 1) % kDigestEverySteps != 0) return;
    const uint64_t digest = m_game.Digest(slot);
    m_own[(step / kDigestEverySteps) % kDigestRing] = {step, digest, true};
    Message m;
    m.type = MessageType::Digest;
    m.matchId = m_matchId;
    m.step = step;
    m.digest = digest;
    m_digestsToSend.push_back(WriteMessage(m));
    Compare(step);
}

void MatchPeer::Compare(uint32_t step)
{
    if (m_desync || (step + 1) % kDigestEverySteps != 0) return;
    const size_t at = (step / kDigestEverySteps) % kDigestRing;
    const StepDigest& own = m_own[at];
    const StepDigest& theirs = m_theirs[at];
    if (own.set && theirs.set && own.step == step && theirs.step == step && own.digest != theirs.digest) m_desync = step;
}

}  // namespace net
