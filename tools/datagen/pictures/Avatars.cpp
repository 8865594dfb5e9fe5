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

// Selects the case in PaintHeadwear; a value without a case there draws nothing.
enum class Headwear { Glasses, Beret, Headphones };

// The table in AddAvatars fills these by position, and the four colours share one type, so
// reordering them would swap colours without a compile error.
struct Portrait {
    const char* path;
    int width, height;
    Rgba skin, hair, shirt, accent;
    Headwear headwear;
};

// Everything is laid out on a 100-unit square centred in the picture.
struct Layout {
    float scale, offsetX, offsetY;
    // Maps layout units to pixels, with y growing downward; sizes go through Length, which scales
    // but does not shift.
    Point At(float x, float y) const { return {offsetX + x * scale, offsetY + y * scale}; }
    float Length(float units) const { return units * scale; }
};

void PaintHead(Canvas& canvas, const Layout& l, const Portrait& portrait)
{
    const Point head = l.At(50, 50);
    // Ears come first so that the head circle hides their inner halves.
    for (const float sign : {-1.0f, 1.0f}) Fill(canvas, Circle(l.At(50 + sign * 24.0f, 54), l.Length(5.5f)), Mix(portrait.skin, Hex(0x000000), 0.1f));
    Fill(canvas, Circle(head, l.Length(25)), portrait.skin);
    // Hair: a cap over the crown with a wavy fringe.
    Shape hair = Intersect(Circle(head, l.Length(26)), Box(l.At(50, 30), l.Length(30), l.Length(10)));
    // Centres at x = 34, 42, 50, 58 and 66 with radius 5 overlap by 2 units, and reach down to y =
    // 44, below the cap's straight edge at 40.
    for (int lock = 0; lock < 5; ++lock) hair = Union(std::move(hair), Circle(l.At(34.0f + float(lock) * 8.0f, 39.0f), l.Length(5.0f)));
    Fill(canvas, Intersect(std::move(hair), Circle(head, l.Length(26))), portrait.hair);
    for (const float sign : {-1.0f, 1.0f}) {
        const Point eye = l.At(50 + sign * 9.0f, 52);
        Fill(canvas, Ellipse(eye, l.Length(3.4f), l.Length(4.2f)), Hex(0x1d1a22));
        // The highlight is shifted the same way in both eyes, not mirrored, as if lit from one
        // side.
        Fill(canvas, Circle({eye.x + l.Length(1.0f), eye.y - l.Length(1.4f)}, l.Length(1.2f)), kWhite);
        Fill(canvas, Circle(l.At(50 + sign * 15.0f, 61), l.Length(4.0f)), WithAlpha(Hex(0xe58f7c), 0.5f));
    }
    // Cutting a slightly larger circle set 4 units higher leaves a crescent, 69 - 65.5 = 3.5 units
    // thick in the middle: a smile.
    Fill(canvas, Cut(Circle(l.At(50, 61), l.Length(8)), Circle(l.At(50, 57), l.Length(8.5f))), Hex(0x6e2a26));
}

void PaintHeadwear(Canvas& canvas, const Layout& l, const Portrait& portrait)
{
    switch (portrait.headwear) {
    case Headwear::Glasses:
        // Same centres as the eyes in PaintHead; move both together.
        for (const float sign : {-1.0f, 1.0f}) Fill(canvas, Ring(l.At(50 + sign * 9.0f, 52), l.Length(6.5f), l.Length(1.3f)), portrait.accent);
        Fill(canvas, Capsule(l.At(47, 51), l.At(53, 51), l.Length(1.1f)), portrait.accent);
        break;
    case Headwear::Beret:
        // Centred 5 units left of the head, so the beret sits lopsided; its lower edge at y = 39
        // overlaps the hair.
        Fill(canvas, Ellipse(l.At(45, 29), l.Length(27), l.Length(10)), portrait.accent);
        Fill(canvas, Capsule(l.At(45, 18), l.At(47, 15), l.Length(2.0f)), portrait.accent);
        break;
    case Headwear::Headphones:
        // The band arches over the head; the cups sit over the ears.
        Fill(canvas, Intersect(Ring(l.At(50, 50), l.Length(28), l.Length(3)), Box(l.At(50, 36), l.Length(40), l.Length(16))), portrait.accent);
        for (const float sign : {-1.0f, 1.0f}) {
            Fill(canvas, Box(l.At(50 + sign * 26.0f, 53), l.Length(6), l.Length(10), l.Length(4)), portrait.accent);
            Fill(canvas, Box(l.At(50 + sign * 26.0f, 53), l.Length(3), l.Length(6), l.Length(2)), kBrassLight);
        }
        break;
    }
}

// Paints back to front: disc, shirt, neck, head, headwear, ring. Later fills cover earlier ones,
// so the order matters.
Canvas Paint(const Portrait& portrait)
{
    Canvas canvas(portrait.width, portrait.height);
    const float side = float(std::min(portrait.width, portrait.height));
    // The shorter side sets the scale and the rest is split evenly: 68 by 70 gives scale 0.68 and
    // offsets 0 and 1.
    const Layout l{side / 100.0f, (float(portrait.width) - side) * 0.5f, (float(portrait.height) - side) * 0.5f};
    Fill(canvas, Circle(l.At(50, 50), l.Length(46)), [&](Point p) { return Mix(kSkyMid, kSkyTop, Smoothstep(l.At(0, 10).y, l.At(0, 90).y, p.y)); });
    // One unit smaller than the disc, this clips shirt and neck so they stay within the round
    // picture.
    const Shape inside = Circle(l.At(50, 50), l.Length(45));
    // The centre lies below the 100-unit square; only the top of the ellipse, from y = 80, shows
    // as shoulders.
    Fill(canvas, Intersect(Ellipse(l.At(50, 106), l.Length(40), l.Length(26)), inside), portrait.shirt);
    // Spans y = 70 to 86, so it overlaps the shirt below and the head, painted next, covers its
    // upper end.
    Fill(canvas, Intersect(Box(l.At(50, 78), l.Length(8), l.Length(8)), inside), Mix(portrait.skin, Hex(0x000000), 0.15f));
    PaintHead(canvas, l, portrait);
    PaintHeadwear(canvas, l, portrait);
    // Drawn last, over the rim of the disc.
    Fill(canvas, Ring(l.At(50, 50), l.Length(46.5f), l.Length(2.5f)), [&](Point p) {
        return Mix(kBrassLight, kBrass, Smoothstep(l.At(0, 4).y, l.At(0, 96).y, p.y));
    });
    return canvas;
}
}  // namespace

void AddAvatars(PictureList& pictures)
{
    const Portrait portraits[] = {
        {"textures/menu/avatar1.jpg", 66, 66, Hex(0xe9b48c), Hex(0x3a2a22), kPlayerOne, Hex(0x2a2d33), Headwear::Glasses},
        {"textures/menu/avatar2.jpg", 68, 70, Hex(0xc98f6c), Hex(0x1e1612), Hex(0xe0a040), Hex(0x7a4fd0), Headwear::Beret},
        {"textures/menu/avatar3.jpg", 75, 74, Hex(0xf0c8a0), Hex(0xb85a2a), kPlayerTwo, Hex(0x2a2d33), Headwear::Headphones},
    };
    // Each canvas is painted here at its final size and queued with its path and format.
    for (const Portrait& portrait : portraits) pictures.push_back({portrait.path, FileFormat::Jpeg, Paint(portrait)});
}

}  // namespace pictures
