#pragma once
// Shape checks shared by the model tests: bounds, enclosed volume per piece,
// degenerate faces and the skin areas the faces are mapped into.
#include "tools/datagen/Names.h"
#include "tools/tests/GeometryReaders.h"

#include <vector>

namespace geometry_test {

struct Bounds {
    math::Vector3 min = {1e9f, 1e9f, 1e9f};
    math::Vector3 max = {-1e9f, -1e9f, -1e9f};
    math::Vector3 Size() const { return {max.x - min.x, max.y - min.y, max.z - min.z}; }
};
Bounds BoundsOf(const std::vector<LoadedFace>& faces);

// The volume enclosed by each connected piece (faces sharing vertices), by the
// loaders' corner order: positive for a closed piece whose faces point out.
std::vector<float> PieceVolumes(const std::vector<std::array<int, 3>>& corners, const std::vector<math::Vector3>& vertices);

float FaceArea(const LoadedFace& face);

bool InRect(const DrawnUv& uv, const names::UvRect& rect);
// Whether all three corners lie in `rect`.
bool FaceInRect(const LoadedFace& face, const names::UvRect& rect);
math::Vector3 Centroid(const std::vector<LoadedFace>& faces);

}  // namespace geometry_test
