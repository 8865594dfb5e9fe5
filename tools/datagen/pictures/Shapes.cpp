/*
 * Builds shapes as distance closures with bounding boxes and paints them with soft edges. The
 * makers and combiners go through Bounded, and combiners wrap the closures of their operands, so
 * one distance call runs down the whole tree. ForCovered walks the pixels near the box, turns
 * distance into coverage and passes it to the visitor that Fill or Rasterize supplies. A box that
 * is too small clips its shape, so bounds must change together with the distance.
 */
#include "tools/datagen/pictures/Shapes.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {
float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

Shape Bounded(std::function<float(Point)> distance, float left, float top, float right, float bottom)
{
    return Shape{std::move(distance), left, top, right, bottom};
}

// Projects p onto the line and clamps to the segment's ends: for (0, 0) to (10, 0), p = (13, 4)
// gives t = 1.3, clamped to 1, and distance 5. A segment of zero length counts as the point a.
float SegmentDistance(Point p, Point a, Point b)
{
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float lengthSq = abx * abx + aby * aby;
    const float t = lengthSq > 0.0f ? std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / lengthSq, 0.0f, 1.0f) : 0.0f;
    return Length(p.x - (a.x + abx * t), p.y - (a.y + aby * t));
}
}  // namespace

Shape Circle(Point c, float r)
{
    return Bounded([=](Point p) { return Length(p.x - c.x, p.y - c.y) - r; }, c.x - r, c.y - r, c.x + r, c.y + r);
}

Shape Ellipse(Point c, float rx, float ry)
{
    // A scaled circle; the distance is exact on the axes and close elsewhere,
    // which is all a one-pixel soft edge needs.
    const float minR = std::min(rx, ry);
    // Distance is measured on a unit circle and scaled back by the smaller radius: with rx 4 and
    // ry 2, a point 3 below the centre gives (1.5 - 1) * 2 = 1. Both radii must be non-zero
    // because they divide.
    return Bounded(
        [=](Point p) {
            const float nx = (p.x - c.x) / rx, ny = (p.y - c.y) / ry;
            return (Length(nx, ny) - 1.0f) * minR;
        },
        c.x - rx, c.y - ry, c.x + rx, c.y + ry);
}

Shape Ring(Point c, float r, float half)
{
    const float outer = r + half;
    // Folding the distance around the centre line makes both rims edges: with r 10 and half 2, a
    // point 13 from the centre gives 1, one at 8.5 gives -0.5.
    return Bounded([=](Point p) { return std::abs(Length(p.x - c.x, p.y - c.y) - r) - half; }, c.x - outer,
                   c.y - outer, c.x + outer, c.y + outer);
}

Shape Box(Point c, float hw, float hh, float radius)
{
    return Bounded(
        [=](Point p) {
            // Measured from the inner box left after taking off the corner radius, which should
            // not exceed either half size. With hw 10, hh 6 and radius 2, the offset (11, 8) gives
            // q = (3, 4), so 5 - 2 = 3. Inside, the min term supplies the negative distance to the
            // nearest side.
            const float qx = std::abs(p.x - c.x) - (hw - radius);
            const float qy = std::abs(p.y - c.y) - (hh - radius);
            return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
        },
        c.x - hw, c.y - hh, c.x + hw, c.y + hh);
}

Shape Capsule(Point a, Point b, float r)
{
    return Bounded([=](Point p) { return SegmentDistance(p, a, b) - r; }, std::min(a.x, b.x) - r,
                   std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r);
}

Shape Polygon(std::vector<Point> corners)
{
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const Point& c : corners) {
        left = std::min(left, c.x);
        top = std::min(top, c.y);
        right = std::max(right, c.x);
        bottom = std::max(bottom, c.y);
    }
    return Bounded(
        [corners = std::move(corners)](Point p) {
            float nearest = 1e9f;
            bool inside = false;
            const size_t n = corners.size();
            // j trails i by one and starts at the last corner, which closes the outline. With no
            // corners the loop is skipped and the distance stays huge, so nothing is covered.
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const Point a = corners[i], b = corners[j];
                nearest = std::min(nearest, SegmentDistance(p, a, b));
                // Even-odd test: each edge crossed to the right of p flips inside. The first
                // condition also rules out horizontal edges, so the division never sees a zero
                // height.
                if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                    inside = !inside;
            }
            return inside ? -nearest : nearest;
        },
        left, top, right, bottom);
}

