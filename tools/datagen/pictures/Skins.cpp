// The two player skins: one layout (names::skin), painted twice with the
// player's colour on the helmet, the suit and the limbs. Everything else is
// the same, so the figures differ only where the colour tells them apart.
#include "tools/datagen/Names.h"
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
constexpr int kSize = 256;
constexpr Rgba kSkin = Hex(0xe9b48c);
constexpr Rgba kSkinShade = Hex(0xc98f6c);
constexpr Rgba kHair = Hex(0x4a2e1e);
constexpr Rgba kLeather = Hex(0x4b3426);
constexpr Rgba kEyeDark = Hex(0x1d1a22);

struct Area {
    float left, top, right, bottom;  // pixels
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    Point At(float u, float v) const { return {left + Width() * u, top + Height() * v}; }  // u, v 0-1 within the area
};

Area ToPixels(const names::UvRect& rect)
{
    return {rect.u0 * kSize, rect.v0 * kSize, rect.u1 * kSize, rect.v1 * kSize};
}

// Fills the area's pixels with paint(u, v), u and v 0-1 across the area.
void PaintArea(Canvas& canvas, const Area& area, const std::function<Rgba(float u, float v, Point p)>& paint)
{
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x) {
            const Point p{float(x) + 0.5f, float(y) + 0.5f};
            canvas.At(x, y) = paint((p.x - area.left) / area.Width(), (p.y - area.top) / area.Height(), p);
        }
}

// Cloth: the colour with a soft weave and gentle folds.
Rgba Cloth(Rgba colour, Point p, uint32_t seed)
{
    const float folds = Fractal(p.x, p.y, 32.0f, 0, 3, seed);
    const float weave = 0.5f + 0.25f * (std::sin(p.x * 2.2f) + std::sin(p.y * 2.2f));
    return Scale(colour, 0.86f + 0.22f * folds + 0.04f * weave);
}

void PaintFace(Canvas& canvas, const Area& face)
{
    PaintArea(canvas, face, [&](float u, float v, Point p) {
        const float blush = std::max(Smoothstep(0.16f, 0.0f, std::hypot(u - 0.2f, v - 0.66f)),
                                     Smoothstep(0.16f, 0.0f, std::hypot(u - 0.8f, v - 0.66f)));
        Rgba skin = Mix(kSkin, Hex(0xe58f7c), blush * 0.45f);
        // Rounded shading towards the sides of the face.
        skin = Mix(skin, kSkinShade, Smoothstep(0.3f, 0.5f, std::abs(u - 0.5f)) * 0.5f);
        return Scale(skin, 0.97f + 0.06f * Fractal(p.x, p.y, 8.0f, 0, 2, 300));
    });
    const float w = face.Width();
    for (const float side : {-1.0f, 1.0f}) {
        const Point eye = face.At(0.5f + side * 0.19f, 0.5f);
        Fill(canvas, Ellipse(eye, w * 0.1f, w * 0.125f), Hex(0xfbf8f2));
        Fill(canvas, Ellipse({eye.x + side * -w * 0.01f, eye.y + w * 0.015f}, w * 0.062f, w * 0.08f), Hex(0x3a2a20));
        Fill(canvas, Ellipse({eye.x + side * -w * 0.01f, eye.y + w * 0.02f}, w * 0.04f, w * 0.055f), kEyeDark);
        Fill(canvas, Circle({eye.x + w * 0.025f, eye.y - w * 0.02f}, w * 0.02f), kWhite);
        // Brows a little higher at their inner ends: a cheerful, open look.
        Fill(canvas, Capsule({eye.x - side * w * 0.06f, eye.y - w * 0.195f}, {eye.x + side * w * 0.07f, eye.y - w * 0.175f}, w * 0.018f), kHair);
    }
    Fill(canvas, Ellipse(face.At(0.5f, 0.64f), w * 0.05f, w * 0.035f), Mix(kSkin, kSkinShade, 0.6f));
    // A wide friendly grin round the mouth line at v ~0.76 of the area.
    const Point mouth = face.At(0.5f, 0.7f);
    const Shape grin = Intersect(Ellipse({mouth.x, mouth.y}, w * 0.16f, w * 0.11f), Box({mouth.x, mouth.y + w * 0.08f}, w * 0.2f, w * 0.08f));
    Fill(canvas, grin, Hex(0x6e2a26));
    Fill(canvas, Intersect(Ellipse({mouth.x, mouth.y + w * 0.12f}, w * 0.09f, w * 0.06f), grin), Hex(0xd9666a));
    Fill(canvas, Intersect(Box({mouth.x, mouth.y + w * 0.02f}, w * 0.13f, w * 0.02f), grin), Hex(0xf7f2ea));
}

void PaintHeadBack(Canvas& canvas, const Area& back)
{
    PaintArea(canvas, back, [&](float u, float v, Point p) {
        const float hairline = 0.55f + 0.08f * std::sin(u * kPi * 6.0f);
        const float strands = 0.5f + 0.5f * std::sin(p.x * 1.3f + Fractal(p.x, p.y, 8.0f, 0, 2, 310) * 6.0f);
        const Rgba hair = Scale(kHair, 0.8f + 0.35f * strands);
        const Rgba skin = Mix(kSkin, kSkinShade, 0.35f);
        return Mix(hair, skin, Smoothstep(hairline - 0.03f, hairline + 0.03f, v));
    });
}

