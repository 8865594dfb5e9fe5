/*
 * Builds each instrument as a Voice: a number of seconds and a lambda that computes one note
 * sample by sample and adds it into `out`. The lambdas create their oscillators, noise and filters
 * afresh for each note and capture constants at most, so no sound state carries over between
 * notes. Those objects advance as they are called, so each gets one call per output sample. Drums
 * ignore the held time and stop at a fixed length with their own fade; Bass, Lead, Bell and Pad
 * fill the whole span and release after `note.heldSeconds`.
 */
#include "tools/datagen/sounds/Instruments.h"

#include "tools/datagen/sounds/Envelopes.h"
#include "tools/datagen/sounds/Filters.h"
#include "tools/datagen/sounds/Mixing.h"
#include "tools/datagen/sounds/Oscillators.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace synth::instruments {

namespace {

constexpr double kSecondsPerSample = 1.0 / kSampleRate;

// Computed from the index rather than summed step by step, so rounding errors do not pile up over
// a long note.
double TimeOf(size_t i) { return static_cast<double>(i) * kSecondsPerSample; }

// Keeps a drum to its own length but never past the span: a shorter `out` just cuts the hit off.
size_t Length(std::span<float> out, double seconds) { return std::min(out.size(), Samples(seconds)); }

// Six square waves at clashing frequencies: the metal of a cymbal, with some
// noise for its air.
class Metal {
public:
    explicit Metal(uint32_t seed) : m_noise(seed)
    {
        // Starting phases are spread from 0 to 0.65, so the six waves do not all begin at the same
        // point of their cycle.
        for (size_t k = 0; k < m_oscillators.size(); ++k) m_oscillators[k] = Oscillator(0.13 * static_cast<double>(k));
    }
    float Next(double scale)
    {
        // These values are in hertz, before scaling: with the 1.8 that Crash passes, 205.3 becomes
        // about 369.5 and 800 becomes 1440.
        static constexpr std::array<double, 6> kHz = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
        float sum = 0.0f;
        for (size_t k = 0; k < kHz.size(); ++k) sum += m_oscillators[k].Pulse(kHz[k] * scale);
        return 0.12f * sum + 0.5f * m_noise.White();
    }

private:
    std::array<Oscillator, 6> m_oscillators;
    Noise m_noise;
};

}  // namespace

Voice Kick()
{
    return {0.4, [](const NoteEvent& note, std::span<float> out) {
                Oscillator body;
                Noise click(note.seed);
                StateVariableFilter clickTone(3000.0);
                for (size_t i = 0; i < Length(out, 0.42); ++i) {
                    const double t = TimeOf(i);
                    // The pitch drops from 171 Hz towards 46 Hz; after 28 ms it is already at
                    // about 92 Hz. This fast fall is heard as the punch.
                    const double hz = 46.0 + 125.0 * std::exp(-t / 0.028);
                    // The decay sits inside Saturate, so the hit is driven hardest at its start
                    // and gets rounder as it fades.
                    const float thump = Saturate(1.4f * body.Sine(hz) * Rise(t, 0.0008) * Decay(t, 0.16));
                    const float attack = clickTone.Low(click.White()) * Decay(t, 0.004);
                    // The last factor fades from 0.38 s to 0.42 s, where the loop ends, so the cut
                    // makes no click.
                    out[i] += note.velocity * (thump + 0.35f * attack) * (1.0f - Rise(t - 0.38, 0.04));
                }
            }};
}

Voice Snare()
{
    return {0.3, [](const NoteEvent& note, std::span<float> out) {
                Oscillator low;
                Oscillator high(0.25);
                Noise noise(note.seed);
                StateVariableFilter rattleLow(1400.0);
                StateVariableFilter rattleHigh(8500.0);
                for (size_t i = 0; i < Length(out, 0.3); ++i) {
                    const double t = TimeOf(i);
                    const float body = 0.5f * low.Sine(175.0 + 30.0 * std::exp(-t / 0.01)) * Decay(t, 0.045) +
                                       0.2f * high.Sine(330.0) * Decay(t, 0.025);
                    // High-pass, then low-pass: what remains of the noise lies roughly between 1.4
                    // and 8.5 kHz, clear of the tuned body.
                    const float rattle = rattleHigh.Low(rattleLow.High(noise.White())) * Decay(t, 0.1);
                    out[i] += note.velocity * (body + 0.8f * rattle) * Rise(t, 0.0005) * (1.0f - Rise(t - 0.27, 0.03));
                }
            }};
}

Voice Clap()
{
    return {0.3, [](const NoteEvent& note, std::span<float> out) {
                Noise noise(note.seed);
                StateVariableFilter tone(1300.0, 1.4);
                for (size_t i = 0; i < Length(out, 0.3); ++i) {
                    const double t = TimeOf(i);
                    float level = 0.6f * Decay(t, 0.07);
                    // Each burst joins only once its start time has come. At t = 0.010 the first
                    // is 10 ms old, the second 1 ms old, and the third is still silent.
                    for (double burst : {0.0, 0.009, 0.018})
                        if (t >= burst) level += Decay(t - burst, 0.005);
                    out[i] += note.velocity * tone.Band(noise.White()) * level * (1.0f - Rise(t - 0.27, 0.03));
                }
            }};
}

