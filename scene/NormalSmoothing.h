#pragma once
// Smoothing of corner normals at load (private to the scene).
#include "scene/Scene.h"

#include <cstdint>
#include <span>

namespace scene {

// Smooths the corner normals of one group's faces (groupFaces: their indices
// into `faces`, increasing). Corner by corner in face order, the corner's
// normal plus the normals of every corner of the group at exactly the same
// position (itself included, so it counts twice) is normalized and written to
// all of those corners. Later corners start from normals already written.
// Faces of other groups are never read or changed.
void SmoothGroupNormals(std::span<SceneFace> faces, std::span<const int32_t> groupFaces);

}  // namespace scene
