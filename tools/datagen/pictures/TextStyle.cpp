/*
 * Paints rendered lettering onto a canvas from back to front: glow, rim, then the shaded face.
 * PaintTextCentred turns a centre into a top-left corner rounded to whole pixels and hands over to
 * PaintText, where the layers share one padded grid. MenuTextStyle supplies a style scaled by text
 * size.
 */
#include "tools/datagen/pictures/TextStyle.h"

#include "tools/datagen/pictures/Filters.h"
#include "tools/datagen/pictures/Palette.h"

#include <algorithm>
#include <cmath>

namespace pictures {

TextStyle MenuTextStyle(float size)
{
    TextStyle style;
    style.faceTop = palette::kWhite;
    style.faceBottom = Hex(0xf4ece0);
    style.rim = Scale(palette::kWarmRim, 0.8f);
    style.rimWidth = std::max(1.0f, size * 0.045f);
    style.glow = WithAlpha(palette::kFireOrange, 0.35f);
    style.glowRadius = std::max(2.0f, size * 0.12f);
    return style;
}

void PaintText(Canvas& canvas, const Ink& ink, int left, int top, const TextStyle& style)
{
    // Room on each side for the rim and twice the glow radius: 1.8 and 4.8 give ceil(11.4) + 2 =
    // 14. The origin moves back by the same 14, so the ink itself still starts at (left, top).
    const int pad = int(std::ceil(style.rimWidth + style.glowRadius * 2.0f)) + 2;
    const int width = ink.coverage.Width() + 2 * pad, height = ink.coverage.Height() + 2 * pad;
    const Field face = Placed(ink.coverage, width, height, pad, pad);
    const int originX = left - pad, originY = top - pad;

    const Field rim = style.rim.a > 0.0f ? Dilate(face, style.rimWidth) : Field(width, height);
    if (style.glow.a > 0.0f) {
        // Spreads from the rim's outer edge when there is one, so a wide rim does not hide the
        // glow.
        const Field glow = Blur(style.rim.a > 0.0f ? rim : face, style.glowRadius);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                canvas.Add(x + originX, y + originY, style.glow, glow.At(x, y) * style.glow.a);
    }
    if (style.rim.a > 0.0f) Composite(canvas, rim, style.rim, originX, originY);

    const Field relief = Blur(face, std::max(1.0f, float(ink.coverage.Height()) * 0.05f));
    const float inkTop = float(pad), inkBottom = float(pad + ink.coverage.Height());
    for (int y = 0; y < height; ++y) {
        // The inner max avoids a division by zero for ink without height.
        const float t = std::clamp((float(y) - inkTop) / std::max(1.0f, inkBottom - inkTop), 0.0f, 1.0f);
        const Rgba base = Mix(style.faceTop, style.faceBottom, t);
        for (int x = 0; x < width; ++x) {
            const float coverage = face.At(x, y);
            if (coverage <= 0.0f) continue;
            const float light = Relief(relief, x, y, float(ink.coverage.Height()) * 0.12f);
            // Bevel 0 keeps the face flat whatever the light; at 0.18 a light of 1.5 gives 1.09.
            const float shade = 1.0f + (light - 1.0f) * style.bevel;
            canvas.Blend(x + originX, y + originY, Scale(base, shade), coverage);
        }
    }
}

void PaintTextCentred(Canvas& canvas, const Ink& ink, float centreX, float centreY, const TextStyle& style)
{
    const int left = int(std::lround(centreX - float(ink.coverage.Width()) * 0.5f));
    const int top = int(std::lround(centreY - float(ink.coverage.Height()) * 0.5f));
    PaintText(canvas, ink, left, top, style);
}

}  // namespace pictures
