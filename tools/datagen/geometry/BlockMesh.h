#pragma once
// The two meshes that draw every block (solid and breakable alike, they
// differ in textures): a 10 x 10 x 10 block standing on its cell, x and z
// from -5 to 5, y from 0 to 10. Every face maps the whole picture, u left to
// right and v top to bottom as seen from outside.
#include "tools/datagen/geometry/Mesh.h"

namespace geometry {

inline constexpr float kBlockHalf = 5.0f;
inline constexpr float kBlockHeight = 10.0f;

Mesh BlockBody();  // part A, "models/kockas.ase": the four sides and the underside
Mesh BlockTop();   // part B, "models/kockav.ase": the bevelled rim and the lid

}  // namespace geometry
