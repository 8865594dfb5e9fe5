/*
 * Works on whole buffers of sound: the Add functions sum a source or an effect's wet signal into a
 * target, while the compressor, limiter, scaling and fades change their buffer in place. The
 * effects keep their delay lines and levels only for the length of one call, so a piece has to go
 * through each in a single call; splitting it would cut tails and restart the gain. No target is
 * ever lengthened, so room for echoes must already be there.
 */
#include "tools/datagen/sounds/Mixing.h"

#include <algorithm>
#include <array>
#include <deque>
#include <numbers>

namespace synth {

namespace {

// A delay line that feeds its output back through a low-pass, so each round is quieter and duller.
// `length` must be at least 1, and `feedback` below 1 for the tail to die away.
class Comb {
public:
    explicit Comb(size_t length) : m_buffer(length, 0.0f) {}
    float Process(float input, float feedback, float damping)
    {
        // The slot is read before it is overwritten, which makes the delay exactly `length`
        // samples.
        const float output = m_buffer[m_index];
        // With `damping` at 0 the feedback keeps its highs; the closer it gets to 1, the faster
        // they vanish.
        m_store = output * (1.0f - damping) + m_store * damping;
        m_buffer[m_index] = input + m_store * feedback;
        if (++m_index == m_buffer.size()) m_index = 0;
        return output;
    }

private:
    Mono m_buffer;
    size_t m_index = 0;
    float m_store = 0.0f;
};

// Turns one impulse into a train: -1 at once, then 1, 0.5, 0.25 and so on, one delay apart.
// `length` must be at least 1.
class AllPass {
public:
    explicit AllPass(size_t length) : m_buffer(length, 0.0f) {}
    float Process(float input)
    {
        const float delayed = m_buffer[m_index];
        m_buffer[m_index] = input + delayed * 0.5f;
        if (++m_index == m_buffer.size()) m_index = 0;
        return delayed - input;
    }

private:
    Mono m_buffer;
    size_t m_index = 0;
};

// One side of the room; `spread` lengthens every delay a little.
class Room {
public:
    explicit Room(size_t spread)
    {
        for (size_t length : kCombLengths) m_combs.emplace_back(length + spread);
        for (size_t length : kAllPassLengths) m_allPasses.emplace_back(length + spread);
    }
    float Process(float input, float feedback, float damping)
    {
        float sum = 0.0f;
        // The combs run side by side on the same input and are summed; the all-passes then run in
        // series, each multiplying the echoes of the one before.
        for (Comb& comb : m_combs) sum += comb.Process(input, feedback, damping);
        for (AllPass& allPass : m_allPasses) sum = allPass.Process(sum);
        return sum;
    }

private:
    // Mutually prime delays of 25 to 37 ms, then 5 to 13 ms: a dense, even tail.
    static constexpr std::array<size_t, 8> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr std::array<size_t, 4> kAllPassLengths = {556, 441, 341, 225};
    std::vector<Comb> m_combs;
    std::vector<AllPass> m_allPasses;
};

float Magnitude(const Stereo& mix, size_t i) { return std::max(std::abs(mix.left[i]), std::abs(mix.right[i])); }

// The share of the remaining distance a smoother covers per sample, so that it has gone about 63
// percent of the way after `seconds`.
float Coefficient(double seconds) { return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * 44100.0))); }

}  // namespace

void AddInto(std::span<const float> source, float gain, std::span<float> target, size_t offset)
{
    // Also protects the subtraction below, which is unsigned and would wrap to a huge count.
    if (offset >= target.size()) return;
    const size_t count = std::min(source.size(), target.size() - offset);
    for (size_t i = 0; i < count; ++i) target[offset + i] += gain * source[i];
}

void AddPanned(std::span<const float> source, float gain, float pan, Stereo& target)
{
    // Pan -1 to 1 becomes an angle from 0 to a quarter turn. With the factor of root two, centre
    // gives a gain of 1 on each side and hard left gives 1.41 and 0.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4.0;
    AddInto(source, gain * static_cast<float>(std::cos(angle)) * std::numbers::sqrt2_v<float>, target.left);
    AddInto(source, gain * static_cast<float>(std::sin(angle)) * std::numbers::sqrt2_v<float>, target.right);
}

void AddReverb(std::span<const float> send, float roomSize, float damping, float gain, Stereo& target)
{
    Room left(0);
    Room right(23);
    // A `roomSize` of 0 to 1 gives 0.7 to 0.98; 0.7 gives 0.896. Past about 1.07 the feedback
    // would reach 1 and the tail would never fade.
    const float feedback = 0.7f + 0.28f * roomSize;
    const size_t count = std::min(send.size(), target.Frames());
    for (size_t i = 0; i < count; ++i) {
        // Makes up for the gain of eight resonating combs: at a feedback of 0.896 a steady input
        // comes out at about 1.15 times its level.
        const float input = 0.015f * send[i];
        target.left[i] += gain * left.Process(input, feedback, damping);
        target.right[i] += gain * right.Process(input, feedback, damping);
    }
}

