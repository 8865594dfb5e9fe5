#pragma once
// Test sounds made of pure tones, and a listener to what the audio output
// mixes, through its post-mix hook.
#include "shell/platform/audio.h"
#include "tools/datagen/sounds/Mixing.h"
#include "tools/datagen/sounds/Mp3.h"
#include "tools/datagen/sounds/Oscillators.h"
#include "tools/datagen/sounds/Wav.h"
#include "tools/tests/SoundDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace soundtest {

inline constexpr int kMixRate = 44100;  // samples a second per channel

// Tones one after another, each (hz, seconds), at amplitude 0.5.
inline synth::Mono Tones(std::initializer_list<std::pair<double, double>> parts)
{
    synth::Mono samples;
    synth::Oscillator oscillator;
    for (const auto& [hz, seconds] : parts)
        for (size_t i = 0; i < synth::Samples(seconds); ++i) samples.push_back(0.5f * oscillator.Sine(hz));
    synth::FadeOut(samples, 441);
    return samples;
}

inline void WriteWav(const std::filesystem::path& path, const synth::Mono& samples)
{
    ASSERT_TRUE(synth::WriteFileBytes(path, synth::EncodeWav(samples, 1, kMixRate)));
}

inline void WriteMp3(const std::filesystem::path& path, const synth::Mono& samples)
{
    ASSERT_TRUE(synth::WriteFileBytes(path, synth::EncodeMp3(samples, samples, 160)));
}

// Everything the output mixes, left channel, from the moment it is installed.
class MixCapture {
public:
    MixCapture() { platform::SetAudioPostMix(&MixCapture::Hook, this); }
    ~MixCapture() { platform::SetAudioPostMix(nullptr, nullptr); }

    size_t Size()
    {
        std::lock_guard lock(m_mutex);
        return m_left.size();
    }
    std::vector<float> Samples(size_t first, size_t count)
    {
        std::lock_guard lock(m_mutex);
        first = std::min(first, m_left.size());
        count = std::min(count, m_left.size() - first);
        return {m_left.begin() + first, m_left.begin() + first + count};
    }
    // Waits (up to 5 s of the dummy driver's real time) until `count`
    // samples from `first` on have been mixed, and returns them.
    std::vector<float> Await(size_t first, size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Size() < first + count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Samples(first, count);
    }
    // The first block of `window` samples, from `first` on, for which `test`
    // holds; the number of samples mixed when it was found, or 0 if none
    // came within 5 s.
    size_t AwaitWindow(size_t first, size_t window, const std::function<bool(std::span<const float>)>& test)
    {
        for (size_t at = first; at < first + 5 * kMixRate; at += window / 2) {
            const std::vector<float> block = Await(at, window);
            if (block.size() < window) return 0;
            if (test(block)) return at + window;
        }
        return 0;
    }

private:
    static void Hook(void* user, std::span<const int16_t> samples)
    {
        auto* self = static_cast<MixCapture*>(user);
        std::lock_guard lock(self->m_mutex);
        for (size_t i = 0; i < samples.size(); i += 2) self->m_left.push_back(samples[i] / 32768.0f);
    }

    std::mutex m_mutex;
    std::vector<float> m_left;
};

inline constexpr size_t kWindow = 2048;  // 46 ms

inline auto Hears(double hz)
{
    return [hz](std::span<const float> block) { return ToneAmplitude(block, hz) > 0.2f; };
}

}  // namespace soundtest
