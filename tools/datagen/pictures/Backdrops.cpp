// The full-screen backdrops: the evening over the foundry's roof with
// fireworks bursting and the city lit far below, and on the foundry's wall a
// black slate board in a riveted iron frame that holds the screen's pictures.
// The screens draw their titles, headings, portraits and logos with blending
// off, each on its own black ground, so the board's face is pure black
// wherever one of them lies and their grounds merge with it.
#include "tools/datagen/pictures/Noise.h"
#include "tools/datagen/pictures/Palette.h"
#include "tools/datagen/pictures/Pictures.h"
#include "tools/datagen/pictures/Shapes.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace pictures {

namespace {
using namespace palette;

// Indigo above to the warm band at the horizon, with a few thin clouds low down.
void PaintEveningSky(Canvas& canvas, float horizonY)
{
    PaintAll(canvas, [&](Point p) {
        const float t = std::clamp(p.y / horizonY, 0.0f, 1.0f);
        Rgba sky = Mix(kSkyTop, kSkyMid, Smoothstep(0.25f, 0.85f, t));
        sky = Mix(sky, Hex(0x8a5a7e), Smoothstep(0.75f, 0.95f, t) * 0.7f);
        sky = Mix(sky, kHorizon, Smoothstep(0.9f, 1.0f, t) * 0.85f);
        const float cloud = Fractal(p.x * 0.3f, p.y * 1.8f, 110.0f, 0, 5, 760);
        return Mix(sky, Hex(0x6d5a9a), Smoothstep(0.55f, 0.72f, cloud) * Smoothstep(0.4f, 0.8f, t) * 0.4f);
    });
}

void PaintStars(Canvas& canvas, Random& random, int count, float lowest)
{
    for (int i = 0; i < count; ++i) {
        const float x = random.Range(0.0f, float(canvas.Width())), y = random.Range(0.0f, lowest);
        const float bright = random.Unit() * random.Unit();
        Fill(canvas, Circle({x, y}, 0.5f + 0.9f * bright), WithAlpha(Hex(0xe8ecff), 0.3f + 0.7f * bright));
    }
}

struct Burst {
    Point centre;
    float radius;
    Rgba colour;
};

// Fireworks: rays of sparks from a bright heart, drooping as they fall, with a soft glow.
void PaintBursts(Canvas& canvas, Random& random, std::span<const Burst> bursts)
{
    for (const Burst& burst : bursts) {
        Fill(canvas, Circle(burst.centre, burst.radius * 1.2f), [&](Point p) {
            const float d = std::hypot(p.x - burst.centre.x, p.y - burst.centre.y) / (burst.radius * 1.2f);
            return WithAlpha(burst.colour, 0.22f * (1.0f - d) * (1.0f - d));
        });
        for (int ray = 0; ray < 40; ++ray) {
            const float angle = 2.0f * kPi * float(ray) / 40.0f + random.Range(-0.05f, 0.05f);
            const float length = burst.radius * random.Range(0.7f, 1.0f);
            for (int dot = 3; dot <= 12; ++dot) {
                const float t = float(dot) / 12.0f;
                const Point at{burst.centre.x + std::cos(angle) * length * t,
                               burst.centre.y + std::sin(angle) * length * t + t * t * burst.radius * 0.2f};
                Fill(canvas, Circle(at, 0.6f + 0.9f * t), WithAlpha(Mix(kFireCore, burst.colour, t), 0.3f + 0.6f * t));
            }
        }
    }
}

// The city against the afterglow: dark blocks with a few lit windows.
void PaintCity(Canvas& canvas, Random& random, float horizonY)
{
    for (float x = -random.Range(0.0f, 20.0f); x < float(canvas.Width());) {
        const float width = random.Range(16.0f, 44.0f);
        const float height = random.Range(14.0f, 48.0f) * (random.Unit() < 0.15f ? 1.8f : 1.0f);
        Fill(canvas, Box({x + width * 0.5f, horizonY - height * 0.5f + 4.0f}, width * 0.5f, height * 0.5f + 4.0f),
             Hex(0x1d1731));
        for (float wy = horizonY - height + 6.0f; wy < horizonY - 4.0f; wy += 8.0f)
            for (float wx = x + 5.0f; wx < x + width - 5.0f; wx += 7.0f)
                if (random.Unit() < 0.18f) Fill(canvas, Box({wx + 1.0f, wy + 1.5f}, 1.3f, 1.8f), Hex(0xffc878));
        x += width + random.Range(0.0f, 6.0f);
    }
}

// The foundry's wall from `top` down to `bottom`: dark iron plates with
// seams, under a brass strip along its top edge.
void PaintIronWall(Canvas& canvas, float top, float bottom)
{
    const float width = float(canvas.Width());
    Fill(canvas, Box({width * 0.5f, (top + bottom) * 0.5f}, width * 0.5f, (bottom - top) * 0.5f), [&](Point p) {
        const float seam = std::min(std::fmod(p.x + 1000.0f, 75.0f), std::fmod(p.y - top + 1000.0f, 60.0f));
        const Rgba plate = Mix(kIron, Hex(0x3a3e46), Fractal(p.x, p.y, 40.0f, 0, 3, 762) * 0.6f);
        return Mix(Hex(0x121318), plate, Smoothstep(0.0f, 2.5f, seam));
    });
    Fill(canvas, Box({width * 0.5f, top + 3.0f}, width * 0.5f, 3.0f), kBrass);
}

// A wall lamp: a white-hot bulb on a brass stem in its own warm glow.
void PaintLamp(Canvas& canvas, Point lamp)
{
    Fill(canvas, Circle(lamp, 46.0f), [&](Point p) {
        const float d = std::hypot(p.x - lamp.x, p.y - lamp.y) / 46.0f;
        return WithAlpha(kFireOrange, 0.45f * (1.0f - d) * (1.0f - d));
    });
    Fill(canvas, Box({lamp.x, lamp.y + 14.0f}, 3.0f, 14.0f), kBrass);
    Fill(canvas, Circle(lamp, 7.0f), kFireCore);
}

void PaintRivet(Canvas& canvas, Point at)
{
    Fill(canvas, Circle(at, 3.2f), Hex(0x1a1b20));
    Fill(canvas, Circle({at.x - 0.6f, at.y - 0.6f}, 2.2f), kBrassLight);
}

// The backdrop of the round-end and winner screens, 900 x 700, drawn
// centred on the screen (screen pixel (x, y) is picture pixel (x + 50,
// y + 50)). The titles, names and marks sit on the board, whose face is pure
// black from screen x 96 to 704 and y 338 to 506, which holds them all.
Canvas ScoreboardBackdrop()
{
    constexpr int kWidth = 900, kHeight = 700;
    constexpr float kOffsetX = 50.0f, kOffsetY = 50.0f;
    constexpr float kHorizonY = 318.0f + kOffsetY;
    Canvas canvas(kWidth, kHeight);
    PaintEveningSky(canvas, kHorizonY);
    Random random(761);
    PaintStars(canvas, random, 140, kHorizonY * 0.7f);
    const Burst bursts[] = {{{190.0f, 210.0f}, 70.0f, Hex(0xffb347)},
                            {{470.0f, 150.0f}, 95.0f, Hex(0xff7a5a)},
                            {{720.0f, 230.0f}, 60.0f, Hex(0x7fd7ff)},
                            {{330.0f, 330.0f}, 38.0f, Hex(0xffa0d8)},
                            {{620.0f, 350.0f}, 34.0f, Hex(0xfff0a0)}};
    PaintBursts(canvas, random, bursts);
    PaintCity(canvas, random, kHorizonY);
    PaintIronWall(canvas, kHorizonY, float(kHeight));
    for (const float x : {42.0f, 758.0f}) PaintLamp(canvas, {x + kOffsetX, 360.0f + kOffsetY});
    // The board: iron frame, brass rim, pure black face.
    const Point middle{400.0f + kOffsetX, 422.0f + kOffsetY};
    Fill(canvas, Box(middle, 318.0f, 98.0f, 12.0f), Hex(0x0c0c10));
    Fill(canvas, Box(middle, 316.0f, 96.0f, 11.0f), [&](Point p) {
        return Mix(Hex(0x4a4e58), kIron, Smoothstep(middle.y - 96.0f, middle.y + 96.0f, p.y));
    });
    for (const float dx : {-304.0f, 304.0f})
        for (const float dy : {-88.0f, 88.0f}) PaintRivet(canvas, {middle.x + dx, middle.y + dy});
    Fill(canvas, Box(middle, 308.0f, 88.0f, 6.0f), kBrass);
    Fill(canvas, Box(middle, 305.0f, 85.0f, 4.0f), Hex(0x000000));
    return canvas;
}

// The credits' board, in screen pixels: a wide face for the three entries
// (headings centred at x 400, portraits at x 300, lines from x 366) under a
// raised crest that holds the game's title (centred at (400, 108), 299 x 132).
struct BoardPart {
    float left, top, right, bottom;
    Shape Face() const
    {
        return Box({(left + right) * 0.5f, (top + bottom) * 0.5f}, (right - left) * 0.5f, (bottom - top) * 0.5f, 4.0f);
    }
};
constexpr BoardPart kCreditsCrest{236.0f, 32.0f, 564.0f, 190.0f};
constexpr BoardPart kCreditsFace{122.0f, 174.0f, 678.0f, 538.0f};
constexpr float kCreditsHorizonY = 250.0f;
// Below the wall a black ledge runs the width of the screen: the engine's
// small logo (bottom-left, 125 x 38 round (65, 582)) and the attribution line
// stand on it.
constexpr float kCreditsLedgeY = 556.0f;

// The backdrop of the credits, 800 x 600, drawn over the whole screen: the
// fireworks in the sky either side of the crest, the city and the wall with
// its lamps either side of the board, and the black ledge at the bottom.
Canvas CreditsBackdrop()
{
    constexpr int kWidth = 800, kHeight = 600;
    Canvas canvas(kWidth, kHeight);
    PaintEveningSky(canvas, kCreditsHorizonY);
    Random random(771);
    PaintStars(canvas, random, 90, kCreditsHorizonY * 0.8f);
    const Burst bursts[] = {{{104.0f, 92.0f}, 66.0f, Hex(0xffb347)},
                            {{702.0f, 78.0f}, 58.0f, Hex(0x7fd7ff)},
                            {{196.0f, 36.0f}, 24.0f, Hex(0xffa0d8)},
                            {{618.0f, 132.0f}, 26.0f, Hex(0xfff0a0)},
                            {{46.0f, 196.0f}, 22.0f, Hex(0xff7a5a)},
                            {{762.0f, 186.0f}, 20.0f, Hex(0xffa0d8)}};
    PaintBursts(canvas, random, bursts);
    PaintCity(canvas, random, kCreditsHorizonY);
    PaintIronWall(canvas, kCreditsHorizonY, kCreditsLedgeY);
    for (const float x : {56.0f, 744.0f})
        for (const float y : {318.0f, 468.0f}) PaintLamp(canvas, {x, y});

    // The board: a dark edge, the iron frame lit from above, a brass rim and the black face.
    const Shape face = Union(kCreditsCrest.Face(), kCreditsFace.Face());
    Fill(canvas, Grow(face, 14.0f), Hex(0x0c0c10));
    Fill(canvas, Grow(face, 12.0f), [](Point p) {
        return Mix(Hex(0x4a4e58), kIron, Smoothstep(kCreditsCrest.top - 12.0f, kCreditsFace.bottom + 12.0f, p.y));
    });
    const BoardPart* parts[] = {&kCreditsCrest, &kCreditsFace};
    for (const BoardPart* part : parts)
        for (const float x : {part->left - 7.0f, part->right + 7.0f}) {
            const float bottom = part == &kCreditsCrest ? kCreditsFace.top - 20.0f : part->bottom + 7.0f;
            for (float y = part->top - 7.0f; y <= bottom + 0.5f; y += (bottom - (part->top - 7.0f)) / 4.0f)
                PaintRivet(canvas, {x, y});
        }
    Fill(canvas, Grow(face, 3.0f), kBrass);
    Fill(canvas, face, Hex(0x000000));

    Fill(canvas, Box({kWidth * 0.5f, kCreditsLedgeY - 1.5f}, kWidth * 0.5f, 1.5f), kBrass);
    Fill(canvas, Box({kWidth * 0.5f, (kCreditsLedgeY + kHeight) * 0.5f}, kWidth * 0.5f, (kHeight - kCreditsLedgeY) * 0.5f),
         Hex(0x000000));
    return canvas;
}
}  // namespace

void AddBackdrops(PictureList& pictures)
{
    pictures.push_back({"textures/menu/black.jpg", FileFormat::Jpeg, ScoreboardBackdrop()});
    pictures.push_back({"textures/menu/creditsback.jpg", FileFormat::Jpeg, CreditsBackdrop()});
}

}  // namespace pictures
