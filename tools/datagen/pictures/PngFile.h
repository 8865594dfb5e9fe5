#pragma once
// 8-bit RGBA PNG files (libpng), with no time stamp or other chunk that
// would change from one run to the next.
#include "tools/datagen/pictures/Canvas.h"

#include <cstdint>
#include <vector>

namespace pictures {

std::vector<uint8_t> EncodePng(const Canvas& canvas);  // empty on failure

}  // namespace pictures