namespace {
// Shared by both hats, which differ only in decay and length. The two numbers are captured by
// value because the lambda outlives this call.
Voice Hat(double decay, double seconds)
{
    return {seconds, [decay, seconds](const NoteEvent& note, std::span<float> out) {
                Metal metal(note.seed);
                StateVariableFilter lowCut(7000.0, 0.8);
                StateVariableFilter highCut(13000.0);
                for (size_t i = 0; i < Length(out, seconds); ++i) {
                    const double t = TimeOf(i);
                    // The closing fade takes the last 20 ms, from 0.10 s to 0.12 s for the closed
                    // hat, so `seconds` must stay well above 0.02.
                    const float level = Rise(t, 0.0005) * Decay(t, decay) * (1.0f - Rise(t - (seconds - 0.02), 0.02));
                    out[i] += note.velocity * highCut.Low(lowCut.High(metal.Next(1.0))) * level;
                }
            }};
}
}  // namespace

Voice ClosedHat() { return Hat(0.022, 0.12); }
Voice OpenHat() { return Hat(0.13, 0.45); }

Voice Crash()
{
    return {2.4, [](const NoteEvent& note, std::span<float> out) {
                Metal metal(note.seed);
                StateVariableFilter lowCut(3500.0, 0.7);
                StateVariableFilter highCut(11000.0);
                for (size_t i = 0; i < Length(out, 2.4); ++i) {
                    const double t = TimeOf(i);
                    // Two decays whose weights add up to 1: a quick one for the stroke and one ten
                    // times slower for the wash that stays behind it.
                    const float level = Rise(t, 0.001) * (0.6f * Decay(t, 0.08) + 0.4f * Decay(t, 0.8)) *
                                        (1.0f - Rise(t - 2.2, 0.2));
                    out[i] += note.velocity * highCut.Low(lowCut.High(metal.Next(1.8))) * level;
                }
            }};
}

Voice SubDrop()
{
    return {1.2, [](const NoteEvent& note, std::span<float> out) {
                Oscillator body;
                for (size_t i = 0; i < Length(out, 1.2); ++i) {
                    const double t = TimeOf(i);
                    // Falls from 72 Hz towards 32 Hz, much more slowly than the kick: after a
                    // quarter of a second it is still near 47 Hz.
                    const double hz = 32.0 + 40.0 * std::exp(-t / 0.25);
                    const float level = Rise(t, 0.004) * Decay(t, 0.35) * (1.0f - Rise(t - 1.0, 0.2));
                    out[i] += note.velocity * body.Sine(hz) * level;
                }
            }};
}

Voice Bass()
{
    // Static, so the lambda can read it without capturing it.
    static constexpr Adsr kEnvelope{0.003, 0.18, 0.7f, 0.012};
    return {kEnvelope.Tail(), [](const NoteEvent& note, std::span<float> out) {
                AdsrPlayer envelope(kEnvelope, note.heldSeconds);
                Oscillator sawA;
                Oscillator sawB(0.5);
                Oscillator sub;
                StateVariableFilter tone;
                // Velocity acts on the bass only through the filter; it does not multiply the
                // output as it does in most other voices.
                const double brightness = note.velocity;
                for (size_t i = 0; i < out.size(); ++i) {
                    const double t = TimeOf(i);
                    const float raw = 0.5f * sawA.Saw(note.hz * 1.003) + 0.5f * sawB.Saw(note.hz * 0.997);
                    // Retuned every sample. For a 55 Hz note at velocity 0.55 the cutoff starts at
                    // 907.5 Hz and sinks towards 82.5 Hz, which gives the plucked attack.
                    tone.Tune(note.hz * 1.5 + brightness * 1500.0 * std::exp(-t / 0.09), 1.6);
                    const float level = envelope.Next();
                    // The envelope comes after Saturate, so the amount of drive, and with it the
                    // tone, does not change as the note is released.
                    out[i] += Saturate(1.3f * (0.8f * tone.Low(raw) + 0.55f * sub.Sine(note.hz * 0.5))) * level;
                }
            }};
}

Voice Lead()
{
    static constexpr Adsr kEnvelope{0.006, 0.3, 0.72f, 0.05};
    return {kEnvelope.Tail(), [](const NoteEvent& note, std::span<float> out) {
                AdsrPlayer envelope(kEnvelope, note.heldSeconds);
                Oscillator sawA;
                Oscillator sawB(0.31);
                Oscillator square(0.6);
                Oscillator vibrato;
                StateVariableFilter tone;
                for (size_t i = 0; i < out.size(); ++i) {
                    const double t = TimeOf(i);
                    // Vibrato only on longer notes: it fades in after 150 ms.
                    const double bend = 0.16 * Rise(t - 0.15, 0.2) * vibrato.Sine(5.5);
                    // `bend` is in semitones, so the vibrato is equally wide at every pitch. At
                    // the full 0.16 a 440 Hz note swings by about 4 Hz to either side.
                    const double hz = note.hz * std::exp2(bend / 12.0);
                    // All three oscillators follow the same bent pitch and keep their intervals;
                    // the square runs an octave below.
                    const float raw = 0.4f * sawA.Saw(hz * 1.0035) + 0.4f * sawB.Saw(hz * 0.9965) +
                                      0.25f * square.Pulse(hz * 0.5, 0.5);
                    tone.Tune(2200.0 + 2400.0 * std::exp(-t / 0.12), 1.1);
                    out[i] += note.velocity * tone.Low(raw) * envelope.Next();
                }
            }};
}

