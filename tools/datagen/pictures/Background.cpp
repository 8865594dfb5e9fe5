// The sky behind the arena, 800 x 600, drawn first in every game frame and
// seen wherever the view passes the roof's edge: deep indigo overhead
// through dusky violet to a thin warm band at the horizon, high in the
// picture, since every camera looks down; the first stars, a few distant
// fireworks, a far city skyline against the afterglow, and below it the city
// far down in the evening haze, its streets and windows lit. Its key is pure
// red, which the picture never comes near.
#include "tools/datagen/pictures/Filters.h"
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
constexpr float kHorizonRow = 160.0f;

Rgba SkyAt(float x, float y)
{
    const float t = std::min(1.0f, y / kHorizonRow);
    Rgba sky = Mix(kSkyTop, kSkyMid, Smoothstep(0.05f, 0.8f, t));
    sky = Mix(sky, Hex(0x8a5a7e), Smoothstep(0.7f, 0.93f, t) * 0.7f);
    sky = Mix(sky, kHorizon, Smoothstep(0.86f, 1.0f, t) * 0.9f);
    // Long thin clouds lit from below by the last light.
    const float cloud = Fractal(x * 0.3f, y * 1.8f, 110.0f, 0, 5, 700);
    const float band = Smoothstep(0.3f, 0.75f, t) * Smoothstep(1.0f, 0.85f, t);
    sky = Mix(sky, Mix(Hex(0x6d5a9a), Hex(0xc07a6a), Smoothstep(0.55f, 0.9f, t)), Smoothstep(0.55f, 0.72f, cloud) * band * 0.45f);
    return sky;
}

void PaintStars(Canvas& canvas)
{
    Random random(701);
    const float lowest = kHorizonRow * 0.72f;
    for (int i = 0; i < 110; ++i) {
        const float x = random.Range(0.0f, float(kWidth)), y = random.Range(0.0f, lowest);
        const float fade = 1.0f - y / lowest;  // fewer and fainter towards the afterglow
        const float bright = random.Unit() * random.Unit() * fade;
        const Rgba colour = Mix(Hex(0xcfd8ff), Hex(0xfff0d0), random.Unit());
        Fill(canvas, Circle({x, y}, 0.45f + 0.9f * bright), WithAlpha(colour, 0.25f + 0.75f * bright));
        if (bright > 0.6f) {
            const float reach = 6.0f * bright;
            Fill(canvas, Capsule({x - reach, y}, {x + reach, y}, 0.35f), WithAlpha(colour, 0.45f));
            Fill(canvas, Capsule({x, y - reach}, {x, y + reach}, 0.35f), WithAlpha(colour, 0.45f));
        }
    }
}

// A distant firework: a sphere of sparks falling a little under their own
// weight, with a soft glow round it. Painted on its own patch, blurred for
// the glow, and added to the sky.
void PaintFirework(Canvas& canvas, Point centre, float radius, Rgba colour, uint32_t seed)
{
    const int half = int(radius * 1.5f);
    const int size = 2 * half;
    Canvas patch(size, size, {0.0f, 0.0f, 0.0f, 1.0f});
    Random random(seed);
    const Point middle{float(half), float(half)};
    for (int ray = 0; ray < 36; ++ray) {
        const float angle = 2.0f * kPi * float(ray) / 36.0f + random.Range(-0.06f, 0.06f);
        const float length = radius * random.Range(0.75f, 1.0f);
        for (int dot = 2; dot <= 10; ++dot) {
            const float t = float(dot) / 10.0f;
            const Point p{middle.x + std::cos(angle) * length * t, middle.y + std::sin(angle) * length * t + t * t * radius * 0.22f};
            Fill(patch, Circle(p, 0.5f + 0.5f * t), WithAlpha(kWhite, 0.25f + 0.6f * t * t));
        }
    }
    Field sparks(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) sparks.At(x, y) = patch.At(x, y).r;
    const Field glow = Blur(sparks, radius * 0.35f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int tx = x + int(centre.x) - half, ty = y + int(centre.y) - half;
            canvas.Add(tx, ty, Mix(colour, kFireCore, sparks.At(x, y) * 0.5f), sparks.At(x, y) * 0.7f + glow.At(x, y) * 1.6f);
        }
}

// Two rows of buildings against the afterglow: a hazy far row and a darker
// near one with lit windows, masts and chimneys.
void PaintSkyline(Canvas& canvas)
{
    struct Row {
        Rgba body;
        float low, high, base;
        uint32_t seed;
        bool windows;
    };
    const Row rows[] = {{Hex(0x4e3b68), 5.0f, 18.0f, kHorizonRow + 2.0f, 710, false},
                        {Hex(0x1d1731), 8.0f, 30.0f, kHorizonRow + 8.0f, 711, true}};
    for (const Row& row : rows) {
        Random random(row.seed);
        float x = -random.Range(0.0f, 20.0f);
        while (x < kWidth) {
            const float width = random.Range(12.0f, 38.0f);
            const float height = random.Range(row.low, row.high) * (random.Unit() < 0.12f ? 1.7f : 1.0f);
            const float top = row.base - height;
            Fill(canvas, Box({x + width * 0.5f, top + (row.base - top) * 0.5f}, width * 0.5f, (row.base - top) * 0.5f), row.body);
            if (random.Unit() < 0.25f) Fill(canvas, Box({x + width * random.Range(0.2f, 0.8f), top - 6.0f}, 1.2f, 6.0f), row.body);
            if (row.windows)
                for (float wy = top + 5.0f; wy < row.base - 4.0f; wy += 7.0f)
                    for (float wx = x + 4.0f; wx < x + width - 4.0f; wx += 6.0f)
                        if (random.Unit() < 0.16f)
                            Fill(canvas, Box({wx + 1.0f, wy + 1.5f}, 1.2f, 1.7f), Mix(Hex(0xffd38a), Hex(0xffa94d), random.Unit()));
            x += width + random.Range(0.0f, 5.0f);
        }
    }
}

