#pragma once
// Sound sources: band-limited oscillators and a deterministic noise source.
// Every sound of the game is built from these, sample by sample, at 44.1 kHz.
#include <cmath>
#include <cstdint>
#include <numbers>

namespace synth {

inline constexpr int kSampleRate = 44100;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Hz of a MIDI note number (69 = A4 = 440 Hz); fractional numbers bend between notes.
inline double MidiToHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

// The correction that removes the aliasing of a jump of 2 at phase 0 of a
// waveform (t: phase 0-1, dt: phase advance per sample).
inline double PolyBlep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One oscillator's phase; each call gives the next sample of a waveform at
// `hz` (which may change from sample to sample) in -1..1.
class Oscillator {
public:
    explicit Oscillator(double startPhase = 0.0) : m_phase(startPhase) {}

    float Sine(double hz) { return static_cast<float>(std::sin(kTwoPi * Advance(Step(hz)))); }
    float Saw(double hz)
    {
        const double dt = Step(hz);
        const double t = Advance(dt);
        return static_cast<float>(2.0 * t - 1.0 - PolyBlep(t, dt));
    }
    // `width`: the part of each period spent high, 0-1.
    float Pulse(double hz, double width = 0.5)
    {
        const double dt = Step(hz);
        const double t = Advance(dt);
        double value = t < width ? 1.0 : -1.0;
        value += PolyBlep(t, dt);
        const double fall = t + 1.0 - width;  // the phase since the drop, 0-1
        value -= PolyBlep(fall >= 1.0 ? fall - 1.0 : fall, dt);
        return static_cast<float>(value);
    }
    float Triangle(double hz)
    {
        const double t = Advance(Step(hz));
        return static_cast<float>(4.0 * std::abs(t - 0.5) - 1.0);
    }

private:
    // The phase advance per sample; below 1 for every pitch under the sample rate.
    static double Step(double hz) { return std::abs(hz) * (1.0 / kSampleRate); }
    // The phase of this sample, then `step` on.
    double Advance(double step)
    {
        const double now = m_phase;
        m_phase += step;
        if (m_phase >= 1.0) m_phase -= 1.0;
        return now;
    }
    double m_phase = 0.0;  // 0-1 of one period
};

// White noise from a fixed seed: the same sequence on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}

    uint32_t NextBits()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Uniform in [0, 1).
    float Unit() { return static_cast<float>(NextBits() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float White() { return 2.0f * Unit() - 1.0f; }
    // Integrated white noise, gently pulled back to 0: most of its energy in the lows.
    float Brown()
    {
        m_brown = 0.995f * m_brown + 0.06f * White();
        return m_brown;
    }

private:
    uint32_t m_state = 0;
    float m_brown = 0.0f;
};

}  // namespace synth
