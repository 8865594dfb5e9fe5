#pragma once
// MP3 encoding over libmp3lame.
#include <cstdint>
#include <span>
#include <vector>

namespace synth {

// MPEG-1 Layer III at a constant `kbps`, joint stereo, 44.1 kHz, from two
// channels of equal length in -1..1. The first frame carries the encoder's
// delay and padding, so that decoders return exactly the samples given. No
// tags: the bytes depend only on the samples.
std::vector<uint8_t> EncodeMp3(std::span<const float> left, std::span<const float> right, int kbps);

}  // namespace synth
