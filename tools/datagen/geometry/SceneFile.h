#pragma once
// The ".geo" scene text: a header, one block per group, one block per face.
// Every value follows a label word (the loader reads labels and never
// compares them); face corners are five bare reals x y z u v each.
#include "tools/datagen/geometry/Mesh.h"

#include <string>
#include <vector>

namespace geometry {

struct SceneGroup {
    std::vector<std::string> textures;  // paths under "textures/"; mode 2 lists layer 0 then layer 1
    float frameDuration = 0.0f;         // milliseconds per texture of an animated group
    int blendMode = 0;                  // 0 opaque, 1 alpha-blended (colour-keyed holes), 2 additive
    int textureMode = 0;                // 0 one texture, 1 animated textures, 2 two layers
    int materialKind = 0;               // 0 matte, 1 shiny (white specular)
    int noCollision = 0;                // 1: sparks pass through
    int specular = 0;                   // 1: specular lighting on
    int smoothNormals = 0;              // 1: corner normals averaged at load (rounded parts)
    Mesh faces;                         // outward corner order of Mesh.h; uv as drawn
};

struct SceneDescription {
    int minPolygonsInNode = 0;  // the octree's smallest node half-width, world units
    std::vector<SceneGroup> groups;
};

// The loader's plane normal is (p0 - p1) x (p2 - p1), so each face is written
// a, c, b to keep it pointing out of the mesh.
std::string FormatScene(const SceneDescription& scene);

}  // namespace geometry
