#pragma once
// How lettering sits on the pictures: a face lit from above with a soft
// bevel, a rim around it and an optional glow behind, all in one place so
// that every title, caption and label of the game has the same hand.
#include "tools/datagen/pictures/Lettering.h"

namespace pictures {

struct TextStyle {
    Rgba faceTop = {1.0f, 1.0f, 1.0f, 1.0f};     // face colour at the top of the ink
    Rgba faceBottom = {1.0f, 1.0f, 1.0f, 1.0f};  // and at its bottom
    float bevel = 0.18f;                          // how much the relief light changes the face
    Rgba rim = {0.0f, 0.0f, 0.0f, 0.0f};          // outline colour (alpha 0: none)
    float rimWidth = 0.0f;                         // pixels
    Rgba glow = {0.0f, 0.0f, 0.0f, 0.0f};         // light behind the letters (alpha 0: none)
    float glowRadius = 0.0f;                       // pixels
};

// The captions and titles of the menu on black: white, a warm thin rim.
TextStyle MenuTextStyle(float size);

// Paints the ink with its top-left corner at (left, top).
void PaintText(Canvas& canvas, const Ink& ink, int left, int top, const TextStyle& style);
// Paints the ink centred on (centreX, centreY).
void PaintTextCentred(Canvas& canvas, const Ink& ink, float centreX, float centreY, const TextStyle& style);

}  // namespace pictures
