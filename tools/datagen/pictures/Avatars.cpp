// The credits portraits: three cheerful foundry hands in the figures' own
// style (big round head, simple features), each on a dusk disc in a brass
// ring. Stylised people of our own, not likenesses.
#include "tools/datagen/pictures/Palette.h"
#include "tools/datagen/pictures/Pictures.h"
#include "tools/datagen/pictures/Shapes.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {
using namespace palette;

enum class Headwear { Glasses, Beret, Headphones };

struct Portrait {
    int width, height;
    Rgba skin, hair, shirt, accent;
    Headwear headwear;
};

// Everything is laid out on a 100-unit square and scaled to the picture.
struct Layout {
    float scale, offsetX, offsetY;
    Point At(float x, float y) const { return {offsetX + x * scale, offsetY + y * scale}; }
    float Length(float units) const { return units * scale; }
};

Canvas Paint(const Portrait& portrait)
{
    Canvas canvas(portrait.width, portrait.height);
    const float side = float(std::min(portrait.width, portrait.height));
    const Layout l{side / 100.0f, (float(portrait.width) - side) * 0.5f, (float(portrait.height) - side) * 0.5f};
    const Shape disc = Circle(l.At(50, 50), l.Length(46));
    Fill(canvas, disc, [&](Point p) { return Mix(kSkyMid, kSkyTop, Smoothstep(l.At(0, 10).y, l.At(0, 90).y, p.y)); });
    // Everything of the figure is clipped to the disc.
    auto inDisc = [&](Shape s) { return Intersect(std::move(s), Circle(l.At(50, 50), l.Length(45))); };
    Fill(canvas, inDisc(Ellipse(l.At(50, 104), l.Length(40), l.Length(26))), portrait.shirt);
    Fill(canvas, inDisc(Box(l.At(50, 76), l.Length(8), l.Length(8))), Mix(portrait.skin, Hex(0x000000), 0.15f));
    const Point head = l.At(50, 48);
    if (portrait.headwear == Headwear::Headphones) {
        // The headband arches over the top of the head.
        Fill(canvas, Intersect(Ring(head, l.Length(28), l.Length(3)), Box(l.At(50, 34), l.Length(40), l.Length(16))), portrait.accent);
    }
    Fill(canvas, Circle(head, l.Length(25)), portrait.skin);
    // Hair on top of the head.
    Fill(canvas, Intersect(Circle(head, l.Length(26)), Box(l.At(50, 30), l.Length(30), l.Length(9))), portrait.hair);
    for (const float side2 : {-1.0f, 1.0f}) {
        const Point eye = l.At(50 + side2 * 9.0f, 49);
        Fill(canvas, Ellipse(eye, l.Length(3.4f), l.Length(4.2f)), Hex(0x1d1a22));
        Fill(canvas, Circle({eye.x + l.Length(1.0f), eye.y - l.Length(1.4f)}, l.Length(1.2f)), kWhite);
        Fill(canvas, Circle(l.At(50 + side2 * 15.0f, 58), l.Length(4.0f)), WithAlpha(Hex(0xe58f7c), 0.5f));
    }
    const Shape smile = Cut(Circle(l.At(50, 58), l.Length(8)), Circle(l.At(50, 54), l.Length(8.5f)));
    Fill(canvas, smile, Hex(0x6e2a26));
    switch (portrait.headwear) {
    case Headwear::Glasses:
        for (const float side2 : {-1.0f, 1.0f}) Fill(canvas, Ring(l.At(50 + side2 * 9.0f, 49), l.Length(6.5f), l.Length(1.3f)), portrait.accent);
        Fill(canvas, Capsule(l.At(47, 48), l.At(53, 48), l.Length(1.1f)), portrait.accent);
        break;
    case Headwear::Beret:
        Fill(canvas, Ellipse(l.At(44, 26), l.Length(26), l.Length(10)), portrait.accent);
        Fill(canvas, Capsule(l.At(44, 15), l.At(46, 12), l.Length(2.0f)), portrait.accent);
        break;
    case Headwear::Headphones:
        for (const float side2 : {-1.0f, 1.0f}) {
            Fill(canvas, Box(l.At(50 + side2 * 26.0f, 50), l.Length(6), l.Length(10), l.Length(4)), portrait.accent);
            Fill(canvas, Box(l.At(50 + side2 * 26.0f, 50), l.Length(3), l.Length(6), l.Length(2)), kBrassLight);
        }
        break;
    }
    Fill(canvas, Ring(l.At(50, 50), l.Length(46.5f), l.Length(2.5f)), [&](Point p) {
        return Mix(kBrassLight, kBrass, Smoothstep(l.At(0, 4).y, l.At(0, 96).y, p.y));
    });
    return canvas;
}
}  // namespace

void AddAvatars(PictureList& pictures)
{
    const Portrait portraits[] = {
        {66, 66, Hex(0xe9b48c), Hex(0x3a2a22), kPlayerOne, Hex(0x2a2d33), Headwear::Glasses},
        {68, 70, Hex(0xc98f6c), Hex(0x1e1612), Hex(0xe0a040), Hex(0x7a4fd0), Headwear::Beret},
        {75, 74, Hex(0xf0c8a0), Hex(0xb85a2a), kPlayerTwo, Hex(0x2a2d33), Headwear::Headphones},
    };
    const char* paths[] = {"textures/menu/avatar1.jpg", "textures/menu/avatar2.jpg", "textures/menu/avatar3.jpg"};
    for (int i = 0; i < 3; ++i) pictures.push_back({paths[i], FileFormat::Jpeg, Paint(portraits[i])});
}

}  // namespace pictures
