#pragma once
// The bomb: a round black-iron shell with a brass cap and a short fuse,
// standing on the ground (lowest point y = 0), 7.2 units across. Mapped for
// "textures/bomba.jpg" (the layout in tools/datagen/Names.h).
#include "tools/datagen/geometry/Mesh.h"

namespace geometry {

inline constexpr float kBombRadius = 3.6f;

Mesh BombModel();

}  // namespace geometry
