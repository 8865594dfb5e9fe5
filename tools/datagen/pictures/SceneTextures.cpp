// The arena's own textures. They all tile, so every noise repeats with the
// picture and every pattern (tiles, courses, plates, planks) divides its size.
#include "tools/datagen/Names.h"
#include "tools/datagen/pictures/Filters.h"
#include "tools/datagen/pictures/Noise.h"
#include "tools/datagen/pictures/Palette.h"
#include "tools/datagen/pictures/Pictures.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {
using namespace palette;

// The scene's one light (diffuse 2 along (1.5, -1, 1.5)) with the matte
// material's emissive 0.5 multiplies a texel by about 1.4 on a top face and
// up to 1.8 on a face turned to the light. Each lit picture is painted that
// much darker, so that what the player sees keeps the palette's slate, iron
// and wood instead of washing out to white.
constexpr float kOnTops = 0.7f;    // floor, roof, crates, stands and coping: seen mostly from above
constexpr float kOnWalls = 0.58f;  // stone walls: their lit faces take the strongest light

Canvas Darkened(Canvas canvas, float factor)
{
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) canvas.Multiply(x, y, factor);
    return canvas;
}

// Slate tiles, 2 x 2 over the picture (one tile per arena cell), with grout.
Canvas Floor()
{
    constexpr int kSize = 256, kTile = 128;
    Field height(kSize, kSize);
    Canvas albedo(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const int tile = (x / kTile) + 2 * (y / kTile);
            const float wobble = (Fractal(fx, fy, 16.0f, 16, 3, 11) - 0.5f) * 1.6f;
            const float edge = std::min(DistanceToLine(fx, kTile), DistanceToLine(fy, kTile)) + wobble;
            const float plateau = Smoothstep(2.0f, 6.5f, edge);
            const float grain = Fractal(fx, fy, 32.0f, 8, 5, 20);
            // Slate splits in thin layers: faint bands across each tile at its own angle.
            const float angle = 0.4f + 1.3f * HashUnit(tile, 0, 21);
            const float along = fx * std::cos(angle) + fy * std::sin(angle);
            const float bands = 0.5f + 0.5f * std::sin(along * 0.21f + grain * 9.0f);
            height.At(x, y) = plateau * (0.85f + 0.15f * grain) - 0.04f * bands * plateau;

            const float shade = 0.32f + 0.22f * HashUnit(tile, 1, 22) + (grain - 0.5f) * 0.55f + bands * 0.06f;
            Rgba stone = Mix(kSlateDark, kSlateLight, std::clamp(shade, 0.0f, 1.0f));
            const float speck = HashUnit(x, y, 23);
            if (speck > 0.985f) stone = Mix(stone, kSlateLight, 0.5f);
            const Rgba grout = Scale(kGrout, 0.8f + 0.4f * Fractal(fx, fy, 8.0f, 32, 2, 24));
            Rgba colour = Mix(grout, stone, plateau);
            // A little ambient occlusion where the tile meets the grout.
            colour = Scale(colour, 0.82f + 0.18f * Smoothstep(0.0f, 12.0f, edge));
            albedo.At(x, y) = colour;
        }
    }
    ApplyRelief(albedo, height, 6.0f, 0.6f, Edges::Wrap);
    return albedo;
}

// Grime around mid-grey for the detail layer: 128 leaves the floor as it is,
// darker smudges and lighter scuffs vary it; the average stays at 128.
Canvas Detail()
{
    constexpr int kSize = 256;
    Field values(kSize, kSize);
    double sum = 0.0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float smudge = Fractal(fx, fy, 64.0f, 4, 4, 31);
            const float fine = Fractal(fx, fy, 8.0f, 32, 2, 32);
            const CellDistance pits = Cells(fx, fy, 21.3333f, 12, 33);
            const float scuff = Smoothstep(0.04f, 0.0f, pits.second - pits.nearest) * 0.5f;
            const float value = (smudge - 0.5f) * 0.24f + (fine - 0.5f) * 0.07f + scuff * 0.05f;
            values.At(x, y) = value;
            sum += value;
        }
    }
    const float mean = float(sum / double(kSize * kSize));
    Canvas canvas(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float v = 128.0f / 255.0f + values.At(x, y) - mean;
            canvas.At(x, y) = {v, v, v, 1.0f};
        }
    }
    return canvas;
}

