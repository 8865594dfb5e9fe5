#pragma once
// RIFF WAVE files, 16-bit PCM.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace synth {

// `interleaved` holds `channels` samples per frame in -1..1; each is rounded
// to 16 bits (values beyond full scale are clamped).
std::vector<uint8_t> EncodeWav(std::span<const float> interleaved, int channels, int sampleRate);

// Writes the bytes, creating the folder; false if the file could not be written.
bool WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace synth
