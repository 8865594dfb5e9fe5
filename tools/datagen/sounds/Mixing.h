#pragma once
// Putting sounds together and finishing them: buffers, panning, a reverb and
// a delay, bus compression, the final limiter, levels and fades. Samples are
// floats in -1..1 at 44.1 kHz.
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace synth {

using Mono = std::vector<float>;

struct Stereo {
    explicit Stereo(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t Frames() const { return left.size(); }
    Mono left;
    Mono right;
};

inline size_t Samples(double seconds) { return static_cast<size_t>(seconds * 44100.0 + 0.5); }

// Adds `source` times `gain` into `target` from `offset` on, as far as both reach.
void AddInto(std::span<const float> source, float gain, std::span<float> target, size_t offset = 0);
// Adds a mono source at `pan` (-1 left, 0 centre, 1 right; equal power).
void AddPanned(std::span<const float> source, float gain, float pan, Stereo& target);

// A room for the whole mix: eight damped comb filters and four all-passes per
// side (the left and right tunings differ slightly, for width). Takes a mono
// send and adds the wet stereo signal into `target`.
void AddReverb(std::span<const float> send, float roomSize, float damping, float gain, Stereo& target);
// Echoes that alternate between the sides, `delay` samples apart, each
// `feedback` times the one before, and duller with every repeat.
void AddPingPongDelay(std::span<const float> send, size_t delay, float feedback, float gain, Stereo& target);

// Lowers the gain of both sides alike when their level rises above
// `threshold` (linear): a gentle, slow bus compressor that evens out loudness.
void Compress(Stereo& mix, float threshold, float ratio, double attackSeconds, double releaseSeconds);
// Keeps every sample within `ceiling` by a smooth gain reduction that starts
// `lookahead` samples before each peak (so nothing is clipped or distorted).
void Limit(Stereo& mix, float ceiling, size_t lookahead);

float Peak(std::span<const float> samples);
void Scale(std::span<float> samples, float gain);
// Scales so that the largest magnitude is `peak`; silence stays silence.
void NormalizePeak(std::span<float> samples, float peak);
void NormalizePeak(Stereo& mix, float peak);
// Raised-cosine fades over the first or the last `length` samples.
void FadeIn(std::span<float> samples, size_t length);
void FadeOut(std::span<float> samples, size_t length);

inline float DecibelsToGain(float decibels) { return std::pow(10.0f, decibels / 20.0f); }

}  // namespace synth
