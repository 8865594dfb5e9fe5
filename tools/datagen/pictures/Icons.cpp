/*
 * Paints the bomb, flame and bolt from simple shapes laid out in a 64-unit square. Each function
 * builds a Frame from the centre and size, and places every shape through it, so the drawing
 * scales as a whole. Shapes go on from back to front, so their order decides what stays visible.
 * Painters receive points in canvas pixels, which is why they compare them with positions already
 * placed.
 */
#include "tools/datagen/pictures/Icons.h"

#include "tools/datagen/pictures/Palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pictures {

namespace {
using namespace palette;

// Icons are drawn on a 64-unit square; Place maps its units to pixels.
struct Frame {
    // Unit (32, 32) lands on the centre. At size 128 the scale is 2, so unit (42, 0) lands 20
    // pixels right of the centre and 64 above it.
    Point centre;
    float scale;
    Point Place(float x, float y) const { return {centre.x + (x - 32.0f) * scale, centre.y + (y - 32.0f) * scale}; }
    float Length(float units) const { return units * scale; }
};

// The grown shape goes down first and the shape itself covers its middle, leaving a rim of the
// given width outside the shape. The rim therefore adds to the icon's extent.
void Outlined(Canvas& canvas, const Shape& shape, const Painter& paint, Rgba outline, float width)
{
    Fill(canvas, Grow(shape, width), outline);
    Fill(canvas, shape, paint);
}

// The circle's lowest point rests on baseY. The polygon adds two tips, the taller one 1.05 times
// the height above baseY.
Shape Teardrop(const Frame& f, float baseX, float baseY, float height)
{
    const float s = height;
    Shape flame = Circle(f.Place(baseX, baseY - s * 0.32f), f.Length(s * 0.32f));
    return Union(std::move(flame), Polygon({f.Place(baseX - s * 0.31f, baseY - s * 0.4f), f.Place(baseX - s * 0.05f, baseY - s * 1.05f),
                                            f.Place(baseX + s * 0.12f, baseY - s * 0.72f), f.Place(baseX + s * 0.3f, baseY - s * 0.9f),
                                            f.Place(baseX + s * 0.31f, baseY - s * 0.4f)}));
}
}  // namespace

void PaintBombIcon(Canvas& canvas, Point centre, float size)
{
    const Frame f{centre, size / 64.0f};
    // The floor keeps the rim visible on small icons: at size 16 it would be 0.625 pixels and
    // becomes 0.8.
    const float outline = std::max(0.8f, f.Length(2.5f));
    const Point body = f.Place(29.0f, 38.0f);
    Outlined(canvas, Circle(body, f.Length(22.0f)), [&](Point p) {
        // The edges run backwards, so the shine is strongest 9 units up and left of the body's
        // centre and gone 14 units from there.
        const float highlight = Smoothstep(f.Length(14.0f), 0.0f, std::hypot(p.x - body.x + f.Length(9.0f), p.y - body.y + f.Length(9.0f)));
        return Mix(Hex(0x1c1d22), Hex(0x737a8a), highlight * 0.85f);
    }, Hex(0x0e0e11), outline);
    Outlined(canvas, Box(f.Place(41.0f, 17.0f), f.Length(8.0f), f.Length(5.0f), f.Length(2.0f)), [](Point) { return kBrassLight; },
             Hex(0x0e0e11), outline);
    Fill(canvas, Capsule(f.Place(44.0f, 12.0f), f.Place(51.0f, 6.0f), std::max(0.6f, f.Length(2.2f))), Hex(0x5a4128));
    const Point spark = f.Place(53.0f, 5.0f);
    // Each capsule runs through the spark both ways, so four of them make eight points; the
    // diagonal ones are shorter.
    for (int ray = 0; ray < 4; ++ray) {
        const float a = float(ray) * kPi / 4.0f, r = f.Length(ray % 2 ? 6.0f : 9.0f);
        Fill(canvas, Capsule({spark.x - std::cos(a) * r, spark.y - std::sin(a) * r}, {spark.x + std::cos(a) * r, spark.y + std::sin(a) * r},
                             std::max(0.5f, f.Length(1.6f))), kFireOrange);
    }
    Fill(canvas, Circle(spark, std::max(0.8f, f.Length(4.0f))), kFireCore);
}

void PaintFlameIcon(Canvas& canvas, Point centre, float size)
{
    const Frame f{centre, size / 64.0f};
    const float outline = std::max(0.8f, f.Length(2.5f));
    // Only y is used here, so the x passed to Place does not matter.
    const float bottom = f.Place(0.0f, 63.0f).y, top = f.Place(0.0f, 0.0f).y;
    Outlined(canvas, Teardrop(f, 32.0f, 63.0f, 62.0f), [&](Point p) {
        return Mix(kFireOrange, kFireRed, Smoothstep(0.3f, 1.0f, (bottom - p.y) / (bottom - top)));
    }, Hex(0x1a1030), outline);
    Fill(canvas, Teardrop(f, 33.0f, 60.0f, 38.0f), [&](Point p) {
        // The inner flame is measured on the outer flame's height; the factor 1.6 completes the
        // change to yellow at 62.5% of it.
        return Mix(kFireCore, Hex(0xffd35a), Smoothstep(0.0f, 1.0f, (bottom - p.y) / (bottom - top) * 1.6f));
    });
}

void PaintBoltIcon(Canvas& canvas, Point centre, float size)
{
    const Frame f{centre, size / 64.0f};
    const float outline = std::max(0.8f, f.Length(2.5f));
    std::vector<Point> corners;
    // The corners follow the outline in order, since the polygon joins each to the next;
    // reordering them would cross its edges.
    for (const Point& c : {Point{42, 0}, Point{10, 36}, Point{28, 36}, Point{18, 64}, Point{56, 24}, Point{37, 24}, Point{52, 0}})
        corners.push_back(f.Place(c.x, c.y));
    const float top = f.Place(0, 0).y, height = f.Length(64.0f);
    Outlined(canvas, Polygon(std::move(corners)), [&](Point p) {
        return Mix(Hex(0xffffff), Hex(0xffe066), Smoothstep(0.0f, 1.0f, (p.y - top) / height));
    }, Hex(0x0f3320), outline);
}

}  // namespace pictures