// Cut stone in courses of 64 pixels, blocks of 128 in running bond.
Canvas Wall()
{
    constexpr int kSize = 256, kCourse = 64, kBlock = 128;
    Field height(kSize, kSize);
    Canvas albedo(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const int course = y / kCourse;
            const float shifted = std::fmod(fx + float(course % 2) * kBlock * 0.5f, float(kSize));
            const int block = int(shifted) / kBlock + 2 * course;
            const float rough = Fractal(fx, fy, 32.0f, 8, 5, 41);
            const float edge = std::min(DistanceToLine(shifted, kBlock), DistanceToLine(fy, kCourse)) + (rough - 0.5f) * 3.0f;
            const float face = Smoothstep(2.0f, 7.0f, edge);
            height.At(x, y) = face * (0.7f + 0.3f * rough);
            const float shade = 0.3f + 0.3f * HashUnit(block, 0, 42) + (rough - 0.5f) * 0.6f;
            Rgba stone = Mix(kSlateDark, kSlateLight, std::clamp(shade, 0.0f, 1.0f));
            stone = Mix(stone, Hex(0x6a6258), 0.25f * HashUnit(block, 1, 43));  // some blocks a little warmer
            const Rgba mortar = Scale(Hex(0x4a4742), 0.75f + 0.3f * rough);
            albedo.At(x, y) = Scale(Mix(mortar, stone, face), 0.8f + 0.2f * Smoothstep(0.0f, 10.0f, edge));
        }
    }
    ApplyRelief(albedo, height, 8.0f, 0.7f, Edges::Wrap);
    return albedo;
}

// Dark iron plates, 2 x 2, with seams and rivets along their edges.
Canvas Iron()
{
    constexpr int kSize = 256, kPlate = 128;
    constexpr float kRivetInset = 9.0f, kRivetSpacing = 32.0f, kRivetRadius = 4.2f;
    Field height(kSize, kSize);
    Canvas albedo(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float lx = std::fmod(fx, kPlate), ly = std::fmod(fy, kPlate);
            const float seam = std::min(DistanceToLine(fx, kPlate), DistanceToLine(fy, kPlate));
            // Rivets sit on a line kRivetInset in from every plate edge, every kRivetSpacing.
            const float nearX = std::min(lx, kPlate - lx), nearY = std::min(ly, kPlate - ly);
            float rivet = 0.0f;
            if (std::abs(nearX - kRivetInset) < kRivetRadius + 1 || std::abs(nearY - kRivetInset) < kRivetRadius + 1) {
                const float rx = (lx < kPlate / 2 ? kRivetInset : kPlate - kRivetInset);
                const float ry = (ly < kPlate / 2 ? kRivetInset : kPlate - kRivetInset);
                const float along[2] = {std::round((lx - kRivetInset) / kRivetSpacing) * kRivetSpacing + kRivetInset,
                                        std::round((ly - kRivetInset) / kRivetSpacing) * kRivetSpacing + kRivetInset};
                const float candidates[3][2] = {{rx, std::clamp(along[1], kRivetInset, kPlate - kRivetInset)},
                                                {std::clamp(along[0], kRivetInset, kPlate - kRivetInset), ry},
                                                {rx, ry}};
                for (const auto& c : candidates)
                    rivet = std::max(rivet, Dome(std::hypot(lx - c[0], ly - c[1]), kRivetRadius));
            }
            const float grain = Fractal(fx, fy, 32.0f, 8, 5, 51);
            const float plateau = Smoothstep(0.5f, 2.5f, seam);
            height.At(x, y) = plateau * 0.6f + rivet * 0.9f + grain * 0.08f;
            Rgba metal = Mix(kIron, kIronLight, 0.25f + (grain - 0.5f) * 0.8f);
            // Heat has tempered the plates unevenly: a faint blue and straw sheen.
            const float temper = Fractal(fx, fy, 64.0f, 4, 3, 52);
            metal = Mix(metal, Hex(0x3a3f5a), Smoothstep(0.55f, 0.8f, temper) * 0.35f);
            metal = Mix(metal, Hex(0x5a4a36), Smoothstep(0.5f, 0.25f, temper) * 0.3f);
            if (rivet > 0.0f) metal = Mix(metal, Hex(0x5c616b), rivet);
            albedo.At(x, y) = Scale(metal, 0.6f + 0.4f * plateau);
        }
    }
    ApplyRelief(albedo, height, 5.0f, 0.9f, Edges::Wrap);
    return albedo;
}

