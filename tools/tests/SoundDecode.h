#pragma once
// Decoding and measuring sound files in the tests: WAV through SDL, MP3
// through libmpg123 (with the encoder's delay and padding removed).
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace soundtest {

struct Decoded {
    int sampleRate = 0;
    int channels = 0;
    int kbps = 0;                  // MP3 only
    bool constantBitrate = false;  // MP3 only
    std::vector<int16_t> samples;  // interleaved

    size_t Frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
    double Seconds() const { return sampleRate ? static_cast<double>(Frames()) / sampleRate : 0.0; }
    // One channel's samples in -1..1, from `first` for `count` frames (to the end by default).
    std::vector<float> Channel(int channel, size_t first = 0, size_t count = SIZE_MAX) const;
};

// Empty (no channels) when the file can't be decoded.
Decoded DecodeWav(std::span<const uint8_t> bytes);
Decoded DecodeWavFile(const std::filesystem::path& path);
Decoded DecodeMp3(std::span<const uint8_t> bytes);
Decoded DecodeMp3File(const std::filesystem::path& path);

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

float PeakOf(std::span<const float> samples);
float RmsOf(std::span<const float> samples);
float MeanOf(std::span<const float> samples);
float ToDecibels(float gain);
// The amplitude of the sine at `hz` in the samples (one Goertzel filter).
float ToneAmplitude(std::span<const float> samples, double hz, int sampleRate = 44100);

}  // namespace soundtest
