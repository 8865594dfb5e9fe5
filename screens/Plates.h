#pragma once
// Untextured backing plates that the screens over the game draw under their
// text, so that it reads over any part of the arena and the sky: a face with
// cut corners inside a rim of another tone, shaded from top to bottom, and
// round rivets. Drawn as screen-space fans with the blending the caller set.
#include "math/Types.h"

namespace screens {

struct PlateStyle {
    math::Color rim;
    math::Color faceTop;
    math::Color faceBottom;
    float rimWidth = 2.0f;  // pixels
    float cut = 5.0f;       // pixels cut off each corner of the rim
};

// The plate's outer edge is the rectangle given, in pixels.
void DrawPlate(float left, float top, float right, float bottom, const PlateStyle& style);
void DrawRivet(float x, float y, float radius, math::Color color, math::Color highlight);

}  // namespace screens
