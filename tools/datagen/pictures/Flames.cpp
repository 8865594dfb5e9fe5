// The eight blast frames, added to the picture where they are drawn: fire on
// black (black is their key, and black adds nothing), from a white-hot young
// burst in the first frame to dim embers and smoke in the last. One frame
// covers one arena cell, so the fire fills most of the square and fades out
// well before its border.
#include "tools/datagen/pictures/Noise.h"
#include "tools/datagen/pictures/Palette.h"
#include "tools/datagen/pictures/Pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pictures {

namespace {
using namespace palette;
constexpr int kSize = 128;
constexpr int kFrames = 8;

// Heat 0 (nothing) to 1.3 (white) as fire colour.
Rgba FireColour(float heat)
{
    Rgba colour = Mix(Hex(0x000000), kFireRed, Smoothstep(0.02f, 0.35f, heat));
    colour = Mix(colour, kFireOrange, Smoothstep(0.3f, 0.7f, heat));
    colour = Mix(colour, Hex(0xffd35a), Smoothstep(0.65f, 0.95f, heat));
    return Mix(colour, kFireCore, Smoothstep(0.9f, 1.25f, heat));
}

Canvas Flame(int frame)
{
    const float age = float(frame) / float(kFrames - 1);  // 0 young, 1 spent
    const float reach = 0.66f + 0.16f * std::sqrt(age);  // fireball radius, fraction of the half size
    const float brightness = 1.55f - 1.2f * std::sqrt(age);
    const float breakup = Smoothstep(0.15f, 1.0f, age);  // how torn the fire is
    const uint32_t seed = 400;
    Canvas canvas(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float dx = fx / (kSize * 0.5f) - 1.0f, dy = fy / (kSize * 0.5f) - 1.0f;
            const float r = std::hypot(dx, dy);
            if (r >= 0.9f) continue;
            const float angle = std::atan2(dy, dx);
            // Billows drift a little from frame to frame, so the eight read as one fire.
            const float billow = Fractal(fx + float(frame) * 5.0f, fy - float(frame) * 8.0f, 26.0f, 0, 4, seed);
            const float tongues = ValueNoise(angle * 3.0f + 10.0f, float(frame) * 0.25f, 1.0f, 0, seed + 1);
            const float edge = reach * (0.85f + 0.25f * tongues);
            const float rr = r / edge + (billow - 0.5f) * (0.5f + 0.45f * breakup);
            float heat = std::pow(std::clamp(1.0f - rr, 0.0f, 1.0f), 0.6f + 0.9f * age) * brightness;
            // An old fire breaks into separate flames with dark gaps between.
            const float gaps = Fractal(fx - float(frame) * 3.0f, fy + float(frame) * 6.0f, 18.0f, 0, 3, seed + 2);
            heat *= 1.0f - breakup * Smoothstep(0.52f, 0.36f, gaps) * 0.95f;
            // The young burst throws a few bright streaks.
            const float streak = std::pow(ValueNoise(angle * 9.0f + 40.0f, 0.5f, 1.0f, 0, seed + 3), 6.0f);
            heat += streak * Smoothstep(1.0f, 0.25f, r) * (1.0f - age) * (1.0f - age) * 0.9f;
            Rgba colour = FireColour(heat);
            // Smoke: a dim grey veil where the later fire has burnt out.
            const float smoke = breakup * Smoothstep(0.35f, 0.75f, billow) * Smoothstep(1.05f, 0.4f, rr);
            colour = Mix(colour, Scale(kSmoke, 0.45f), std::clamp(smoke * (1.0f - heat * 2.0f), 0.0f, 1.0f) * 0.6f);
            // Embers: small round glowing specks, more of them as the fire dies.
            const CellDistance speck = Cells(fx, fy, 9.0f, 0, seed + 4 + uint32_t(frame / 2));
            if ((speck.id & 15u) < 1u + uint32_t(age * 4.0f) && rr < 1.1f) {
                const float glow = Smoothstep(0.2f, 0.05f, speck.nearest) * (0.35f + 0.4f * age);
                colour = Mix(colour, kFireOrange, glow);
            }
            const float window = Smoothstep(0.9f, 0.72f, r);  // nothing reaches the border
            canvas.At(x, y) = Scale(colour, window);
        }
    }
    return canvas;
}
}  // namespace

void AddFlames(PictureList& pictures)
{
    for (int frame = 0; frame < kFrames; ++frame)
        pictures.push_back({"textures/boom_" + std::to_string(frame + 1) + ".jpg", FileFormat::Jpeg, Flame(frame)});
}

}  // namespace pictures
