#pragma once
// The game's application icon for desktop menus: one design (a lit bomb on
// a dusk tile with the arena's iron rim), painted afresh at each size rather
// than scaled, so the small ones stay sharp. Written as PNG files in the
// freedesktop icon theme layout: <root>/hicolor/<size>x<size>/apps/fusewick.png.
#include "tools/datagen/pictures/Canvas.h"

#include <filesystem>
#include <span>

namespace pictures {

// The sizes desktops look for in the hicolor theme.
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

Canvas PaintAppIcon(int size);
bool WriteAppIcons(const std::filesystem::path& root);

}  // namespace pictures
