#pragma once
// Uncompressed Windows bitmaps, bottom-up rows: 24-bit for lossless opaque
// pictures whose key colours must survive exactly, 32-bit with an explicit
// alpha mask (a version 5 header with bit fields) where a picture needs
// real transparency.
#include "tools/datagen/pictures/Canvas.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pictures {

std::vector<uint8_t> EncodeBmp24(const Canvas& canvas);  // alpha ignored
std::vector<uint8_t> EncodeBmp32(const Canvas& canvas);  // alpha kept
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace pictures