Shape Union(Shape a, Shape b)
{
    const float left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const float right = std::max(a.right, b.right), bottom = std::max(a.bottom, b.bottom);
    return Bounded([a = std::move(a.distance), b = std::move(b.distance)](Point p) { return std::min(a(p), b(p)); },
                   left, top, right, bottom);
}

// Negating the hole's distance swaps its inside and outside: 3 deep in the shape but 1 deep in the
// hole gives max(-3, 1) = 1, outside. Cutting adds no area, so the bounds of from still hold.
Shape Cut(Shape from, Shape hole)
{
    const float left = from.left, top = from.top, right = from.right, bottom = from.bottom;
    return Bounded([a = std::move(from.distance), b = std::move(hole.distance)](Point p) {
        return std::max(a(p), -b(p));
    },
                   left, top, right, bottom);
}

Shape Intersect(Shape a, Shape b)
{
    const float left = std::max(a.left, b.left), top = std::max(a.top, b.top);
    const float right = std::min(a.right, b.right), bottom = std::min(a.bottom, b.bottom);
    return Bounded([a = std::move(a.distance), b = std::move(b.distance)](Point p) { return std::max(a(p), b(p)); },
                   left, top, right, bottom);
}

// Subtracting moves the edge: a point 2 outside, grown by 3, becomes 1 inside. The bounds move
// equally, or the new rim would be clipped.
Shape Grow(Shape shape, float amount)
{
    const float left = shape.left - amount, top = shape.top - amount;
    const float right = shape.right + amount, bottom = shape.bottom + amount;
    return Bounded([d = std::move(shape.distance), amount](Point p) { return d(p) - amount; }, left, top, right,
                   bottom);
}

// A linear ramp one pixel wide, centred on the edge: -0.5 gives 1, 0 gives 0.5, 0.25 gives 0.25,
// and 0.5 gives 0.
float Coverage(float distance)
{
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

namespace {
template <class Visit>
void ForCovered(int width, int height, const Shape& shape, Visit visit)
{
    // Soft edges reach half a pixel past the bounds, so the range is rounded outwards with a pixel
    // to spare, then clamped to the picture because visitors index without checking. x1 and y1 are
    // inclusive.
    const int x0 = std::max(0, int(std::floor(shape.left)) - 1);
    const int y0 = std::max(0, int(std::floor(shape.top)) - 1);
    const int x1 = std::min(width - 1, int(std::ceil(shape.right)) + 1);
    const int y1 = std::min(height - 1, int(std::ceil(shape.bottom)) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Point centre{float(x) + 0.5f, float(y) + 0.5f};
            const float coverage = Coverage(shape.distance(centre));
            if (coverage > 0.0f) visit(x, y, centre, coverage);
        }
    }
}
}  // namespace

void Fill(Canvas& canvas, const Shape& shape, Rgba color)
{
    ForCovered(canvas.Width(), canvas.Height(), shape,
               [&](int x, int y, Point, float coverage) { canvas.Blend(x, y, color, coverage); });
}

// The painter runs only for pixels with some coverage, and its colour is blended by that coverage.
void Fill(Canvas& canvas, const Shape& shape, const Painter& paint)
{
    ForCovered(canvas.Width(), canvas.Height(), shape,
               [&](int x, int y, Point centre, float coverage) { canvas.Blend(x, y, paint(centre), coverage); });
}

Field Rasterize(int width, int height, const Shape& shape)
{
    Field field(width, height);
    ForCovered(width, height, shape, [&](int x, int y, Point, float coverage) { field.At(x, y) = coverage; });
    return field;
}

void PaintAll(Canvas& canvas, const Painter& paint)
{
    // Assigns instead of blending, so the old colour and alpha are both lost.
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) canvas.At(x, y) = paint({float(x) + 0.5f, float(y) + 0.5f});
}

}  // namespace pictures
