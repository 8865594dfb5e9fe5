#pragma once
// Loudness and pitch shapes over time; every time is in seconds from the
// start of a note.
#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

// Falls to 1/e of its start every `tau` seconds.
inline float Decay(double t, double tau) { return static_cast<float>(std::exp(-t / tau)); }

// Rises from 0 to 1 over `seconds`, smoothly (a raised cosine), and stays at 1.
inline float Rise(double t, double seconds)
{
    if (t >= seconds) return 1.0f;
    if (t <= 0.0) return 0.0f;
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * t / seconds));
}

// Attack to 1, decay to the sustain level while the note is held, then a
// release from wherever it was down to 0.
struct Adsr {
    double attack = 0.005;  // s
    double decay = 0.1;     // s, time constant toward the sustain level
    float sustain = 1.0f;   // 0-1
    double release = 0.05;  // s, time constant of the fall after the note ends

    // Seconds after the release until the level is inaudible (below -60 dB).
    constexpr double Tail() const { return release * 6.9; }
};

// Steps through an Adsr one sample at a time, for one note released after
// `heldSeconds`.
class AdsrPlayer {
public:
    AdsrPlayer(const Adsr& shape, double heldSeconds)
        : m_sustain(shape.sustain),
          m_attackStep(1.0f / static_cast<float>(std::max(shape.attack, 1e-4) * 44100.0)),
          m_decayFactor(Factor(shape.decay)),
          m_releaseFactor(Factor(shape.release)),
          m_releaseAt(static_cast<long>(heldSeconds * 44100.0))
    {
    }

    float Next()
    {
        if (m_sample++ >= m_releaseAt) {
            m_level *= m_releaseFactor;
        } else if (m_attacking) {
            m_level += m_attackStep;
            if (m_level >= 1.0f) {
                m_level = 1.0f;
                m_attacking = false;
            }
        } else {
            m_level = m_sustain + (m_level - m_sustain) * m_decayFactor;
        }
        return m_level;
    }

private:
    // Per-sample factor of a fall with time constant `seconds`.
    static float Factor(double seconds) { return static_cast<float>(std::exp(-1.0 / (seconds * 44100.0))); }

    float m_sustain;
    float m_attackStep;
    float m_decayFactor;
    float m_releaseFactor;
    long m_releaseAt;
    long m_sample = 0;
    float m_level = 0.0f;
    bool m_attacking = true;
};

}  // namespace synth
