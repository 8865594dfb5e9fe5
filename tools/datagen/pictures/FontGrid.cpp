// The bitmap font: 256 x 256, a 16 x 16 grid of 16-pixel cells, the
// character with code c in column c mod 16 and row c div 16, white on black
// (black is its key). The game advances characters by three quarters of a
// cell, so the next quad covers a cell's right four columns, and it never
// samples a cell's top row: every glyph stays inside its cell's left 12
// columns and below the top row. The digits, which the main menu writes
// beside its captions, are in the captions' display face (no rim: the status
// boxes write the same digits small and black); the rest is the clean text face.
#include "tools/datagen/pictures/Lettering.h"
#include "tools/datagen/pictures/Pictures.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {
constexpr int kCell = 16;
constexpr int kUsableColumns = 12;  // 16 x 0.75
constexpr int kInkColumns = 11;     // one column left free between neighbours
constexpr float kSize = 14.0f;      // pixels per em: capitals 10 pixels tall from row 2, descenders to the bottom row
constexpr float kBaseline = 12.0f;  // within the cell
constexpr float kDigitSize = 14.5f;  // the display face's figures, 10 pixels tall like the capitals
constexpr int kDigitInkColumns = 10;

struct InkBounds {
    int left = 0, right = -1, top = 0, bottom = -1;  // inclusive; right < left when empty
};

InkBounds Bounds(const Field& field)
{
    InkBounds b{field.Width(), -1, field.Height(), -1};
    for (int y = 0; y < field.Height(); ++y)
        for (int x = 0; x < field.Width(); ++x)
            if (field.At(x, y) > 0.02f) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Renders a character on a spare field with room round it, squeezed if it is
// wider than the ink columns, and returns it with its bounds.
Field RenderCharacter(char character, InkBounds& bounds)
{
    constexpr int kSpare = 8;
    float squeeze = 1.0f;
    Field glyph;
    for (int attempt = 0; attempt < 6; ++attempt) {
        glyph = Field(kCell + 2 * kSpare, kCell + 2 * kSpare);
        const bool digit = character >= '0' && character <= '9';
        const Typeface& face = digit ? TitleFace() : TextFace();
        face.DrawGlyph(glyph, char32_t(character), digit ? kDigitSize : kSize, float(kSpare), kBaseline + float(kSpare),
                       squeeze, true);
        bounds = Bounds(glyph);
        const int width = bounds.right - bounds.left + 1;
        const int room = character >= '0' && character <= '9' ? kDigitInkColumns : kInkColumns;
        if (width <= room) break;
        squeeze *= float(room) / float(width) * 0.98f;
    }
    return glyph;
}

void PlaceCharacter(Canvas& canvas, int code)
{
    InkBounds bounds;
    const Field glyph = RenderCharacter(char(code), bounds);
    if (bounds.right < bounds.left) return;  // the space
    const int cellLeft = (code % 16) * kCell, cellTop = (code / 16) * kCell;
    const int width = bounds.right - bounds.left + 1;
    // Centred in the usable columns, so the grid spaces evenly like a typewriter.
    const int shiftX = (kUsableColumns - width) / 2 - bounds.left;
    const int shiftY = -8;  // the spare margin of RenderCharacter
    for (int y = bounds.top; y <= bounds.bottom; ++y) {
        for (int x = bounds.left; x <= bounds.right; ++x) {
            const int cx = x + shiftX, cy = y + shiftY;
            if (cx < 0 || cx >= kUsableColumns || cy < 1 || cy >= kCell) continue;  // never outside the sampled area
            // A slightly lifted coverage keeps thin strokes visible when the grid is scaled down to 13 pixels.
            const float value = std::pow(std::clamp(glyph.At(x, y), 0.0f, 1.0f), 0.8f);
            canvas.At(cellLeft + cx, cellTop + cy) = {value, value, value, 1.0f};
        }
    }
}
}  // namespace

void AddFontGrid(PictureList& pictures)
{
    Canvas canvas(16 * kCell, 16 * kCell);
    for (int code = 33; code < 127; ++code) PlaceCharacter(canvas, code);
    pictures.push_back({"textures/font.bmp", FileFormat::Bmp24, std::move(canvas)});
}

}  // namespace pictures
