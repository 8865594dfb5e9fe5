/*
 * Colour arithmetic, shaping curves and the pixel grids that painters draw on. Channels may pass 1
 * while painting, since Add and Multiply do not clamp; ToByte limits them on output. Colours are
 * stored without alpha multiplied in, and drawing outside the canvas is ignored.
 */
#include "tools/datagen/pictures/Canvas.h"

#include <algorithm>
#include <cmath>

namespace pictures {

Rgba Mix(Rgba from, Rgba to, float t)
{
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

Rgba Scale(Rgba color, float factor)
{
    return {color.r * factor, color.g * factor, color.b * factor, color.a};
}

Rgba WithAlpha(Rgba color, float alpha)
{
    color.a = alpha;
    return color;
}

// Clamping first keeps the cast in range; 0.5 gives 127.5 and rounds to 128.
uint8_t ToByte(float channel)
{
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Reversed edges give a falling ramp: edges 15 and 12 yield 0 at 15, 0.5 at 13.5 and 1 at 12. The
// edges must differ, or the division is by zero.
float Smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The early return keeps the square root's argument from going negative.
float Dome(float distance, float radius)
{
    if (distance >= radius) return 0.0f;
    const float t = distance / radius;
    return std::sqrt(1.0f - t * t);
}

// With spacing 51, a value of 50 is 1 from the next line. Expects a value of at least 0, since
// fmod keeps the sign.
float DistanceToLine(float value, float spacing)
{
    const float r = std::fmod(value, spacing);
    return std::min(r, spacing - r);
}

namespace {
int Wrap(int value, int size)
{
    // The remainder takes the dividend's sign: -1 in 256 gives -1, moved to 255.
    const int r = value % size;
    return r < 0 ? r + size : r;
}
}  // namespace

Field::Field(int width, int height, float fill)
    : m_width(width), m_height(height), m_values(size_t(width) * size_t(height), fill)
{
}

float Field::Clamped(int x, int y) const
{
    return At(std::clamp(x, 0, m_width - 1), std::clamp(y, 0, m_height - 1));
}

float Field::Wrapped(int x, int y) const
{
    return At(Wrap(x, m_width), Wrap(y, m_height));
}

Canvas::Canvas(int width, int height, Rgba fill)
    : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height), fill)
{
}

void Canvas::Blend(int x, int y, Rgba color, float coverage)
{
    if (!Contains(x, y)) return;
    const float a = std::clamp(color.a * coverage, 0.0f, 1.0f);
    if (a <= 0.0f) return;
    Rgba& dst = At(x, y);
    const float outA = a + dst.a * (1.0f - a);
    if (outA <= 0.0f) return;
    // Half-opaque paint over an opaque pixel averages the two; over an empty one keep is 0 and the
    // paint's colour stays undimmed.
    const float keep = dst.a * (1.0f - a);
    dst.r = (color.r * a + dst.r * keep) / outA;
    dst.g = (color.g * a + dst.g * keep) / outA;
    dst.b = (color.b * a + dst.b * keep) / outA;
    dst.a = outA;
}

void Canvas::Add(int x, int y, Rgba color, float amount)
{
    if (!Contains(x, y)) return;
    Rgba& dst = At(x, y);
    dst.r += color.r * amount;
    dst.g += color.g * amount;
    dst.b += color.b * amount;
}

void Canvas::Multiply(int x, int y, float factor)
{
    if (!Contains(x, y)) return;
    Rgba& dst = At(x, y);
    dst.r *= factor;
    dst.g *= factor;
    dst.b *= factor;
}

}  // namespace pictures
