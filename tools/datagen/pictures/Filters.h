#pragma once
// Operations over whole fields and canvases: blur, outline, relief lighting
// and compositing a coverage field onto a picture in a colour.
#include "tools/datagen/pictures/Canvas.h"

namespace pictures {

enum class Edges { Clamp, Wrap };  // Wrap for textures that tile

// A near-Gaussian blur (three box passes) of about `radius` pixels.
Field Blur(const Field& field, float radius, Edges edges = Edges::Clamp);
// Each value becomes the largest within `radius` pixels: a thickened outline.
Field Dilate(const Field& field, float radius);
// Places `field` with its top-left corner at (left, top) in a field of the given size.
Field Placed(const Field& field, int width, int height, int left, int top);

// The light of every picture: the sun from high above, slightly from the top
// left of a picture, so upper edges catch it and nothing throws a long shadow.
struct LightDirection {
    float x = -0.32f, y = -0.45f, z = 0.83f;  // towards the light; x right, y down, z out of the picture
};

// Brightness of the relief `height` at a pixel, 1 where it is flat; `depth`
// is how many pixels high a height of 1 stands.
float Relief(const Field& height, int x, int y, float depth, Edges edges = Edges::Clamp, LightDirection light = {});

// Shades the canvas by the relief of `height`: `amount` 1 applies the full
// light, 0 leaves the picture flat.
void ApplyRelief(Canvas& canvas, const Field& height, float depth, float amount, Edges edges = Edges::Clamp);

// Paints `color` over the canvas where the field covers it, offset by (dx, dy).
void Composite(Canvas& canvas, const Field& coverage, Rgba color, int dx = 0, int dy = 0);

}  // namespace pictures
