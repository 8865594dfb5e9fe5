#pragma once
// Filters for the synthesized sounds. The state-variable filter may be
// retuned on every sample (filter sweeps) without clicks.
#include "tools/datagen/sounds/Oscillators.h"

#include <algorithm>
#include <cmath>

namespace synth {

// A two-pole state-variable filter (trapezoidal integration), giving low-,
// band- and high-pass outputs of the same input at once.
class StateVariableFilter {
public:
    struct Outputs {
        float low = 0.0f;
        float band = 0.0f;
        float high = 0.0f;
    };

    StateVariableFilter(double cutoffHz = 1000.0, double resonance = 0.707) { Tune(cutoffHz, resonance); }

    // `resonance`: the filter's Q; 0.707 is flat, higher rings at the cutoff.
    void Tune(double cutoffHz, double resonance = 0.707)
    {
        const double cutoff = std::clamp(cutoffHz, 10.0, 0.45 * kSampleRate);
        const double g = std::tan(std::numbers::pi * cutoff / kSampleRate);
        m_k = 1.0 / resonance;
        m_a1 = 1.0 / (1.0 + g * (g + m_k));
        m_a2 = g * m_a1;
        m_a3 = g * m_a2;
    }

    Outputs Process(float input)
    {
        const double v3 = input - m_ic2;
        const double v1 = m_a1 * m_ic1 + m_a2 * v3;
        const double v2 = m_ic2 + m_a2 * m_ic1 + m_a3 * v3;
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(input - m_k * v1 - v2)};
    }
    float Low(float input) { return Process(input).low; }
    float Band(float input) { return Process(input).band; }
    float High(float input) { return Process(input).high; }

private:
    double m_k = 1.414, m_a1 = 0.0, m_a2 = 0.0, m_a3 = 0.0;
    double m_ic1 = 0.0, m_ic2 = 0.0;
};

// Removes any constant offset: a one-pole high-pass at about 10 Hz.
class DcBlocker {
public:
    float Process(float input)
    {
        const float output = input - m_previousInput + 0.9985f * m_previousOutput;
        m_previousInput = input;
        m_previousOutput = output;
        return output;
    }

private:
    float m_previousInput = 0.0f;
    float m_previousOutput = 0.0f;
};

// A gentle saturation: about linear for small values, never beyond -1..1.
inline float Saturate(float x) { return std::tanh(x); }

}  // namespace synth
