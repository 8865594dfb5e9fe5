// The players' in-game boxes, 120 x 79, opaque (their key has alpha 0 and
// matches nothing). Three rows: bombs, blast range, speed. The game writes
// each number in black 13-pixel glyphs at box-local x 94 (first box) or 16
// (second box) and y 12.5, 32.5 and 50.5, so a light field waits there; the
// icons and labels take the other side. Each box wears its player's colour.
#include "tools/datagen/pictures/Filters.h"
#include "tools/datagen/pictures/Icons.h"
#include "tools/datagen/pictures/Lettering.h"
#include "tools/datagen/pictures/Noise.h"
#include "tools/datagen/pictures/Palette.h"
#include "tools/datagen/pictures/Pictures.h"
#include "tools/datagen/pictures/TextStyle.h"

#include <cmath>

namespace pictures {

namespace {
using namespace palette;
constexpr int kWidth = 120, kHeight = 79;
constexpr float kRowTops[3] = {12.5f, 32.5f, 50.5f};  // where the numbers' glyphs start
constexpr float kGlyph = 13.0f;
constexpr float kFieldWidth = 24.0f;  // two digits and a margin, inside the brass line

struct Layout {
    float numberX;  // box-local x of the first digit
    bool mirrored;  // icons on the right (the second player's box, at the right of the screen)
};

void PaintPlate(Canvas& canvas, Rgba colour)
{
    Field height(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float edge = std::min({fx, fy, kWidth - fx, kHeight - fy});
            const float grain = Fractal(fx, fy, 12.0f, 0, 3, 500);
            Rgba c;
            if (edge < 3.0f) {
                c = Mix(kIron, kIronLight, 0.4f * grain);  // iron frame
            } else if (edge < 5.0f) {
                c = Mix(kBrass, kBrassLight, 0.3f);  // brass inner line
            } else {
                const float down = fy / kHeight;
                c = Mix(Mix(colour, kWhite, 0.18f), Scale(colour, 0.62f), down);
                c = Scale(c, 0.94f + 0.1f * grain);
            }
            canvas.At(x, y) = c;
            height.At(x, y) = edge < 3.0f ? 0.6f : (edge < 5.0f ? 1.0f : 0.8f);
        }
    }
    ApplyRelief(canvas, height, 2.0f, 0.6f);
    for (const float cx : {8.5f, kWidth - 8.5f})
        for (const float cy : {8.5f, kHeight - 8.5f}) {
            Fill(canvas, Circle({cx, cy}, 2.4f), Scale(kBrass, 0.55f));
            Fill(canvas, Circle({cx - 0.4f, cy - 0.4f}, 1.6f), kBrassLight);
        }
}

void PaintRow(Canvas& canvas, int row, const Layout& layout, const char* label)
{
    const float top = kRowTops[row];
    const float centreY = top + kGlyph * 0.5f;
    // The light field for the number: two digits fit with a margin round them.
    const float fieldLeft = layout.numberX - 3.0f;
    const Shape field = Box({fieldLeft + kFieldWidth * 0.5f, centreY}, kFieldWidth * 0.5f, 8.0f, 3.0f);
    Fill(canvas, Grow(field, 1.2f), Scale(kIron, 0.8f));
    Fill(canvas, field, [&](Point p) { return Mix(kParchment, Hex(0xd9ccb0), Smoothstep(centreY - 8.0f, centreY + 8.0f, p.y)); });

    const float iconX = layout.mirrored ? kWidth - 20.0f : 20.0f;
    Fill(canvas, Circle({iconX, centreY}, 9.0f), Scale(kIron, 0.9f));
    switch (row) {
    case 0: PaintBombIcon(canvas, {iconX, centreY}, 14.0f); break;
    case 1: PaintFlameIcon(canvas, {iconX, centreY}, 14.0f); break;
    default: PaintBoltIcon(canvas, {iconX, centreY}, 14.0f); break;
    }

    const Ink ink = TextFace().Render(label, 10.0f, 0.04f);
    TextStyle style;
    style.rim = Scale(kIron, 0.8f);
    style.rimWidth = 1.0f;
    style.bevel = 0.0f;
    const float textLeft = layout.mirrored ? fieldLeft + kFieldWidth + 5.0f : 33.0f;
    const float textRight = layout.mirrored ? kWidth - 33.0f : fieldLeft - 5.0f;
    PaintTextCentred(canvas, ink, 0.5f * (textLeft + textRight), centreY, style);
}

Canvas StatusBox(Rgba colour, const Layout& layout, const char* name)
{
    Canvas canvas(kWidth, kHeight);
    PaintPlate(canvas, colour);
    const char* labels[3] = {"BOMBS", "RANGE", "SPEED"};
    for (int row = 0; row < 3; ++row) PaintRow(canvas, row, layout, labels[row]);
    const Ink ink = TextFace().Render(name, 8.0f, 0.12f);
    TextStyle style;
    style.faceTop = style.faceBottom = Mix(kWhite, colour, 0.15f);
    style.bevel = 0.0f;
    PaintTextCentred(canvas, ink, kWidth * 0.5f, 71.0f, style);
    return canvas;
}
}  // namespace

void AddStatusBoxes(PictureList& pictures)
{
    pictures.push_back({"textures/statuspl1.bmp", FileFormat::Bmp24, StatusBox(kPlayerOne, {94.0f, false}, "PLAYER 1")});
    pictures.push_back({"textures/statuspl2.bmp", FileFormat::Bmp24, StatusBox(kPlayerTwo, {16.0f, true}, "PLAYER 2")});
}

}  // namespace pictures
