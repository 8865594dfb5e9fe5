#include "tools/datagen/sounds/Effects.h"

#include "tools/datagen/sounds/Envelopes.h"
#include "tools/datagen/sounds/Filters.h"
#include "tools/datagen/sounds/Oscillators.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double kSecondsPerSample = 1.0 / kSampleRate;
const float kEffectPeak = DecibelsToGain(-1.0f);

// No offset, a fade at each end so the sound starts and stops without a
// click, then the peak at -1 dBFS.
Mono Finish(Mono sound, double fadeInSeconds, double fadeOutSeconds)
{
    DcBlocker blocker;
    for (float& sample : sound) sample = blocker.Process(sample);
    FadeIn(sound, Samples(fadeInSeconds));
    FadeOut(sound, Samples(fadeOutSeconds));
    NormalizePeak(sound, kEffectPeak);
    return sound;
}

// 1 from `start` to `end` with soft edges of a few milliseconds, 0 elsewhere.
float Gate(double t, double start, double end)
{
    if (t < start || t >= end) return 0.0f;
    return Rise(t - start, 0.006) * (1.0f - Rise(t - (end - 0.012), 0.012));
}

}  // namespace

Mono MakeExplosion()
{
    Mono sound(Samples(1.3));
    Oscillator body;
    Noise noise(0x5EEDu);
    Noise embers(0xE3BE25u);
    StateVariableFilter crackTone;
    StateVariableFilter blastTone;
    StateVariableFilter rumbleTone;
    StateVariableFilter popTone(2600.0, 2.0);
    float pop = 0.0f;
    for (size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) * kSecondsPerSample;
        // The thump: a sine that drops from about 135 Hz to 40 Hz, driven a
        // little into saturation for weight.
        const double thumpHz = 40.0 + 95.0 * std::exp(-t / 0.05);
        const float thump = Saturate(1.8f * body.Sine(thumpHz) * Decay(t, 0.3));
        // The crack: a burst of noise whose brightness falls away at once.
        crackTone.Tune(900.0 + 5200.0 * std::exp(-t / 0.025), 0.8);
        const float crack = crackTone.Low(noise.White()) * Decay(t, 0.045);
        // The blast: noise that darkens over a third of a second, filling the
        // middle between the crack and the rumble.
        blastTone.Tune(160.0 + 2800.0 * std::exp(-t / 0.12), 0.9);
        const float blast = blastTone.Low(noise.White()) * Rise(t, 0.004) * Decay(t, 0.28);
        // The rumble: low noise that swells in, rolls and dies over the second.
        rumbleTone.Tune(85.0 + 300.0 * std::exp(-t / 0.3), 1.1);
        const float roll = 0.8f + 0.2f * static_cast<float>(std::sin(kTwoPi * 6.5 * t));
        const float rumble = rumbleTone.Low(noise.Brown()) * Rise(t, 0.04) * Decay(t, 0.45) * roll;
        // Embers: sparse crackling pops, ever fewer.
        if (embers.Unit() < 0.004f * Decay(t, 0.35)) pop = embers.White();
        pop *= 0.985f;
        const float crackle = popTone.Band(pop * (0.5f + embers.Unit()));  // band-limited: crackling, not clicking
        sound[i] = 0.85f * thump + 0.6f * crack + 0.55f * blast + 2.4f * rumble + 0.5f * crackle;
    }
    return Finish(std::move(sound), 0.001, 0.12);
}

Mono MakeDeath()
{
    Mono sound(Samples(1.0));
    Oscillator first;
    Oscillator second(0.37);
    Oscillator sub;
    Oscillator thudBody;
    StateVariableFilter tone;
    constexpr double kStabEnd = 0.13;     // B4 until here
    constexpr double kSlideStart = 0.26;  // then F4, a tritone below; then the fall
    for (size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) * kSecondsPerSample;
        double pitch = 71.0;
        if (t >= kSlideStart) {
            // A falling, ever wider wobble: from E4 down by an octave and a half.
            const double fall = (t - kSlideStart) / (1.0 - kSlideStart);
            const double wobble = (0.2 + 0.6 * fall) * std::sin(kTwoPi * 6.0 * (t - kSlideStart));
            pitch = 64.0 - 19.0 * std::pow(fall, 1.4) + wobble;
        } else if (t >= kStabEnd) {
            pitch = 65.0;
        }
        const float gate = Gate(t, 0.0, kStabEnd) + Gate(t, kStabEnd, kSlideStart) +
                           Gate(t, kSlideStart, 2.0) * Decay(t - kSlideStart, 0.55);
        const double hz = MidiToHz(pitch);
        const float raw = 0.5f * first.Saw(hz * 1.0046) + 0.5f * second.Saw(hz * 0.9954) + 0.35f * sub.Pulse(hz * 0.5);
        tone.Tune(700.0 + 1800.0 * gate, 1.3);
        const float voice = tone.Low(raw) * gate;
        const float thud = thudBody.Sine(50.0 + 50.0 * std::exp(-t / 0.04)) * Decay(t, 0.1);
        sound[i] = voice + 0.8f * thud;
    }
    return Finish(std::move(sound), 0.002, 0.08);
}

Mono MakeBonus()
{
    Mono sound(Samples(0.42));
    // A5, C#6, E6, A6: up a major arpeggio, 55 ms apart, each ringing into
    // the next; the last one rings longest and shimmers.
    constexpr double kPitches[4] = {81.0, 85.0, 88.0, 93.0};
    constexpr double kStep = 0.055;
    for (int note = 0; note < 4; ++note) {
        const size_t start = Samples(note * kStep);
        const bool last = note == 3;
        Oscillator square;
        Oscillator sine;
        StateVariableFilter tone(5200.0, 0.9);
        for (size_t i = start; i < sound.size(); ++i) {
            const double t = static_cast<double>(i - start) * kSecondsPerSample;
            const double shimmer = last ? 0.08 * std::sin(kTwoPi * 11.0 * t) : 0.0;
            // Each note slides up into its pitch.
            const double hz = MidiToHz(kPitches[note] - 0.6 * std::exp(-t / 0.008) + shimmer);
            const float level = Rise(t, 0.003) * Decay(t, last ? 0.11 : 0.05);
            const float raw = 0.45f * square.Pulse(hz) + 0.55f * sine.Sine(hz * 2.0);
            sound[i] += tone.Low(raw) * level;
        }
    }
    return Finish(std::move(sound), 0.001, 0.05);
}

Mono MakeMenuBlip()
{
    Mono sound(Samples(0.075));
    Oscillator fundamental;
    Oscillator overtone;
    for (size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) * kSecondsPerSample;
        const double hz = 860.0 + 40.0 * std::exp(-t / 0.01);
        const float level = Rise(t, 0.002) * Decay(t, 0.022);
        sound[i] = level * (fundamental.Sine(hz) + 0.12f * overtone.Sine(hz * 2.0));
    }
    return Finish(std::move(sound), 0.001, 0.012);
}

}  // namespace synth
