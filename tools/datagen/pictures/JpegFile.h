#pragma once
// Baseline JPEG through libjpeg-turbo: full-resolution colour (no chroma
// subsampling, so lettering and thin lines keep clean edges), fixed quality,
// optimised Huffman tables; the same canvas always gives the same bytes.
#include "tools/datagen/pictures/Canvas.h"

#include <filesystem>

namespace pictures {

inline constexpr int kJpegQuality = 92;

// Alpha is ignored: the picture is written as it would look on black.
bool WriteJpeg(const std::filesystem::path& path, const Canvas& canvas, int quality = kJpegQuality);

}  // namespace pictures