// Brushed brass with a copper band and a groove between them.
Canvas Brass()
{
    constexpr int kSize = 128;
    Random random(61);
    float amplitude[48], phase[48];
    for (int k = 0; k < 48; ++k) {
        amplitude[k] = random.Range(0.2f, 1.0f) / std::sqrt(float(k + 1));
        phase[k] = random.Range(0.0f, 2.0f * kPi);
    }
    Field height(kSize, kSize);
    Canvas albedo(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        float streak = 0.0f;
        for (int k = 0; k < 48; ++k)
            streak += amplitude[k] * std::sin(2.0f * kPi * float(k + 4) * (float(y) + 0.5f) / kSize + phase[k]);
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float patina = Fractal(fx, fy, 32.0f, 4, 3, 62);
            const float groove = Smoothstep(1.0f, 3.0f, std::min(std::abs(fy - 88.0f), std::abs(fy - 124.0f)));
            const bool copper = fy > 88.0f && fy < 124.0f;
            Rgba metal = copper ? kCopper : kBrass;
            metal = Scale(metal, 0.93f + 0.07f * streak + 0.06f * (patina - 0.5f));
            // The brushing catches the light in fine bright lines.
            metal = Mix(metal, kBrassLight, Smoothstep(0.8f, 1.6f, streak) * 0.35f);
            albedo.At(x, y) = Scale(metal, 0.55f + 0.45f * groove);
            height.At(x, y) = groove;
        }
    }
    ApplyRelief(albedo, height, 3.0f, 0.6f, Edges::Wrap);
    return albedo;
}

// Tar paper laid in overlapping strips, with mineral grit and tar patches.
Canvas Roof()
{
    constexpr int kSize = 256, kStrip = 64;
    Field height(kSize, kSize);
    Canvas albedo(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float inStrip = std::fmod(fy + (Fractal(fx, 0.5f, 64.0f, 4, 2, 71) - 0.5f) * 3.0f + kSize, kStrip);
            const float lip = Smoothstep(0.0f, 3.0f, inStrip) * (1.0f - 0.5f * inStrip / kStrip);
            const float grit = HashUnit(x, y, 72);
            const float patches = Fractal(fx, fy, 64.0f, 4, 4, 73);
            height.At(x, y) = lip + grit * 0.08f;
            Rgba tar = Scale(Hex(0x2e2d33), 0.85f + 0.3f * Fractal(fx, fy, 16.0f, 16, 3, 74));
            if (grit > 0.9f) tar = Mix(tar, Hex(0x6d6a66), (grit - 0.9f) * 6.0f);
            tar = Mix(tar, Hex(0x18181c), Smoothstep(0.6f, 0.72f, patches) * 0.8f);
            albedo.At(x, y) = Scale(tar, 0.75f + 0.25f * Smoothstep(0.0f, 6.0f, inStrip));
        }
    }
    ApplyRelief(albedo, height, 4.0f, 0.7f, Edges::Wrap);
    return albedo;
}

// Planks running up the picture, four across, with grain and nails.
Canvas Wood()
{
    constexpr int kSize = 256, kPlank = 64;
    Field height(kSize, kSize);
    Canvas albedo(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const int plank = x / kPlank;
            const float lx = std::fmod(fx, kPlank);
            const float gap = Smoothstep(0.5f, 2.5f, std::min(lx, kPlank - lx));
            const float warp = Fractal(fx, fy, 64.0f, 4, 3, 81 + uint32_t(plank));
            const float rings = 0.5f + 0.5f * std::sin((lx * 0.45f + warp * 14.0f) * (1.0f + 0.3f * HashUnit(plank, 0, 82)));
            const float fibre = Fractal(fx + warp * 20.0f, 0.5f, 4.0f, 64, 2, 83);  // straight fibres along the plank
            Rgba wood = Mix(kWoodDark, kWoodLight, 0.3f + 0.45f * rings * rings + 0.25f * HashUnit(plank, 1, 84));
            wood = Scale(wood, 0.88f + 0.2f * fibre);
            float nail = 0.0f;
            for (const float ny : {16.0f, 144.0f})
                nail = std::max(nail, Dome(std::hypot(lx - kPlank * 0.5f, fy - ny), 2.6f));
            if (nail > 0.0f) wood = Mix(wood, Hex(0x3a3b40), std::min(1.0f, nail * 2.0f));
            height.At(x, y) = gap * (0.9f + 0.1f * rings) + nail * 0.4f;
            albedo.At(x, y) = Scale(wood, 0.55f + 0.45f * gap);
        }
    }
    ApplyRelief(albedo, height, 4.0f, 0.6f, Edges::Wrap);
    return albedo;
}

// A lamp's halo on black for the additive group: bright warm core, soft
// falloff, exactly black well inside the border.
Canvas Glow()
{
    constexpr int kSize = 128;
    constexpr float kCentre = kSize * 0.5f, kReach = kSize * 0.46f;
    Canvas canvas(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float r = std::hypot(float(x) + 0.5f - kCentre, float(y) + 0.5f - kCentre) / kReach;
            if (r >= 1.0f) continue;
            const float falloff = (1.0f - r) * (1.0f - r);
            const float core = std::exp(-r * r * 40.0f);
            Rgba light = Scale(kFireOrange, falloff * 0.85f);
            light = Mix(light, kFireCore, core);
            canvas.At(x, y) = {light.r, light.g, light.b, 1.0f};
        }
    }
    return canvas;
}

