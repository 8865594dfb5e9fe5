#pragma once
// A one-way link for tests, counted in the caller's ticks (frames, or
// milliseconds where a test runs clocks of its own): every message arrives after a
// delay with jitter (so messages overtake each other), some are lost and
// some arrive twice, all drawn from a seeded generator.
#include "net/Packet.h"

#include <random>
#include <vector>

namespace nettest {

struct LinkFaults {
    int delayFrames = 5;   // about 80 ms at 60 frames a second
    int jitterFrames = 2;  // plus 0 to this many
    int lossPercent = 2;
    int duplicatePercent = 1;
};

class LossyLink {
public:
    LossyLink(LinkFaults faults, uint32_t seed) : m_faults(faults), m_random(seed) {}
    void Send(const net::MessageBytes& message, int now)
    {
        if (Percent() < m_faults.lossPercent) return;
        const int copies = Percent() < m_faults.duplicatePercent ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            const int jitter = m_faults.jitterFrames > 0 ? int(m_random() % uint32_t(m_faults.jitterFrames + 1)) : 0;
            m_inFlight.push_back({now + m_faults.delayFrames + jitter, message});
        }
    }
    // The messages due by `now`, in the order they arrive.
    std::vector<net::MessageBytes> Receive(int now)
    {
        std::vector<net::MessageBytes> due;
        for (size_t i = 0; i < m_inFlight.size();) {
            if (m_inFlight[i].at <= now) {
                due.push_back(m_inFlight[i].message);
                m_inFlight.erase(m_inFlight.begin() + long(i));
            } else {
                ++i;
            }
        }
        return due;
    }
    void SetFaults(LinkFaults faults) { m_faults = faults; }
    // Every message on its way now is lost.
    void DropInFlight() { m_inFlight.clear(); }

private:
    struct InFlight {
        int at;
        net::MessageBytes message;
    };
    int Percent() { return int(m_random() % 100); }
    LinkFaults m_faults;
    std::mt19937 m_random;
    std::vector<InFlight> m_inFlight;
};

}  // namespace nettest
