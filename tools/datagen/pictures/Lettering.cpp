/*
 * Opens fonts with FreeType and draws text into coverage fields. Render decodes the text, lets
 * DrawGlyph add each character and report how far the pen moves, then crops the result to its ink;
 * FittingSize repeats that at different sizes until the text fits a box. A typeface whose font did
 * not open draws nothing, so its text comes out blank, and FontsLoaded is the way to find out.
 */
#include "tools/datagen/pictures/Lettering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace pictures {

namespace {
FT_Face Face(void* face)
{
    return static_cast<FT_Face>(face);
}

// Decodes the UTF-8 of a caption (the pictures only need a few symbols beyond ASCII).
char32_t NextCharacter(std::string_view text, size_t& i)
{
    // Bytes past the end read as 0, so a sequence cut off at the end of the text never reads
    // outside it.
    const auto byte = [&](size_t k) { return k < text.size() ? uint32_t(uint8_t(text[k])) : 0u; };
    const uint32_t first = byte(i);
    if (first < 0x80) {
        i += 1;
        return first;
    }
    if ((first & 0xE0) == 0xC0) {
        // The bytes C3 97 give (3 << 6) | 0x17, which is 0xD7, the multiplication sign.
        const uint32_t c = ((first & 0x1F) << 6) | (byte(i + 1) & 0x3F);
        i += 2;
        return c;
    }
    if ((first & 0xF0) == 0xE0) {
        const uint32_t c = ((first & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
        i += 3;
        return c;
    }
    // Four-byte characters and stray continuation bytes end here. Moving one byte at a time turns
    // a four-byte character into four question marks, and keeps the callers' loops advancing.
    i += 1;
    return U'?';
}

Field Crop(const Field& field, int margin, float& baseline)
{
    int left = field.Width(), top = field.Height(), right = -1, bottom = -1;
    for (int y = 0; y < field.Height(); ++y) {
        for (int x = 0; x < field.Width(); ++x) {
            // The threshold lies below 1/255, so even the faintest pixel FreeType draws counts as
            // ink.
            if (field.At(x, y) <= 0.002f) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Text without ink, such as a lone space, gives a small blank field and leaves the baseline as
    // it was.
    if (right < 0) return Field(1 + 2 * margin, 1 + 2 * margin);
    Field out(right - left + 1 + 2 * margin, bottom - top + 1 + 2 * margin);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) out.At(x - left + margin, y - top + margin) = field.At(x, y);
    // The baseline moves with the cropped rows: baseline 56, first ink row 20 and margin 2 give
    // 38.
    baseline = baseline - float(top) + float(margin);
    return out;
}
}  // namespace

Typeface::Typeface(const char* path)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    // Stored before the font is opened, so the destructor frees the library even if the font
    // fails.
    m_library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) != 0) {
        std::fprintf(stderr, "datagen: cannot open the font %s\n", path);
        return;
    }
    m_face = face;
}

Typeface::~Typeface()
{
    // The face goes first, because closing the library also destroys the faces that belong to it.
    if (m_face) FT_Done_Face(Face(m_face));
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

float Typeface::DrawGlyph(Field& target, char32_t character, float size, float penX, float baseline,
                          float widthScale, bool hinted) const
{
    if (!m_face) return 0.0f;
    FT_Face face = Face(m_face);
    // FreeType counts in 64ths of a point, and at 72 dpi a point is a pixel: size 14.5 becomes
    // 928.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64.0f)), 72, 72);
    FT_Matrix matrix{FT_Fixed(std::lround(widthScale * 65536.0f)), 0, 0, 0x10000};
    // The whole pixels of the pen go into the target position and the fraction into the glyph's
    // own shift, so a pen at 10.25 draws at column 10, shifted by 16/64. FreeType's y points up,
    // hence the minus for the baseline.
    const float penFloorX = std::floor(penX), baseFloor = std::floor(baseline);
    FT_Vector delta{FT_Pos(std::lround((penX - penFloorX) * 64.0f)), FT_Pos(-std::lround((baseline - baseFloor) * 64.0f))};
    // The transform stays on the face, so every call sets it again before loading a glyph.
    FT_Set_Transform(face, &matrix, &delta);
    const FT_Int32 flags = FT_LOAD_RENDER | (hinted ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING);
    if (FT_Load_Char(face, FT_ULong(character), flags) != 0) return 0.0f;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = int(penFloorX) + slot->bitmap_left;
    const int top = int(baseFloor) - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int x = left + int(col), y = top + int(row);
            if (!target.Contains(x, y)) continue;
            const float value = float(bitmap.buffer[row * unsigned(bitmap.pitch) + col]) / 255.0f;
            // Coverage is added, so a glyph that overlaps its neighbour does not erase it, and the
            // sum is capped at 1.
            target.At(x, y) = std::min(1.0f, target.At(x, y) + value);
        }
    }
    // The advance has been through the matrix too, so a squeezed glyph also moves the pen less.
    return float(slot->advance.x) / 64.0f;
}

Ink Typeface::Render(std::string_view text, float size, float tracking, int margin) const
{
    // A generous estimate: one size for the ends plus 1.2 per character, so 3 characters at size
    // 20 get 92 pixels. Negative tracking is ignored here; ink beyond the field would be cut off.
    float width = size;
    for (size_t i = 0; i < text.size();) {
        NextCharacter(text, i);
        width += size * (1.2f + std::max(0.0f, tracking));
    }
    Field canvas(int(std::ceil(width)), int(std::ceil(size * 2.0f)));
    // In a field twice the size high, this leaves 1.4 sizes above the baseline and 0.6 for
    // descenders.
    float baseline = std::round(size * 1.4f);
    float pen = size * 0.5f;
    for (size_t i = 0; i < text.size();) {
        pen += DrawGlyph(canvas, NextCharacter(text, i), size, pen, baseline) + tracking * size;
    }
    Ink ink;
    ink.coverage = Crop(canvas, margin, baseline);
    ink.baseline = baseline;
    return ink;
}

float Typeface::FittingSize(std::string_view text, float width, float height, float tracking, float largest) const
{
    // Halves the range 18 times. Low only rises to sizes that were tried and fit, so the result
    // fits, unless even 2 is too large, when it stays close to 2. The margin from Render counts
    // towards the box.
    float low = 2.0f, high = largest;
    for (int step = 0; step < 18; ++step) {
        const float mid = 0.5f * (low + high);
        const Ink ink = Render(text, mid, tracking);
        const bool fits = float(ink.coverage.Width()) <= width && float(ink.coverage.Height()) <= height;
        (fits ? low : high) = mid;
    }
    return low;
}

const Typeface& TitleFace()
{
    // Each thread opens the font on its first call and closes it when it ends, so the reference
    // must not be passed to another thread.
    thread_local const Typeface face(kTitleFontPath);  // a FreeType face serves one thread
    return face;
}

const Typeface& TextFace()
{
    thread_local const Typeface face(kTextFontPath);
    return face;
}

bool FontsLoaded()
{
    // This opens the fonts if the thread has not used them yet; if the title face fails, the text
    // face is not tried.
    return TitleFace().Loaded() && TextFace().Loaded();
}

}  // namespace pictures
