#pragma once
// Lettering through FreeType: a typeface from a font file, text rendered as
// an anti-aliased coverage field that the pictures then colour, outline and
// light. Sizes are in pixels per em.
#include "tools/datagen/pictures/Canvas.h"

#include <string_view>

namespace pictures {

// Debian's font packages: fonts-league-spartan (titles, captions, headings)
// and fonts-dejavu-core (the font grid and small labels).
inline constexpr const char* kTitleFontPath = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf";
inline constexpr const char* kTextFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Ink {
    Field coverage;        // tight around the ink, plus the margin asked for
    float baseline = 0.0f; // row of the baseline within `coverage`
};

class Typeface {
public:
    explicit Typeface(const char* path);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;
    bool Loaded() const { return m_face != nullptr; }

    // Draws one character into `target` with its pen at (penX, baseline),
    // squeezed horizontally by `widthScale`; returns the advance in pixels.
    float DrawGlyph(Field& target, char32_t character, float size, float penX, float baseline,
                    float widthScale = 1.0f, bool hinted = false) const;
    // A line of text (UTF-8); `tracking` adds space between letters, in ems.
    Ink Render(std::string_view text, float size, float tracking = 0.0f, int margin = 0) const;
    // The largest size (at most `largest`) at which the text's ink fits the box.
    float FittingSize(std::string_view text, float width, float height, float tracking = 0.0f,
                      float largest = 200.0f) const;

private:
    void* m_library = nullptr;  // FT_Library
    void* m_face = nullptr;     // FT_Face
};

// Both typefaces, opened once per thread; a missing font file is reported on stderr.
const Typeface& TitleFace();
const Typeface& TextFace();
bool FontsLoaded();

}  // namespace pictures