Voice Bell()
{
    return {0.9, [](const NoteEvent& note, std::span<float> out) {
                Oscillator sine;
                Oscillator triangle;
                Oscillator shine;
                for (size_t i = 0; i < out.size(); ++i) {
                    const double t = TimeOf(i);
                    // While the note is held its level settles at 0.35 of the peak instead of
                    // zero, so this 0.4 s release is what ends it.
                    const float release = 1.0f - Rise(t - note.heldSeconds, 0.4);
                    const float level = Rise(t, 0.003) * (0.35f + 0.65f * Decay(t, 0.25)) * release;
                    const float tone = 0.6f * sine.Sine(note.hz) + 0.3f * triangle.Triangle(note.hz) +
                                       0.15f * shine.Sine(note.hz * 3.0) * Decay(t, 0.08);
                    out[i] += note.velocity * tone * level;
                }
            }};
}

Voice Pad(unsigned seed)
{
    static constexpr Adsr kEnvelope{0.12, 0.6, 0.8f, 0.25};
    return {kEnvelope.Tail(), [seed](const NoteEvent& note, std::span<float> out) {
                static constexpr std::array<double, 5> kDetuneCents = {-14.0, -6.0, 0.0, 7.0, 13.0};
                AdsrPlayer envelope(kEnvelope, note.heldSeconds);
                // Seeded from the pad's `seed` and the pitch, not from `note.seed`: a pitch starts
                // the same way each time it is played on one pad, while pads 1 and 2 differ. For
                // pitch 60 the seeds are 7979 and 15898.
                Noise phases(seed * 7919u + static_cast<uint32_t>(note.pitch));
                std::array<Oscillator, 5> saws;
                std::array<double, 5> ratios{};
                for (size_t k = 0; k < saws.size(); ++k) {
                    // The phase is drawn before the detuning, saw by saw. Changing the order or
                    // number of draws changes the sound of every pad note.
                    saws[k] = Oscillator(phases.Unit());
                    // Cents become a frequency ratio: 13 cents gives about 1.0075, or 3.3 Hz at
                    // 440 Hz. The random part keeps the spread from being identical on every
                    // pitch.
                    ratios[k] = std::exp2((kDetuneCents[k] + 2.0 * phases.White()) / 1200.0);
                }
                StateVariableFilter tone(1700.0, 0.8);
                for (size_t i = 0; i < out.size(); ++i) {
                    float sum = 0.0f;
                    for (size_t k = 0; k < saws.size(); ++k) sum += saws[k].Saw(note.hz * ratios[k]);
                    // 0.2 is one over the number of saws and must change with it, or the pad's
                    // level shifts.
                    out[i] += note.velocity * 0.2f * tone.Low(sum) * envelope.Next();
                }
            }};
}

Voice Pluck()
{
    return {0.25, [](const NoteEvent& note, std::span<float> out) {
                Oscillator pulse;
                StateVariableFilter tone;
                const double brightness = note.velocity;
                // This voice has no fixed length: the final 20 ms fade is placed by the size of
                // `out`, so a 0.3 s span fades from 0.28 s.
                const double end = TimeOf(out.size());
                for (size_t i = 0; i < out.size(); ++i) {
                    const double t = TimeOf(i);
                    tone.Tune(700.0 + brightness * 3800.0 * std::exp(-t / 0.05), 2.2);
                    const float level = Rise(t, 0.002) * Decay(t, 0.11) * (1.0f - Rise(t - (end - 0.02), 0.02));
                    out[i] += tone.Low(pulse.Pulse(note.hz, 0.35)) * level;
                }
            }};
}

void AddRiser(std::span<float> out)
{
    // A fixed seed, so spans of equal length get the same sweep.
    Noise noise(0x715E5u);
    StateVariableFilter tone;
    const double length = static_cast<double>(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const double progress = static_cast<double>(i) / length;
        // Equal times cover equal musical intervals: 350 Hz at the start, about 1565 Hz halfway,
        // close to 7000 Hz at the end.
        tone.Tune(350.0 * std::pow(20.0, progress), 2.5);
        // Progress is a fraction, not seconds, so the closing fade is the last 0.5 percent of the
        // span: about 17 ms of a 3.4 s riser.
        const float level = static_cast<float>(progress * progress) * (1.0f - Rise(progress - 0.995, 0.005));
        out[i] += tone.Band(noise.White()) * level;
    }
}

}  // namespace synth::instruments
