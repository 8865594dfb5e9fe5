/*
 * Smooths, thickens and moves fields, and turns a height field into light and shade on a canvas.
 * The functions that return a field build a new one and leave their input alone, while ApplyRelief
 * and Composite change the canvas in place. Blurring and relief look at neighbours through Read,
 * so the edge mode decides what lies beyond the border; Dilate skips such neighbours instead.
 */
#include "tools/datagen/pictures/Filters.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {
float Read(const Field& field, int x, int y, Edges edges)
{
    return edges == Edges::Wrap ? field.Wrapped(x, y) : field.Clamped(x, y);
}

// One box pass of half-width `half` along x (horizontal) or y.
Field BoxPass(const Field& field, int half, bool horizontal, Edges edges)
{
    // The result needs its own field, because the running sum still reads old values behind the
    // pixel being written.
    Field out(field.Width(), field.Height());
    const float norm = 1.0f / float(2 * half + 1);
    const int lines = horizontal ? field.Height() : field.Width();
    const int length = horizontal ? field.Width() : field.Height();
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) { return horizontal ? Read(field, i, line, edges) : Read(field, line, i, edges); };
        float sum = 0.0f;
        // The sum starts as the window round pixel 0 and then slides: with half 2, going from
        // pixel 0 to 1 adds pixel 3 and drops pixel -2. The cost per pixel therefore does not grow
        // with the radius, but reads run past both ends and need the edge mode.
        for (int i = -half; i <= half; ++i) sum += at(i);
        for (int i = 0; i < length; ++i) {
            (horizontal ? out.At(i, line) : out.At(line, i)) = sum * norm;
            sum += at(i + half + 1) - at(i - half);
        }
    }
    return out;
}
}  // namespace

Field Blur(const Field& field, float radius, Edges edges)
{
    // Radius 5 gives half 3, a box 7 pixels wide. The minimum of 1 means that even radius 0
    // softens the field a little.
    const int half = std::max(1, int(std::lround(radius * 0.6f)));
    Field out = field;
    for (int pass = 0; pass < 3; ++pass) {
        out = BoxPass(out, half, true, edges);
        out = BoxPass(out, half, false, edges);
    }
    return out;
}

Field Dilate(const Field& field, float radius)
{
    Field out(field.Width(), field.Height());
    const int reach = int(std::ceil(radius));
    for (int y = 0; y < field.Height(); ++y) {
        for (int x = 0; x < field.Width(); ++x) {
            // Starting from 0 means a negative value never survives, and an empty neighbourhood
            // gives 0.
            float best = 0.0f;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    if (!field.Contains(x + dx, y + dy)) continue;
                    // Soft disc: full weight inside the radius, fading over its last pixel.
                    const float weight = std::clamp(radius + 0.5f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
                    best = std::max(best, field.At(x + dx, y + dy) * weight);
                }
            }
            out.At(x, y) = best;
        }
    }
    return out;
}

Field Placed(const Field& field, int width, int height, int left, int top)
{
    Field out(width, height);
    for (int y = 0; y < field.Height(); ++y)
        for (int x = 0; x < field.Width(); ++x)
            if (out.Contains(x + left, y + top)) out.At(x + left, y + top) = field.At(x, y);
    return out;
}

float Relief(const Field& height, int x, int y, float depth, Edges edges, LightDirection light)
{
    // Half the difference across two pixels is the slope per pixel, and depth turns it into pixels
    // of height.
    const float dx = (Read(height, x + 1, y, edges) - Read(height, x - 1, y, edges)) * 0.5f * depth;
    const float dy = (Read(height, x, y + 1, edges) - Read(height, x, y - 1, edges)) * 0.5f * depth;
    const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
    const float lit = (-dx * light.x - dy * light.y + light.z) / length;
    // Slopes facing away from the light stop at black. Dividing by light.z makes flat ground
    // exactly 1, so light.z must be above 0.
    return std::max(0.0f, lit) / light.z;
}

void ApplyRelief(Canvas& canvas, const Field& height, float depth, float amount, Edges edges)
{
    // The amount scales the distance from 1: relief 0.6 at amount 0.5 multiplies the pixel by 0.8.
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            canvas.Multiply(x, y, 1.0f + (Relief(height, x, y, depth, edges) - 1.0f) * amount);
}

void Composite(Canvas& canvas, const Field& coverage, Rgba color, int dx, int dy)
{
    for (int y = 0; y < coverage.Height(); ++y)
        for (int x = 0; x < coverage.Width(); ++x)
            if (coverage.At(x, y) > 0.0f) canvas.Blend(x + dx, y + dy, color, coverage.At(x, y));
}

}  // namespace pictures
