// The sky behind the arena, 800 x 600, drawn first in every game frame: deep
// indigo overhead through dusky violet to a thin warm band at the horizon,
// the first stars, a far city skyline with lit windows and a few distant
// fireworks. Its key is pure red, which the picture never comes near.
#include "tools/datagen/pictures/Noise.h"
#include "tools/datagen/pictures/Palette.h"
#include "tools/datagen/pictures/Pictures.h"
#include "tools/datagen/pictures/Shapes.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {
using namespace palette;
constexpr int kWidth = 800, kHeight = 600;
constexpr float kHorizonRow = 372.0f;  // row of the horizon line

Rgba SkyAt(float x, float y)
{
    const float t = y / kHorizonRow;
    Rgba sky = Mix(kSkyTop, kSkyMid, Smoothstep(0.0f, 0.85f, t));
    sky = Mix(sky, Hex(0x8a5a78), Smoothstep(0.72f, 0.95f, t) * 0.6f);
    sky = Mix(sky, kHorizon, Smoothstep(0.88f, 1.0f, t) * 0.85f);
    // Thin high clouds catching the last light.
    const float cloud = Fractal(x * 0.35f, y * 1.6f, 96.0f, 0, 5, 700);
    sky = Mix(sky, Hex(0x6d5a9a), Smoothstep(0.56f, 0.75f, cloud) * Smoothstep(0.2f, 0.7f, t) * 0.35f);
    return sky;
}

void PaintStars(Canvas& canvas)
{
    Random random(701);
    for (int i = 0; i < 320; ++i) {
        const float x = random.Range(0.0f, float(kWidth)), y = random.Range(0.0f, kHorizonRow * 0.8f);
        const float bright = random.Unit() * random.Unit() * (1.0f - y / (kHorizonRow * 0.8f));
        const Rgba colour = Mix(Hex(0xcfd8ff), Hex(0xfff0d0), random.Unit());
        const float r = 0.5f + 1.1f * bright;
        Fill(canvas, Circle({x, y}, r), WithAlpha(colour, 0.3f + 0.7f * bright));
        if (bright > 0.55f) {
            Fill(canvas, Capsule({x - 5.0f * bright, y}, {x + 5.0f * bright, y}, 0.4f), WithAlpha(colour, 0.5f));
            Fill(canvas, Capsule({x, y - 5.0f * bright}, {x, y + 5.0f * bright}, 0.4f), WithAlpha(colour, 0.5f));
        }
    }
}

// A distant firework: a ring of fading sparks round a faint glow.
void PaintFirework(Canvas& canvas, Point centre, float radius, Rgba colour, uint32_t seed)
{
    Random random(seed);
    for (int y = int(centre.y - radius * 1.3f); y < int(centre.y + radius * 1.3f); ++y)
        for (int x = int(centre.x - radius * 1.3f); x < int(centre.x + radius * 1.3f); ++x) {
            const float r = std::hypot(float(x) - centre.x, float(y) - centre.y) / (radius * 1.3f);
            if (r < 1.0f) canvas.Add(x, y, colour, (1.0f - r) * (1.0f - r) * 0.12f);
        }
    for (int ray = 0; ray < 28; ++ray) {
        const float angle = 2.0f * kPi * float(ray) / 28.0f + random.Range(-0.05f, 0.05f);
        const float length = radius * random.Range(0.8f, 1.0f);
        for (int dot = 3; dot < 9; ++dot) {
            const float t = float(dot) / 8.0f;
            const Point p{centre.x + std::cos(angle) * length * t, centre.y + std::sin(angle) * length * t + t * t * radius * 0.15f};
            Fill(canvas, Circle(p, 0.6f + 0.6f * t), WithAlpha(Mix(kFireCore, colour, t), 0.25f + 0.5f * t));
        }
    }
}

// Two rows of buildings: a paler far row and a darker near one with windows.
void PaintSkyline(Canvas& canvas)
{
    for (int layer = 0; layer < 2; ++layer) {
        Random random(710 + uint32_t(layer));
        const Rgba body = layer == 0 ? Hex(0x3a2d5c) : Hex(0x1c1730);
        float x = -10.0f;
        while (x < kWidth) {
            const float width = random.Range(14.0f, 46.0f);
            const float height = layer == 0 ? random.Range(10.0f, 42.0f) : random.Range(18.0f, 74.0f) * (random.Unit() < 0.15f ? 1.6f : 1.0f);
            const float top = kHorizonRow - height;
            Fill(canvas, Box({x + width * 0.5f, kHorizonRow + 40.0f - height * 0.5f - 20.0f}, width * 0.5f, height * 0.5f + 20.0f), body);
            if (layer == 1 && random.Unit() < 0.3f)  // a chimney or mast
                Fill(canvas, Box({x + width * 0.3f, top - 7.0f}, 1.5f, 7.0f), body);
            if (layer == 1) {
                for (float wy = top + 5.0f; wy < kHorizonRow - 3.0f; wy += 7.0f)
                    for (float wx = x + 4.0f; wx < x + width - 4.0f; wx += 6.0f)
                        if (random.Unit() < 0.18f)
                            Fill(canvas, Box({wx + 1.0f, wy + 1.5f}, 1.3f, 1.8f), Mix(Hex(0xffd38a), Hex(0xffa94d), random.Unit()));
            }
            x += width + random.Range(0.0f, 6.0f);
        }
    }
}

Canvas Background()
{
    Canvas canvas(kWidth, kHeight);
    PaintAll(canvas, [](Point p) {
        if (p.y < kHorizonRow) return SkyAt(p.x, p.y);
        // Below the horizon: the dusky roofs of the city fading to the foundry's dark.
        const float t = (p.y - kHorizonRow) / (kHeight - kHorizonRow);
        return Mix(Hex(0x2a2040), Hex(0x14111f), Smoothstep(0.0f, 0.6f, t));
    });
    PaintStars(canvas);
    PaintFirework(canvas, {150.0f, 150.0f}, 46.0f, Hex(0xffb347), 720);
    PaintFirework(canvas, {610.0f, 95.0f}, 38.0f, Hex(0x7fd7ff), 721);
    PaintFirework(canvas, {690.0f, 245.0f}, 26.0f, Hex(0xff9ad0), 722);
    PaintSkyline(canvas);
    return canvas;
}
}  // namespace

void AddBackground(PictureList& pictures)
{
    pictures.push_back({"textures/background.jpg", FileFormat::Jpeg, Background()});
}

}  // namespace pictures
