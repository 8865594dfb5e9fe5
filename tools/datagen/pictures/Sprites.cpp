// Camera-facing sprites: the three bonus badges (32-bit, alpha 0 round the
// badge, cut out by the alpha test) and the burst's spark (24-bit on exact
// magenta, which its key turns transparent).
#include "tools/datagen/pictures/Icons.h"
#include "tools/datagen/pictures/Palette.h"
#include "tools/datagen/pictures/Pictures.h"
#include "tools/datagen/pictures/Shapes.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {
using namespace palette;
constexpr int kBadgeSize = 128;
constexpr Point kBadgeCentre = {64.0f, 64.0f};
constexpr float kBadgeRadius = 60.0f, kDiscRadius = 47.0f;

// The gold ring and the coloured disc every badge shares; the ring's colour
// also fills the transparent texels, so filtering at the edge stays golden.
Canvas BadgeBase(Rgba discInner, Rgba discOuter)
{
    Canvas canvas(kBadgeSize, kBadgeSize, WithAlpha(kBrass, 0.0f));
    Fill(canvas, Circle(kBadgeCentre, kBadgeRadius), Scale(kBrass, 0.45f));
    Fill(canvas, Circle(kBadgeCentre, kBadgeRadius - 2.5f), [](Point p) {
        // Brighter towards the top, where the sun catches the ring.
        const float t = std::clamp((p.y - (kBadgeCentre.y - kBadgeRadius)) / (2.0f * kBadgeRadius), 0.0f, 1.0f);
        return Mix(Hex(0xfff0b0), kBrass, Smoothstep(0.05f, 0.9f, t));
    });
    Fill(canvas, Ring(kBadgeCentre, kDiscRadius + 1.5f, 1.8f), Scale(kBrass, 0.5f));
    Fill(canvas, Circle(kBadgeCentre, kDiscRadius), [&](Point p) {
        const float r = std::hypot(p.x - kBadgeCentre.x, p.y - kBadgeCentre.y + 10.0f) / kDiscRadius;
        return Mix(discInner, discOuter, Smoothstep(0.0f, 1.2f, r));
    });
    return canvas;
}

// The burst's spark: a white core with orange rays, hard-edged so that no
// texel blends towards the magenta around it (the key cuts only exact
// magenta; a blended texel would stay as a pink fringe).
Canvas Spark()
{
    constexpr int kSize = 32;
    constexpr Point kCentre = {16.0f, 16.0f};
    constexpr Rgba kKey = {1.0f, 0.0f, 1.0f, 1.0f};
    Shape star = Circle(kCentre, 5.0f);
    for (int ray = 0; ray < 4; ++ray) {
        const float a = float(ray) * kPi / 4.0f;
        const float length = ray % 2 == 0 ? 14.0f : 9.0f;
        star = Union(std::move(star), Capsule({kCentre.x - std::cos(a) * length, kCentre.y - std::sin(a) * length},
                                              {kCentre.x + std::cos(a) * length, kCentre.y + std::sin(a) * length}, 1.4f));
    }
    Canvas canvas(kSize, kSize, kKey);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Point p{float(x) + 0.5f, float(y) + 0.5f};
            if (Coverage(star.distance(p)) < 0.5f) continue;
            const float r = std::hypot(p.x - kCentre.x, p.y - kCentre.y) / 14.0f;
            Rgba colour = Mix(kFireCore, Hex(0xffd35a), Smoothstep(0.1f, 0.45f, r));
            canvas.At(x, y) = Mix(colour, kFireOrange, Smoothstep(0.4f, 1.0f, r));
        }
    }
    return canvas;
}
}  // namespace

void AddSprites(PictureList& pictures)
{
    // Each kind its own disc colour round a bold icon: a bomb on gold, a flame
    // on violet, a bolt on green; none of them the players' blue or red.
    struct Badge {
        const char* path;
        Rgba discInner, discOuter;
        void (*icon)(Canvas&, Point, float);
        Point centre;
        float size;
    };
    const Badge badges[] = {
        {"textures/bonusbomb.bmp", Hex(0xfff2b8), Hex(0xf2b640), PaintBombIcon, {64.0f, 64.0f}, 70.0f},
        {"textures/bonusflame.bmp", Hex(0x6a4fc0), Hex(0x2e2168), PaintFlameIcon, {64.0f, 62.0f}, 66.0f},
        {"textures/bonusspeed.bmp", Hex(0x5fd884), Hex(0x1f7d43), PaintBoltIcon, {66.0f, 64.0f}, 70.0f},
    };
    for (const Badge& badge : badges) {
        Canvas canvas = BadgeBase(badge.discInner, badge.discOuter);
        badge.icon(canvas, badge.centre, badge.size);
        pictures.push_back({badge.path, FileFormat::Bmp32, std::move(canvas)});
    }
    pictures.push_back({"textures/particleBomb.bmp", FileFormat::Bmp24, Spark()});
}

}  // namespace pictures
