#pragma once
// ASCII scene export text for one mesh object, in the subset the model
// loader reads: vertex and texture-vertex lists, "*MESH_FACE" records with
// exactly ten tokens after the C index, faces before texture faces, and
// "*PROP_MOTIONBLUR" closing the object.
#include "tools/datagen/geometry/Mesh.h"

#include <string>
#include <string_view>

namespace geometry {

// The loader swaps the file's y and z and reverses each face's A, B, C, and
// draws v negated: the file holds (x, z, y), faces c, b, a and tvert v as -v,
// so that the loaded mesh is `mesh` with its fronts outward.
std::string FormatAse(std::string_view objectName, const Mesh& mesh);

}  // namespace geometry
