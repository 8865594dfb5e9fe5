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
    const float reach = 0.62f + 0.3f * std::sqrt(age);   // fireball radius, fraction of the half size
    const float brightness = 1.35f - 1.05f * age;
    const float breakup = Smoothstep(0.1f, 0.9f, age);   // how torn the fire is
    Canvas canvas(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = (float(x) + 0.5f) / (kSize * 0.5f) - 1.0f, dy = (float(y) + 0.5f) / (kSize * 0.5f) - 1.0f;
            const float r = std::hypot(dx, dy);
            if (r >= 0.94f) continue;
            const float angle = std::atan2(dy, dx);
            // Tongues: the edge reaches further in some directions.
            const float tongues = ValueNoise(angle * 4.0f + 20.0f, float(frame) * 0.3f, 1.0f, 0, 401);
            const float turbulence = Fractal(float(x) + float(frame) * 9.0f, float(y) - float(frame) * 7.0f, 24.0f, 0, 4, 402);
            const float edge = reach * (0.78f + 0.32f * tongues);
            const float rr = r / edge + (turbulence - 0.5f) * (0.35f + 0.5f * breakup);
            float heat = std::pow(std::clamp(1.0f - rr, 0.0f, 1.0f), 0.8f + 0.6f * age) * brightness;
            // An old fire breaks into billows with dark gaps.
            heat *= 1.0f - breakup * Smoothstep(0.55f, 0.35f, turbulence) * 0.9f;
            // The young burst throws bright rays.
            const float rays = std::pow(std::abs(std::sin(angle * 7.0f + 1.3f)), 24.0f) * Smoothstep(0.9f, 0.2f, r);
            heat += rays * (1.0f - age) * (1.0f - age) * 0.7f;
            Rgba colour = FireColour(heat);
            // Smoke: a dim grey veil in the later frames where the fire has gone.
            const float smoke = breakup * Smoothstep(0.3f, 0.7f, turbulence) * Smoothstep(1.0f, 0.3f, rr) * 0.16f;
            colour = Mix(colour, kSmoke, std::clamp(smoke * (1.0f - std::min(1.0f, heat * 2.0f)) * 4.0f, 0.0f, 1.0f) * 0.55f);
            // Embers: sparse glowing specks that survive to the end.
            const float speck = HashUnit(x / 3, y / 3, 403 + uint32_t(frame / 3));
            if (speck > 0.985f && rr < 1.0f) colour = Mix(colour, kFireOrange, 0.6f * (0.4f + 0.6f * age));
            const float window = Smoothstep(0.94f, 0.78f, r);  // nothing reaches the border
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
