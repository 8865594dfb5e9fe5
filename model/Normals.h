#pragma once
// Normal smoothing over a keyframe's faces. The grouped form is the one the
// loaders use; the quadratic form is the plain definition it must match bit
// for bit, kept for the test and the benchmark that compare the two.
#include "model/Model.h"

#include <span>

namespace model {

// v divided by its length; a zero vector stays zero (a triangle of no area,
// or two opposite normals that cancel, has no direction to give).
math::Vector3 NormalizeOrZero(math::Vector3 v);

// For every corner in face and corner order: start from its own normal, add
// the current normal of every corner at exactly its position (itself
// included) one at a time in face and corner order, normalising after every
// addition, then write the result into all of those corners. Corners are
// grouped by position once, so each corner visits only its own group.
void SmoothNormalsGrouped(std::span<ModelFace> faces);

// The same result, comparing every corner with every corner.
void SmoothNormalsQuadratic(std::span<ModelFace> faces);

}  // namespace model