void PaintHelmet(Canvas& canvas, const Area& helmet, Rgba colour)
{
    PaintArea(canvas, helmet, [&](float u, float v, Point p) {
        if (v > 0.8f) {
            // The brass rim, with rivets round it.
            const float rivet = Dome(std::hypot(DistanceToLine(p.x - helmet.left, 16.0f), (v - 0.9f) * helmet.Height()), 3.0f);
            Rgba brass = Mix(kBrass, kBrassLight, 0.25f + 0.5f * rivet);
            return Scale(brass, 0.8f + 0.25f * Smoothstep(0.8f, 0.86f, v) * Smoothstep(1.0f, 0.94f, v));
        }
        Rgba shell = Mix(colour, kWhite, Smoothstep(0.45f, 0.0f, v) * 0.18f);  // lighter towards the crown
        // A white stripe over the crown from front to back.
        shell = Mix(shell, Hex(0xf2efe8), Smoothstep(0.045f, 0.03f, std::abs(u - 0.5f)));
        shell = Scale(shell, 0.9f + 0.1f * Fractal(p.x, p.y, 16.0f, 0, 2, 320));
        return Scale(shell, 0.85f + 0.15f * Smoothstep(0.8f, 0.7f, v));
    });
}

void PaintBody(Canvas& canvas, const Area& body, Rgba colour)
{
    PaintArea(canvas, body, [&](float u, float v, Point p) {
        Rgba suit = Cloth(colour, p, 330);
        if (v < 0.08f) suit = Scale(suit, 0.7f);                                      // collar
        suit = Mix(suit, Scale(colour, 0.6f), Smoothstep(0.012f, 0.004f, std::abs(u - 0.5f)) * (v < 0.55f ? 1.0f : 0.0f));  // seam
        const float beltV = (0.8f - 0.5f) / 0.5f;  // v ~0.8 of the whole skin
        if (std::abs(v - beltV) < 0.05f) {
            suit = Mix(kLeather, Hex(0x6b4a33), Fractal(p.x, p.y, 6.0f, 0, 2, 331));
            suit = Scale(suit, 0.8f + 0.3f * Smoothstep(0.05f, 0.03f, std::abs(v - beltV)));
        }
        return suit;
    });
    const float w = body.Width();
    const float beltY = body.top + body.Height() * 0.6f;
    Fill(canvas, Box({body.At(0.5f, 0.0f).x, beltY}, w * 0.09f, w * 0.075f, 3.0f), kBrass);
    Fill(canvas, Box({body.At(0.5f, 0.0f).x, beltY}, w * 0.05f, w * 0.035f, 2.0f), Scale(kBrass, 0.6f));
    // The foundry badge on the chest: a brass disc with a white spark.
    const Point badge = body.At(0.5f, 0.32f);
    Fill(canvas, Circle(badge, w * 0.14f), Scale(kBrass, 0.75f));
    Fill(canvas, Circle(badge, w * 0.12f), kBrassLight);
    Fill(canvas, Circle(badge, w * 0.1f), Hex(0xfdf3da));
    for (int ray = 0; ray < 4; ++ray) {
        const float a = float(ray) * kPi / 4.0f;
        const float r = w * 0.085f;
        Fill(canvas, Capsule({badge.x - std::cos(a) * r, badge.y - std::sin(a) * r}, {badge.x + std::cos(a) * r, badge.y + std::sin(a) * r}, ray % 2 ? 1.4f : 2.4f), kFireOrange);
    }
}

void PaintLimbs(Canvas& canvas, const Area& limbs, Rgba colour)
{
    PaintArea(canvas, limbs, [&](float, float v, Point p) {
        Rgba sleeve = Cloth(Scale(colour, 0.85f), p, 340);
        // Cuffs at both ends of each limb strip.
        if (DistanceToLine(v * 2.0f, 1.0f) < 0.05f) sleeve = Mix(sleeve, Hex(0xf2efe8), 0.85f);
        return sleeve;
    });
}

void PaintHandsBoots(Canvas& canvas, const Area& area)
{
    PaintArea(canvas, area, [&](float, float v, Point p) {
        const float scuff = Fractal(p.x, p.y, 10.0f, 0, 3, 350);
        if (v < 0.5f) return Scale(Mix(Hex(0x8a5a36), Hex(0x6b4326), scuff), 0.9f + 0.1f * std::sin(p.y * 0.9f));  // gloves
        Rgba boot = Mix(Hex(0x3a2a22), kLeather, scuff);
        if (v > 0.9f) boot = Hex(0x1e1b1b);                                        // soles
        if (std::abs(v - 0.62f) < 0.015f) boot = Mix(boot, kBrass, 0.8f);           // buckle strap line
        return boot;
    });
}

Canvas Skin(Rgba colour)
{
    Canvas canvas(kSize, kSize);
    PaintFace(canvas, ToPixels(names::skin::kFace));
    PaintHeadBack(canvas, ToPixels(names::skin::kHeadBack));
    PaintHelmet(canvas, ToPixels(names::skin::kHelmet), colour);
    PaintBody(canvas, ToPixels(names::skin::kBody), colour);
    PaintLimbs(canvas, ToPixels(names::skin::kLimbs), colour);
    PaintHandsBoots(canvas, ToPixels(names::skin::kHandsBoots));
    return canvas;
}
}  // namespace

void AddSkins(PictureList& pictures)
{
    pictures.push_back({"textures/player1.jpg", FileFormat::Jpeg, Skin(kPlayerOne)});
    pictures.push_back({"textures/player2.jpg", FileFormat::Jpeg, Skin(kPlayerTwo)});
}

}  // namespace pictures
