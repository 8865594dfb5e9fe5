#pragma once
// Anti-aliased shapes as signed distance functions: a shape tells, for any
// point, how far it lies outside (positive) or inside (negative) in pixels.
// A pixel is covered in proportion to how far its centre lies inside, which
// gives one-pixel soft edges at any size. Shapes combine with Union and Cut.
#include "tools/datagen/pictures/Canvas.h"

#include <functional>
#include <span>
#include <vector>

namespace pictures {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

struct Shape {
    std::function<float(Point)> distance;
    // Bounds of the inside in pixels; pixels outside them are never touched.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

Shape Circle(Point centre, float radius);
Shape Ellipse(Point centre, float radiusX, float radiusY);
Shape Ring(Point centre, float radius, float halfThickness);
Shape Box(Point centre, float halfWidth, float halfHeight, float cornerRadius = 0.0f);
Shape Capsule(Point from, Point to, float radius);  // a thick line with round ends
Shape Polygon(std::vector<Point> corners);         // any simple polygon
Shape Union(Shape a, Shape b);
Shape Cut(Shape from, Shape hole);
Shape Intersect(Shape a, Shape b);
Shape Grow(Shape shape, float amount);  // outline outwards (negative: shrink)

// How much of a pixel whose centre lies `distance` from the edge is inside.
float Coverage(float distance);

using Painter = std::function<Rgba(Point)>;

void Fill(Canvas& canvas, const Shape& shape, Rgba color);
void Fill(Canvas& canvas, const Shape& shape, const Painter& paint);
// Coverage of the shape per pixel, for masks, bevels and glows.
Field Rasterize(int width, int height, const Shape& shape);
// Replaces every pixel with paint at its centre.
void PaintAll(Canvas& canvas, const Painter& paint);

}  // namespace pictures
