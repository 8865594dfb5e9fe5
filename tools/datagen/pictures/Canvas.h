#pragma once
// Float rasters for painting pictures in code: a colour canvas and a
// single-channel field (coverage, height or brightness). Row 0 is the top,
// pixel (x, y) covers [x, x + 1) x [y, y + 1), so its centre is (x + 0.5, y + 0.5).
#include <cstdint>
#include <vector>

namespace pictures {

// A colour, each channel 0-1; alpha is straight (not premultiplied).
struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// 0xRRGGBB as an opaque colour (or with the alpha given).
constexpr Rgba Hex(uint32_t rgb, float alpha = 1.0f)
{
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
            alpha};
}

Rgba Mix(Rgba from, Rgba to, float t);  // t 0 gives `from`, 1 gives `to`; alpha mixes too
Rgba Scale(Rgba color, float factor);   // red, green and blue times factor, alpha kept
Rgba WithAlpha(Rgba color, float alpha);
uint8_t ToByte(float channel);  // 0-1 to 0-255, rounded and clamped
float Smoothstep(float edge0, float edge1, float x);  // 0 below edge0, 1 above edge1, smooth between
float Dome(float distance, float radius);           // height 1 at the centre of a rivet or boss, 0 at its edge
float DistanceToLine(float value, float spacing);  // from a coordinate to the nearest multiple of spacing
inline constexpr float kPi = 3.14159265358979f;

class Field {
public:
    Field() = default;
    Field(int width, int height, float fill = 0.0f);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    float& At(int x, int y) { return m_values[Index(x, y)]; }
    float At(int x, int y) const { return m_values[Index(x, y)]; }
    float Clamped(int x, int y) const;  // edges repeat outwards
    float Wrapped(int x, int y) const;  // the field tiles

private:
    int Index(int x, int y) const { return y * m_width + x; }
    int m_width = 0;
    int m_height = 0;
    std::vector<float> m_values;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Rgba fill = {0.0f, 0.0f, 0.0f, 1.0f});
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    Rgba& At(int x, int y) { return m_pixels[Index(x, y)]; }
    const Rgba& At(int x, int y) const { return m_pixels[Index(x, y)]; }

    // Paints `color` over the pixel, its alpha scaled by `coverage` (0-1).
    void Blend(int x, int y, Rgba color, float coverage = 1.0f);
    // Adds `color` times `amount` to the pixel's red, green and blue (light, glow).
    void Add(int x, int y, Rgba color, float amount);
    // Multiplies the pixel's red, green and blue (shading, occlusion).
    void Multiply(int x, int y, float factor);

private:
    int Index(int x, int y) const { return y * m_width + x; }
    int m_width = 0;
    int m_height = 0;
    std::vector<Rgba> m_pixels;
};

}  // namespace pictures
