// The block and bomb textures. Breakable blocks are warm banded crates and
// solid blocks dark riveted iron with a brass rim, so the two kinds part at a
// glance from any camera. None of these pictures may contain the models' key
// colour (128, 0, 128): their palette keeps far from purple.
#include "tools/datagen/Names.h"
#include "tools/datagen/pictures/Filters.h"
#include "tools/datagen/pictures/Noise.h"
#include "tools/datagen/pictures/Palette.h"
#include "tools/datagen/pictures/Pictures.h"
#include "tools/datagen/pictures/Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pictures {

namespace {
using namespace palette;
constexpr int kBlockSize = 256;

// Wood grain running along x (horizontal boards) or y, 0-1.
float Grain(float along, float across, uint32_t seed)
{
    const float warp = Fractal(along * 0.25f, across, 24.0f, 0, 3, seed);
    const float rings = 0.5f + 0.5f * std::sin(across * 0.55f + warp * 12.0f);
    const float fibre = ValueNoise(along * 0.08f, across * 2.0f, 3.0f, 0, seed + 1);
    return std::clamp(0.55f * rings * rings + 0.35f * fibre + 0.1f, 0.0f, 1.0f);
}

Rgba BoardColour(float grain, float boardShade)
{
    return Scale(Mix(kWoodDark, kWoodLight, 0.25f + 0.6f * grain), 0.85f + 0.3f * boardShade);
}

// `count` rivets on a line from `from` to `to`: domes on the relief, their
// heads in `head`.
void AddRivets(Canvas& canvas, Field& height, Point from, Point to, int count, float radius, Rgba head)
{
    for (int i = 0; i < count; ++i) {
        const float t = count > 1 ? float(i) / float(count - 1) : 0.5f;
        const Point c{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        for (int y = int(c.y - radius) - 1; y <= int(c.y + radius) + 1; ++y)
            for (int x = int(c.x - radius) - 1; x <= int(c.x + radius) + 1; ++x) {
                if (!height.Contains(x, y)) continue;
                const float dome = Dome(std::hypot(float(x) + 0.5f - c.x, float(y) + 0.5f - c.y), radius);
                if (dome <= 0.0f) continue;
                height.At(x, y) += dome * 0.9f;
                canvas.At(x, y) = Mix(canvas.At(x, y), head, std::min(1.0f, dome * 3.0f));
            }
    }
}

// A stencilled spark: an eight-pointed star round a round hole, with the
// bridges a stencil leaves to hold its middle.
Shape SparkStencil(Point centre, float radius)
{
    std::vector<Point> corners;
    for (int i = 0; i < 16; ++i) {
        const float angle = float(i) * kPi / 8.0f - kPi / 2.0f;
        const float r = i % 2 == 0 ? (i % 4 == 0 ? radius : radius * 0.78f) : radius * 0.4f;
        corners.push_back({centre.x + std::cos(angle) * r, centre.y + std::sin(angle) * r});
    }
    Shape spark = Cut(Polygon(std::move(corners)), Circle(centre, radius * 0.2f));
    for (int bridge = 0; bridge < 4; ++bridge) {
        const float angle = float(bridge) * kPi / 2.0f + kPi / 4.0f;
        const Point a{centre.x + std::cos(angle) * radius * 0.15f, centre.y + std::sin(angle) * radius * 0.15f};
        const Point b{centre.x + std::cos(angle) * radius * 0.5f, centre.y + std::sin(angle) * radius * 0.5f};
        spark = Cut(std::move(spark), Capsule(a, b, radius * 0.035f));
    }
    return spark;
}

// Paints a worn stencil: paint where the shape is, thinned by noise.
void Stencil(Canvas& canvas, const Shape& shape, Rgba paint, uint32_t seed)
{
    Fill(canvas, shape, [&](Point p) {
        const float wear = Fractal(p.x, p.y, 12.0f, 0, 3, seed);
        return WithAlpha(paint, paint.a * Smoothstep(0.22f, 0.38f, wear));
    });
}

// A crate face's boards: a frame `frame` pixels wide whose boards meet at
// mitred corners, and inside it boards `spacing` wide, upright or lying.
void PaintCrateBoards(Canvas& canvas, Field& height, float frame, float spacing, bool innerUpright, uint32_t seed)
{
    for (int y = 0; y < kBlockSize; ++y) {
        for (int x = 0; x < kBlockSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float dx = std::min(fx, kBlockSize - fx), dy = std::min(fy, kBlockSize - fy);
            const float edge = std::min(dx, dy);
            const bool inFrame = edge < frame;
            const bool upright = inFrame ? dx < dy : innerUpright;
            const float inner = innerUpright ? fx - frame : fy - frame;
            const int board = inFrame ? (upright ? (fx < 128 ? 0 : 1) : (fy < 128 ? 2 : 3)) : 4 + int(inner / spacing);
            const float along = upright ? fy : fx, across = upright ? fx : fy;
            const float grain = Grain(along, across + float(board) * 37.0f, seed + uint32_t(board));
            float seam = std::abs(edge - frame);
            seam = std::min(seam, inFrame ? std::abs(dx - dy) * 0.7f : DistanceToLine(inner, spacing));
            const float gap = Smoothstep(0.6f, 2.2f, seam);
            height.At(x, y) = gap * (inFrame ? 1.0f : 0.72f) + grain * 0.05f;
            const Rgba wood = BoardColour(grain, HashUnit(board, 0, seed + 100));
            canvas.At(x, y) = Scale(wood, (inFrame ? 1.03f : 0.89f) * (0.45f + 0.55f * gap));
        }
    }
}

// A breakable block's side: horizontal boards in a board frame, iron bands
// across top and bottom, and the foundry's spark stencilled in the middle.
Canvas CrateSide()
{
    constexpr float kFrame = 26.0f, kBandTop = 34.0f, kBandBottom = 222.0f, kBandHalf = 9.0f;
    Field height(kBlockSize, kBlockSize);
    Canvas canvas(kBlockSize, kBlockSize);
    PaintCrateBoards(canvas, height, kFrame, 51.0f, false, 200);
    Stencil(canvas, SparkStencil({128.0f, 128.0f}, 58.0f), WithAlpha(Hex(0x2a1a10), 0.8f), 202);
    // Iron bands across the top and the bottom boards, riveted at each frame board.
    for (const float band : {kBandTop, kBandBottom}) {
        const Shape strap = Box({128.0f, band}, 128.0f, kBandHalf, 0.0f);
        Fill(canvas, strap, [&](Point p) {
            const float rust = Fractal(p.x, p.y, 10.0f, 0, 3, 203);
            Rgba metal = Mix(kIron, kIronLight, 0.35f + 0.3f * rust);
            return Mix(metal, Hex(0x6b3f25), Smoothstep(0.62f, 0.8f, rust) * 0.5f);
        });
        for (int y = int(band - kBandHalf); y < int(band + kBandHalf); ++y)
            for (int x = 0; x < kBlockSize; ++x)
                height.At(x, y) = 1.3f - 0.3f * Smoothstep(kBandHalf - 2.0f, kBandHalf, std::abs(float(y) + 0.5f - band));
        AddRivets(canvas, height, {12.0f, band}, {244.0f, band}, 6, 3.6f, Hex(0x5c616b));
    }
    ApplyRelief(canvas, height, 5.0f, 0.8f);
    // Darken the very border so that neighbouring crates read apart.
    for (int y = 0; y < kBlockSize; ++y)
        for (int x = 0; x < kBlockSize; ++x) {
            const float edge = std::min({float(x), float(y), float(kBlockSize - 1 - x), float(kBlockSize - 1 - y)});
            canvas.Multiply(x, y, 0.55f + 0.45f * Smoothstep(0.0f, 5.0f, edge));
        }
    return canvas;
}

// A breakable block's lid and trim: boards inside a mitred frame, iron
// corner brackets.
Canvas CrateTop()
{
    constexpr float kFrame = 30.0f;
    Field height(kBlockSize, kBlockSize);
    Canvas canvas(kBlockSize, kBlockSize);
    PaintCrateBoards(canvas, height, kFrame, 49.0f, true, 210);
    for (int corner = 0; corner < 4; ++corner) {
        const float sx = (corner % 2) ? -1.0f : 1.0f, sy = (corner / 2) ? -1.0f : 1.0f;
        const Point origin{(corner % 2) ? float(kBlockSize) : 0.0f, (corner / 2) ? float(kBlockSize) : 0.0f};
        const Shape bracket = Polygon({origin, {origin.x + sx * 56.0f, origin.y}, {origin.x + sx * 56.0f, origin.y + sy * 12.0f},
                                       {origin.x + sx * 12.0f, origin.y + sy * 12.0f}, {origin.x + sx * 12.0f, origin.y + sy * 56.0f},
                                       {origin.x, origin.y + sy * 56.0f}});
        Fill(canvas, bracket, [&](Point p) { return Mix(kIron, kIronLight, 0.3f + 0.4f * Fractal(p.x, p.y, 8.0f, 0, 2, 212)); });
        const Field plate = Rasterize(kBlockSize, kBlockSize, bracket);
        for (int y = 0; y < kBlockSize; ++y)
            for (int x = 0; x < kBlockSize; ++x) height.At(x, y) = std::max(height.At(x, y), plate.At(x, y) * 1.15f);
        const Rgba head = Hex(0x6a707c);
        AddRivets(canvas, height, {origin.x + sx * 6.0f, origin.y + sy * 6.0f}, {origin.x + sx * 48.0f, origin.y + sy * 6.0f}, 3, 3.2f, head);
        AddRivets(canvas, height, {origin.x + sx * 6.0f, origin.y + sy * 27.0f}, {origin.x + sx * 6.0f, origin.y + sy * 48.0f}, 2, 3.2f, head);
    }
    ApplyRelief(canvas, height, 5.0f, 0.8f);
    return canvas;
}

// The solid block's rim: a brass frame `rim` pixels wide round an iron field.
void PaintBrassRim(Canvas& canvas, Field& height, float rim)
{
    for (int y = 0; y < kBlockSize; ++y) {
        for (int x = 0; x < kBlockSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float edge = std::min({fx, fy, kBlockSize - fx, kBlockSize - fy});
            if (edge >= rim) continue;
            const float profile = Smoothstep(0.0f, 4.0f, edge) * Smoothstep(rim, rim - 4.0f, edge);
            const float brush = Fractal(fx, fy, 6.0f, 0, 2, 220);
            Rgba brass = Mix(kBrass, kBrassLight, 0.2f + 0.3f * brush);
            brass = Mix(brass, kCopper, Smoothstep(0.55f, 0.8f, Fractal(fx, fy, 40.0f, 0, 3, 221)) * 0.35f);
            canvas.At(x, y) = brass;
            height.At(x, y) = 1.0f + 0.6f * profile;
        }
    }
}

// A solid block's side: a heavy iron plate with a recessed cross brace,
// rivets inside a brass rim.
Canvas IronSide()
{
    constexpr float kRim = 20.0f;
    Field height(kBlockSize, kBlockSize);
    Canvas canvas(kBlockSize, kBlockSize);
    for (int y = 0; y < kBlockSize; ++y) {
        for (int x = 0; x < kBlockSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float grain = Fractal(fx, fy, 24.0f, 0, 5, 230);
            // Raised diagonal braces across the plate.
            const float u = fx - 128.0f, v = fy - 128.0f;
            const float brace = std::min(std::abs(u - v), std::abs(u + v)) * 0.7071f;
            const float raised = Smoothstep(15.0f, 12.0f, brace);
            Rgba iron = Mix(kIron, kIronLight, 0.25f + 0.5f * (grain - 0.5f) + 0.22f * raised);
            iron = Mix(iron, Hex(0x353b52), Smoothstep(0.55f, 0.8f, Fractal(fx, fy, 64.0f, 0, 2, 231)) * 0.3f);
            canvas.At(x, y) = iron;
            height.At(x, y) = 0.3f + 0.45f * raised + 0.06f * grain;
        }
    }
    PaintBrassRim(canvas, height, kRim);
    const float inner = kRim + 9.0f, far = kBlockSize - inner;
    const Rgba head = Hex(0x6a707c);
    AddRivets(canvas, height, {inner, inner}, {far, inner}, 7, 4.2f, head);
    AddRivets(canvas, height, {inner, far}, {far, far}, 7, 4.2f, head);
    AddRivets(canvas, height, {inner, inner}, {inner, far}, 7, 4.2f, head);
    AddRivets(canvas, height, {far, inner}, {far, far}, 7, 4.2f, head);
    AddRivets(canvas, height, {128.0f, 128.0f}, {128.0f, 128.0f}, 1, 10.0f, Mix(kBrass, kBrassLight, 0.3f));  // the brace's boss
    ApplyRelief(canvas, height, 6.0f, 0.9f);
    return canvas;
}

// A solid block's top and trim: tread plate inside the brass rim.
Canvas IronTop()
{
    constexpr float kRim = 16.0f;
    Field height(kBlockSize, kBlockSize);
    Canvas canvas(kBlockSize, kBlockSize);
    for (int y = 0; y < kBlockSize; ++y) {
        for (int x = 0; x < kBlockSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            // Tread plate: short raised bars in a herringbone of 24-pixel cells.
            const int cx = int(fx / 24.0f), cy = int(fy / 24.0f);
            const float lx = std::fmod(fx, 24.0f) - 12.0f, ly = std::fmod(fy, 24.0f) - 12.0f;
            const bool flip = (cx + cy) % 2 == 0;
            const float a = flip ? (lx + ly) : (lx - ly), b = flip ? (lx - ly) : (lx + ly);
            const float bar = Smoothstep(2.8f, 1.6f, std::abs(a) * 0.7071f) * Smoothstep(9.0f, 7.0f, std::abs(b) * 0.7071f);
            const float grain = Fractal(fx, fy, 24.0f, 0, 4, 240);
            canvas.At(x, y) = Mix(kIron, kIronLight, 0.3f + 0.4f * (grain - 0.5f) + 0.35f * bar);
            height.At(x, y) = 0.3f + 0.35f * bar + 0.05f * grain;
        }
    }
    PaintBrassRim(canvas, height, kRim);
    ApplyRelief(canvas, height, 5.0f, 0.9f);
    return canvas;
}

// The bomb: a sphere by longitude (u) and latitude (v). A bright brass cap
// above names::bomb::kCapBandV, black iron below with a riveted brass band
// round the middle and two stencilled sparks in pale brass, and the fuse cord
// in names::bomb::kFuse, glowing along its last third. The brass and the
// glow make the bomb stand out against the dark slate from the far cameras.
Canvas Bomb()
{
    // The bomb's material (ambient 1, emissive 0.7) lifts a texel by about
    // 1.7 on its lit top: the brass is painted that much darker.
    constexpr float kBombGain = 0.62f;
    constexpr int kSize = 256;
    const float capEnd = names::bomb::kCapBandV * kSize;
    const float fuseTop = names::bomb::kFuse.v0 * kSize;
    Field height(kSize, kSize);
    Canvas canvas(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            // Noise on a circle round the sphere, so the seam at u = 0 = 1 does not show.
            const float grain = Fractal(fx, fy, 16.0f, 16, 4, 250);
            Rgba colour;
            float h = 0.0f;
            if (fy < capEnd) {
                const float ring = DistanceToLine(fy, capEnd / 3.0f);
                colour = Mix(kBrass, kBrassLight, 0.45f + 0.3f * grain);
                colour = Scale(colour, kBombGain * (0.7f + 0.3f * Smoothstep(0.5f, 2.5f, ring)));
                h = 0.6f + 0.3f * Smoothstep(0.5f, 2.5f, ring);
            } else if (fy < fuseTop) {
                colour = Mix(Hex(0x0b0c0e), Hex(0x1c1e22), 0.4f + 0.9f * (grain - 0.5f));
                const float band = std::abs(fy - 128.0f);
                if (band < 7.0f) colour = Scale(Mix(kBrass, kBrassLight, 0.2f + 0.3f * grain), kBombGain * 0.85f);
                h = band < 7.0f ? 0.5f : 0.2f;
                // A dark seam where the cap sits on the shell.
                colour = Scale(colour, 0.5f + 0.5f * Smoothstep(capEnd, capEnd + 5.0f, fy));
            } else {
                // Braided cord: diagonal strands, glowing at the lit end u ~ 1.
                const float strand = 0.5f + 0.5f * std::sin((fx * 0.8f + fy * 2.4f));
                colour = Mix(Hex(0x5a4128), Hex(0xb89a6a), strand);
                const float lit = Smoothstep(0.62f, 0.85f, fx / kSize);
                colour = Mix(colour, kFireOrange, lit);
                colour = Mix(colour, kFireCore, Smoothstep(0.86f, 0.97f, fx / kSize));
                h = 0.4f * strand;
            }
            canvas.At(x, y) = colour;
            height.At(x, y) = h;
        }
    }
    AddRivets(canvas, height, {8.0f, 128.0f}, {kSize - 8.0f, 128.0f}, 16, 3.2f, Hex(0x6b5a3a));
    for (const float u : {64.0f, 192.0f})
        Stencil(canvas, SparkStencil({u, 92.0f}, 26.0f), WithAlpha(kBrassLight, 0.95f), 251);
    ApplyRelief(canvas, height, 4.0f, 0.6f, Edges::Wrap);
    return canvas;
}
}  // namespace

void AddBlockTextures(PictureList& pictures)
{
    pictures.push_back({"textures/stena1a.jpg", FileFormat::Jpeg, CrateSide()});
    pictures.push_back({"textures/stena1b.jpg", FileFormat::Jpeg, CrateTop()});
    pictures.push_back({"textures/stena2a.jpg", FileFormat::Jpeg, IronSide()});
    pictures.push_back({"textures/stena2b.jpg", FileFormat::Jpeg, IronTop()});
    pictures.push_back({"textures/bomba.jpg", FileFormat::Jpeg, Bomb()});
}

}  // namespace pictures
