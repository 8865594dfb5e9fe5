/*
 * Paints the icon from proportions of its size and writes one PNG per listed size, carrying on
 * after a failure and returning false if any write failed.
 */
#include "tools/datagen/pictures/AppIcon.h"

#include "tools/datagen/pictures/BmpFile.h"
#include "tools/datagen/pictures/Icons.h"
#include "tools/datagen/pictures/Palette.h"
#include "tools/datagen/pictures/PngFile.h"
#include "tools/datagen/pictures/Shapes.h"

#include <algorithm>
#include <string>

namespace pictures {

Canvas PaintAppIcon(int size)
{
    using namespace palette;
    const float s = float(size);
    Canvas canvas(size, size, {0.0f, 0.0f, 0.0f, 0.0f});  // transparent around the rounded tile
    const Point centre{s * 0.5f, s * 0.5f};
    // The margin is at least half a pixel: size 16 gives a half-width of 7.5, size 256 gives 128 -
    // 4 = 124.
    const float half = s * 0.5f - std::max(0.5f, s / 64.0f);
    const Shape tile = Box(centre, half, half, s * 0.18f);
    Fill(canvas, tile, kIronLight);
    Fill(canvas, Grow(tile, -std::max(1.0f, s / 24.0f)), [&](Point p) {
        // The dusk sky of the arena: deep at the top, warm at the horizon.
        const float t = std::clamp(p.y / s, 0.0f, 1.0f);
        // Both branches meet at kSkyMid when t is 0.6; at t = 0.8 the second is halfway to
        // kHorizon.
        return t < 0.6f ? Mix(kSkyTop, kSkyMid, t / 0.6f) : Mix(kSkyMid, kHorizon, (t - 0.6f) / 0.4f);
    });
    PaintBombIcon(canvas, {s * 0.5f, s * 0.53f}, s * 0.78f);
    return canvas;
}

bool WriteAppIcons(const std::filesystem::path& root)
{
    bool ok = true;
    for (const int size : kAppIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = root / "hicolor" / name / "apps";
        std::error_code error;
        // The error_code overload reports a filesystem failure without throwing, so the loop
        // reaches the remaining sizes.
        std::filesystem::create_directories(folder, error);
        ok = WriteBytes(folder / "fusewick.png", EncodePng(PaintAppIcon(size))) && ok;
    }
    return ok;
}

}  // namespace pictures