// A brass plaque across the top, behind the camera hint that the status
// display writes in black 13-pixel glyphs from (168, 10), under the
// translucent plate the display lays there: pale brushed brass with a darker
// rim and a rivet at each end, the same size as the plate, so that where the
// sky shows behind the plate it stays as light.
void PaintHintPlaque(Canvas& canvas)
{
    const Point centre{404.0f, 17.0f};
    constexpr float kHalfWidth = 244.0f, kHalfHeight = 11.0f;
    Fill(canvas, Box(centre, kHalfWidth + 2.0f, kHalfHeight + 1.5f, 4.0f), Hex(0x5a4020));
    Fill(canvas, Box(centre, kHalfWidth, kHalfHeight, 3.0f), [&](Point p) {
        const float brushed = Fractal(p.x * 0.2f, p.y * 3.0f, 40.0f, 0, 3, 730);
        const float fromTop = (p.y - (centre.y - kHalfHeight)) / (2.0f * kHalfHeight);
        return Mix(kBrassLight, kBrass, 0.15f + 0.25f * fromTop + 0.15f * brushed);
    });
    for (const float x : {centre.x - kHalfWidth + 6.0f, centre.x + kHalfWidth - 6.0f}) {
        Fill(canvas, Circle({x, centre.y}, 2.5f), Hex(0x6b4a22));
        Fill(canvas, Circle({x - 0.5f, centre.y - 0.5f}, 1.3f), kBrassLight);
    }
}

// The city far below the roof, seen through the evening haze: dark violet
// streets growing darker away from the horizon, blocks of lit windows, and
// lines of street lamps that run in long curves.
void PaintCityBelow(Canvas& canvas, float top)
{
    Fill(canvas, Box({kWidth * 0.5f, (top + kHeight) * 0.5f}, kWidth * 0.5f, (kHeight - top) * 0.5f), [&](Point p) {
        const float haze = Smoothstep(top + 60.0f, top, p.y);
        const float blocks = Fractal(p.x * 0.8f, p.y, 48.0f, 0, 4, 740);
        Rgba ground = Mix(Hex(0x1c1630), Hex(0x0e0c18), Smoothstep(top, float(kHeight), p.y));
        ground = Mix(ground, Hex(0x2a2040), Smoothstep(0.55f, 0.75f, blocks) * 0.6f);
        return Mix(ground, Hex(0x4a3560), haze * 0.7f);
    });
    Random random(741);
    for (int i = 0; i < 700; ++i) {
        const float y = random.Range(top + 6.0f, float(kHeight));
        const float x = random.Range(0.0f, float(kWidth));
        const float size = 0.5f + 1.1f * (y - top) / (kHeight - top);
        const Rgba colour = Mix(Hex(0xffc46a), Hex(0xff9a4a), random.Unit());
        Fill(canvas, Circle({x, y}, size), WithAlpha(colour, 0.35f + 0.45f * random.Unit()));
    }
    for (int street = 0; street < 6; ++street) {
        const float y0 = top + 34.0f + 72.0f * float(street) + random.Range(-10.0f, 10.0f);
        const float bend = random.Range(-40.0f, 40.0f);
        for (float x = random.Range(0.0f, 14.0f); x < kWidth; x += 11.0f + 0.03f * (y0 - top)) {
            const float t = x / kWidth;
            const float y = y0 + bend * 4.0f * t * (1.0f - t) + random.Range(-1.5f, 1.5f);
            if (random.Unit() < 0.2f) continue;  // a dark stretch: a park, a gap between lamps
            Fill(canvas, Circle({x, y}, 0.7f + 0.004f * (y - top)), WithAlpha(Hex(0xffd98a), 0.55f));
        }
    }
}

Canvas Background()
{
    Canvas canvas(kWidth, kHeight);
    PaintAll(canvas, [](Point p) { return SkyAt(p.x, p.y); });
    PaintStars(canvas);
    PaintFirework(canvas, {150.0f, 62.0f}, 26.0f, Hex(0xffb347), 720);
    PaintFirework(canvas, {630.0f, 48.0f}, 20.0f, Hex(0x7fd7ff), 721);
    PaintFirework(canvas, {720.0f, 118.0f}, 13.0f, Hex(0xffa0d8), 722);
    PaintCityBelow(canvas, kHorizonRow + 8.0f);
    PaintSkyline(canvas);
    PaintHintPlaque(canvas);
    return canvas;
}
}  // namespace

void AddBackground(PictureList& pictures)
{
    pictures.push_back({"textures/background.jpg", FileFormat::Jpeg, Background()});
}

}  // namespace pictures