// `delay` must be at least 1, since both lines are read from the first sample on.
void AddPingPongDelay(std::span<const float> send, size_t delay, float feedback, float gain, Stereo& target)
{
    Mono leftLine(delay, 0.0f);
    Mono rightLine(delay, 0.0f);
    float leftTone = 0.0f;
    float rightTone = 0.0f;
    const size_t count = std::min(send.size(), target.Frames());
    for (size_t i = 0, at = 0; i < count; ++i) {
        const float leftOut = leftLine[at];
        const float rightOut = rightLine[at];
        // The echoes lose their highs as they repeat, like a tape delay.
        leftTone += 0.45f * (leftOut - leftTone);
        rightTone += 0.45f * (rightOut - rightTone);
        // The send enters the left line only, and each line feeds the other: an impulse is heard
        // left after one delay, right after two, left again after three.
        leftLine[at] = send[i] + feedback * rightTone;
        rightLine[at] = feedback * leftTone;
        target.left[i] += gain * leftOut;
        target.right[i] += gain * rightOut;
        if (++at == delay) at = 0;
    }
}

void Compress(Stereo& mix, float threshold, float ratio, double attackSeconds, double releaseSeconds)
{
    const float attack = Coefficient(attackSeconds);
    const float release = Coefficient(releaseSeconds);
    float level = 0.0f;  // a smoothed mean square
    for (size_t i = 0; i < mix.Frames(); ++i) {
        const float power = 0.5f * (mix.left[i] * mix.left[i] + mix.right[i] * mix.right[i]);
        // Runs before the threshold test, so the level keeps following quiet passages too.
        level += (power > level ? attack : release) * (power - level);
        const float rms = std::sqrt(level);
        if (rms <= threshold) continue;
        // At threshold 0.18 and ratio 2.5, an rms of 0.36 gets a gain of 2 to the power -0.6,
        // about 0.66, and comes out near 0.24. Both sides share it, so the stereo image stays put.
        const float gain = std::pow(rms / threshold, 1.0f / ratio - 1.0f);
        mix.left[i] *= gain;
        mix.right[i] *= gain;
    }
}

void Limit(Stereo& mix, float ceiling, size_t lookahead)
{
    const size_t frames = mix.Frames();
    const size_t window = std::max<size_t>(lookahead, 1);
    Mono needed(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float magnitude = Magnitude(mix, i);
        // With a ceiling of 0.841, a peak of 1.12 needs a gain of about 0.75.
        needed[i] = magnitude > ceiling ? ceiling / magnitude : 1.0f;
    }
    // The least gain needed anywhere in the next `window` samples...
    Mono ahead(frames);
    // Indices whose needed gains grow from front to back, so the front is the window's minimum.
    // Each index enters and leaves at most once, which keeps the search linear however long the
    // window is.
    std::deque<size_t> minima;
    // Counts down to 0 inclusive without an unsigned wrap, and does nothing for an empty mix.
    for (size_t i = frames; i-- > 0;) {
        while (!minima.empty() && needed[minima.back()] >= needed[i]) minima.pop_back();
        minima.push_back(i);
        while (minima.front() > i + window) minima.pop_front();
        ahead[i] = needed[minima.front()];
    }
    // ...averaged over the last `window` samples: every average reaching a
    // sample includes a minimum taken over that sample, so it is never
    // above the gain that sample needs, and the gain glides instead of jumping.
    double sum = 0.0;
    float gain = 1.0f;
    const float release = Coefficient(0.08);
    for (size_t i = 0; i < frames; ++i) {
        sum += ahead[i];
        if (i >= window) sum -= ahead[i - window];
        const float smooth = static_cast<float>(sum / static_cast<double>(std::min(i + 1, window)));
        // Follows `smooth` down at once but recovers over about 80 ms; the minimum keeps the
        // recovery from overtaking what the peaks allow.
        gain = std::min(smooth, gain + release * (1.0f - gain));
        mix.left[i] *= gain;
        mix.right[i] *= gain;
    }
}

float Peak(std::span<const float> samples)
{
    float peak = 0.0f;
    for (float sample : samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

void Scale(std::span<float> samples, float gain)
{
    for (float& sample : samples) sample *= gain;
}

void NormalizePeak(std::span<float> samples, float peak)
{
    const float current = Peak(samples);
    if (current > 0.0f) Scale(samples, peak / current);
}

void NormalizePeak(Stereo& mix, float peak)
{
    // The louder side sets one factor for both, which preserves the balance between them.
    const float current = std::max(Peak(mix.left), Peak(mix.right));
    if (current <= 0.0f) return;
    Scale(mix.left, peak / current);
    Scale(mix.right, peak / current);
}

void FadeIn(std::span<float> samples, size_t length)
{
    length = std::min(length, samples.size());
    for (size_t i = 0; i < length; ++i)
        samples[i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / length));
}

void FadeOut(std::span<float> samples, size_t length)
{
    length = std::min(length, samples.size());
    const size_t start = samples.size() - length;
    for (size_t i = 0; i < length; ++i) {
        // Counts down to exactly 0, so the last sample is silent: for a length of 4 the gains are
        // about 0.85, 0.5, 0.15 and 0.
        const double remaining = static_cast<double>(length - 1 - i) / length;
        samples[start + i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * remaining));
    }
}

}  // namespace synth
