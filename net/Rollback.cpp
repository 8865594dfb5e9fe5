#include "net/Rollback.h"

namespace net {

RollbackSession::RollbackSession(RollbackGame& game, int localPlayer) : m_game(game), m_localPlayer(localPlayer & 1) {}

void RollbackSession::Start() { m_game.SaveState(0); }

// The first step past the confirmed ones whose remote input has not come.
uint32_t RollbackSession::KnownUpTo() const
{
    uint32_t step = m_confirmed;
    while (step < m_confirmed + kAcceptedAhead && m_known[step % kInputRing]) ++step;
    return step;
}

// The remote input a step runs with: the real one when known, else the last
// one known in order before it (none before step 0: no keys).
uint8_t RollbackSession::RemoteFor(uint32_t step, uint32_t knownUpTo) const
{
    if (m_known[step % kInputRing]) return m_remote[step % kInputRing];
    return knownUpTo == 0 ? 0 : m_remote[(knownUpTo - 1) % kInputRing];
}

StepInputs RollbackSession::Used(uint32_t step) const
{
    StepInputs inputs{};
    inputs[size_t(m_localPlayer)] = m_local[step % kInputRing];
    inputs[size_t(1 - m_localPlayer)] = m_usedRemote[step % kInputRing];
    return inputs;
}

void RollbackSession::RunStep(uint32_t step, uint32_t knownUpTo)
{
    m_usedRemote[step % kInputRing] = RemoteFor(step, knownUpTo);
    const StepInputs previous = step == 0 ? StepInputs{} : Used(step - 1);
    m_game.Step(step, Used(step), previous);
    m_game.SaveState((step + 1) % kStateSlots);
}

void RollbackSession::Advance(uint8_t local)
{
    if (!CanAdvance()) return;
    m_local[m_current % kInputRing] = local;
    RunStep(m_current, KnownUpTo());
    ++m_current;
    ConfirmKnown();
}

bool RollbackSession::ReceiveRemote(uint32_t step, uint8_t input)
{
    if (step < m_confirmed || step >= m_confirmed + kAcceptedAhead) return false;
    const size_t at = step % kInputRing;
    if (m_known[at]) return false;
    m_known[at] = true;
    m_remote[at] = input;
    return true;
}

void RollbackSession::Reconcile()
{
    const uint32_t knownUpTo = KnownUpTo();
    uint32_t first = m_current;
    for (uint32_t step = m_confirmed; step < m_current; ++step)
        if (RemoteFor(step, knownUpTo) != m_usedRemote[step % kInputRing]) {
            first = step;
            break;
        }
    if (first < m_current) {
        m_game.LoadState(first % kStateSlots);
        for (uint32_t step = first; step < m_current; ++step) RunStep(step, knownUpTo);
        ++rollbacks;
        stepsRerun += m_current - first;
        if (m_current - first > deepestRollback) deepestRollback = m_current - first;
    }
    ConfirmKnown();
}

void RollbackSession::ConfirmKnown()
{
    while (m_confirmed < m_current && m_known[m_confirmed % kInputRing] &&
           m_usedRemote[m_confirmed % kInputRing] == m_remote[m_confirmed % kInputRing]) {
        const uint32_t step = m_confirmed;
        m_game.Confirmed(step, Used(step), step == 0 ? StepInputs{} : Used(step - 1), (step + 1) % kStateSlots);
        // The slot of the input ring is free for the step kInputRing later.
        m_known[step % kInputRing] = false;
        ++m_confirmed;
    }
}

}  // namespace net