// An iron grate: round bars every 32 pixels; the holes are exact magenta so
// that the scene's key cuts them out. The edge is hard (a pixel is bar or
// hole), since a blended edge would keep a purple fringe after the key.
Canvas Grate()
{
    constexpr int kSize = 128, kSpacing = 32;
    constexpr float kHalfBar = 3.5f;
    constexpr Rgba kHole = {1.0f, 0.0f, 1.0f, 1.0f};
    Field height(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = DistanceToLine(float(x) + 0.5f, kSpacing), dy = DistanceToLine(float(y) + 0.5f, kSpacing);
            const float across = std::min(dx, dy);
            float h = across < kHalfBar ? std::sqrt(1.0f - (across / kHalfBar) * (across / kHalfBar)) : 0.0f;
            if (dx < kHalfBar && dy < kHalfBar) h = std::max(h, Dome(std::hypot(dx, dy), kHalfBar * 1.2f) * 1.1f);
            height.At(x, y) = h;
        }
    }
    Canvas canvas(kSize, kSize, kHole);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = DistanceToLine(float(x) + 0.5f, kSpacing), dy = DistanceToLine(float(y) + 0.5f, kSpacing);
            if (std::min(dx, dy) >= kHalfBar) continue;
            const float rust = Fractal(float(x), float(y), 16.0f, 8, 3, 91);
            Rgba metal = Mix(kIron, kIronLight, 0.4f + 0.4f * height.At(x, y));
            metal = Mix(metal, Hex(0x6b3f25), Smoothstep(0.6f, 0.8f, rust) * 0.6f);
            canvas.At(x, y) = Scale(metal, kOnTops * (0.75f + 0.45f * Relief(height, x, y, 3.0f, Edges::Wrap)));
        }
    }
    return canvas;
}

// One frame of the glowing ember channel. The coals stay put; their heat
// shimmers as `phase` turns once round over the loop, so the last frame
// leads back into the first.
Canvas Ember(float phase)
{
    constexpr int kSize = 128;
    Canvas canvas(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const CellDistance coal = Cells(fx, fy, 18.2857f, 7, 101);
            const float crack = Smoothstep(0.12f, 0.0f, coal.second - coal.nearest);
            const float lump = float(coal.id & 0xFF) / 255.0f;
            const float heatA = Fractal(fx, fy, 32.0f, 4, 3, 102), heatB = Fractal(fx, fy, 32.0f, 4, 3, 103);
            const float shimmer = 0.5f + (heatA - 0.5f) * std::cos(phase) * 1.6f + (heatB - 0.5f) * std::sin(phase) * 1.6f;
            const float crust = Smoothstep(0.15f, 0.6f, coal.nearest) * (0.6f + 0.4f * lump);
            float heat = std::clamp(0.25f + 0.55f * shimmer - 0.45f * crust + 0.7f * crack, 0.0f, 1.4f);
            Rgba colour = Mix(Hex(0x2a1410), kFireRed, Smoothstep(0.05f, 0.45f, heat));
            colour = Mix(colour, kFireOrange, Smoothstep(0.4f, 0.85f, heat));
            colour = Mix(colour, kFireCore, Smoothstep(0.9f, 1.3f, heat));
            canvas.At(x, y) = colour;
        }
    }
    return canvas;
}
}  // namespace

void AddSceneTextures(PictureList& pictures)
{
    pictures.push_back({names::kFloor, FileFormat::Jpeg, Darkened(Floor(), kOnTops)});
    pictures.push_back({names::kDetail, FileFormat::Jpeg, Detail()});
    pictures.push_back({names::kWall, FileFormat::Jpeg, Darkened(Wall(), kOnWalls)});
    pictures.push_back({names::kIron, FileFormat::Jpeg, Darkened(Iron(), kOnTops)});
    pictures.push_back({names::kBrass, FileFormat::Jpeg, Darkened(Brass(), kOnTops)});
    pictures.push_back({names::kRoof, FileFormat::Jpeg, Darkened(Roof(), 0.85f)});
    pictures.push_back({names::kWood, FileFormat::Jpeg, Darkened(Wood(), kOnTops)});
    pictures.push_back({names::kGlow, FileFormat::Jpeg, Glow()});
    pictures.push_back({names::kGrate, FileFormat::Bmp24, Grate()});
    for (size_t frame = 0; frame < names::kEmber.size(); ++frame) {
        const float phase = 2.0f * kPi * float(frame) / float(names::kEmber.size());
        pictures.push_back({names::kEmber[frame], FileFormat::Jpeg, Ember(phase)});
    }
}

}  // namespace pictures
