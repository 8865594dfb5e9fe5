// The bitmap font: 256 x 256, a 16 x 16 grid of 16-pixel cells, the
// character with code c in column c mod 16 and row c div 16, white on black
// (black is its key). The game advances characters by three quarters of a
// cell, so the next quad covers a cell's right four columns, and it never
// samples a cell's top row: every glyph stays inside its cell's left 12
// columns and below the top row. The digits, which the main menu writes
// beside its captions, are in the captions' display face, from the first
// sampled row down to the letters' baseline: at the menu's 22 pixels they
// stand as tall as the captions' capitals, and wide enough that a two-digit
// value spaces like the captions' letters. Their face shades from white to the
// captions' warm white at its foot; they have no rim, since the status boxes
// write the same digits small and black, where a rim would blot them.
// The rest is the clean text face.
#include "tools/datagen/pictures/Filters.h"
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
constexpr float kDigitSize = 16.0f;  // the display face's figures, 11 pixels tall: rows 1 to 11
constexpr int kDigitInkColumns = 11;  // the widest; the others leave two columns or more to their neighbour, like the captions' letter spacing
constexpr float kDigitEmbolden = 0.45f;  // pixels added round the figures' strokes
constexpr Rgba kDigitFoot = Hex(0xf4ece0);  // the captions' face colour at the foot of their letters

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

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

// Renders a character on a spare field with room round it, widened by
// `widen` and then squeezed if it is wider than the ink columns, and returns
// it with its bounds.
Field RenderCharacter(char character, float widen, InkBounds& bounds)
{
    constexpr int kSpare = 8;
    float squeeze = widen;
    Field glyph;
    for (int attempt = 0; attempt < 6; ++attempt) {
        glyph = Field(kCell + 2 * kSpare, kCell + 2 * kSpare);
        const bool digit = IsDigit(character);
        const Typeface& face = digit ? TitleFace() : TextFace();
        face.DrawGlyph(glyph, char32_t(character), digit ? kDigitSize : kSize, float(kSpare), kBaseline + float(kSpare),
                       squeeze, true);
        // The captions' letters are heavier than the figures at this size.
        if (digit) glyph = Dilate(glyph, kDigitEmbolden);
        bounds = Bounds(glyph);
        const int width = bounds.right - bounds.left + 1;
        const int room = digit ? kDigitInkColumns : kInkColumns;
        if (width <= room) break;
        squeeze *= float(room) / float(width) * 0.98f;
    }
    return glyph;
}

// The display face's figures are narrower than its capitals; all ten are
// widened alike, so that the widest fills the digits' ink columns.
float DigitWidening()
{
    int widest = 1;
    for (char digit = '0'; digit <= '9'; ++digit) {
        InkBounds bounds;
        RenderCharacter(digit, 1.0f, bounds);
        widest = std::max(widest, bounds.right - bounds.left + 1);
    }
    return float(kDigitInkColumns) / float(widest);
}

void PlaceCharacter(Canvas& canvas, int code, float digitWidening)
{
    InkBounds bounds;
    const Field glyph = RenderCharacter(char(code), IsDigit(char(code)) ? digitWidening : 1.0f, bounds);
    if (bounds.right < bounds.left) return;  // the space
    const int cellLeft = (code % 16) * kCell, cellTop = (code / 16) * kCell;
    const int width = bounds.right - bounds.left + 1;
    const bool digit = IsDigit(char(code));
    // Centred in the usable columns, so the grid spaces evenly like a typewriter,
    // but off the cell's first column: the filtered quad of the character to its
    // left samples it (a wide M left a faint stroke after an L).
    const int shiftX = 1 + (kUsableColumns - 1 - width) / 2 - bounds.left;
    const int shiftY = -8;  // the spare margin of RenderCharacter
    for (int y = bounds.top; y <= bounds.bottom; ++y) {
        for (int x = bounds.left; x <= bounds.right; ++x) {
            const int cx = x + shiftX, cy = y + shiftY;
            if (cx < 0 || cx >= kUsableColumns || cy < 1 || cy >= kCell) continue;  // never outside the sampled area
            // A slightly lifted coverage keeps thin strokes visible when the grid is scaled down to 13 pixels.
            const float value = std::pow(std::clamp(glyph.At(x, y), 0.0f, 1.0f), 0.8f);
            const float foot = float(y - bounds.top) / float(std::max(1, bounds.bottom - bounds.top));
            const Rgba face = digit ? Mix(Hex(0xffffff), kDigitFoot, foot) : Hex(0xffffff);
            canvas.At(cellLeft + cx, cellTop + cy) = {face.r * value, face.g * value, face.b * value, 1.0f};
        }
    }
}
}  // namespace

void AddFontGrid(PictureList& pictures)
{
    Canvas canvas(16 * kCell, 16 * kCell);
    const float digitWidening = DigitWidening();
    for (int code = 33; code < 127; ++code) PlaceCharacter(canvas, code, digitWidening);
    pictures.push_back({"textures/font.bmp", FileFormat::Bmp24, std::move(canvas)});
}

}  // namespace pictures
