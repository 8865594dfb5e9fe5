#pragma once
// Readers of the generated geometry files for the tests, each applying the
// rules of the engine's loader for its format: the scene text with its
// octree and segment query, the ASE subset, and the MD2 layout. Everything
// comes out in engine space with the corner order the loaders build and
// texture coordinates as drawn.
#include "math/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace geometry_test {

struct DrawnUv {
    float u = 0.0f, v = 0.0f;
};

struct LoadedFace {
    std::array<math::Vector3, 3> position;
    std::array<DrawnUv, 3> uv;
};

// The models' face normal: normalize((P2 - P1) x (P0 - P1)).
math::Vector3 ModelFaceNormal(const LoadedFace& face);
// The scene's plane normal: normalize((p0 - p1) x (p2 - p1)).
math::Vector3 SceneFaceNormal(const LoadedFace& face);

// ---- Scene text ----
struct SceneGroupRecord {
    int index = -1;
    std::vector<std::string> textures;
    float frameDuration = 0.0f;
    int blendMode = 0, textureMode = 0, materialKind = 0, noCollision = 0, specular = 0, smoothNormals = 0;
};

struct SceneFaceRecord {
    int index = -1;
    int group = -1;
    LoadedFace face;
    math::Plane plane;
};

struct SceneRecord {
    int minPolygonsInNode = 0;
    std::vector<SceneGroupRecord> groups;  // at their own indices
    std::vector<SceneFaceRecord> faces;    // at their own indices
};

// Empty string on success, else what is wrong (a truncated file, an index
// out of range or given twice, a face naming a missing group).
std::string ReadScene(std::string_view text, SceneRecord& scene);

struct OctreeNode {
    math::Vector3 min, max;
    std::vector<int> faces;
    bool leaf = true;
    std::array<std::unique_ptr<OctreeNode>, 8> children;
};

// The tree over the scene's faces: a cube round the bounding box, split while
// the half-width is at least MinPolygonsInNode and faces touch the node; a
// face is listed where the box of one of its edges reaches strictly inside.
std::unique_ptr<OctreeNode> BuildOctree(const SceneRecord& scene);
int OctreeDepth(const OctreeNode& node);  // 0 for a lone root

struct SegmentHit {
    bool found = false;
    math::Vector3 point;
    math::Vector3 normal;
    int face = -1;
};

// The nearest crossing of the segment a-b with a collidable face, through the
// tree, with the angle-sum inside test.
SegmentHit SegmentQuery(const SceneRecord& scene, const OctreeNode& root, math::Vector3 a, math::Vector3 b);

// ---- ASE subset ----
// All objects of the file appended in order; empty string on success.
std::string ReadAse(std::string_view text, std::vector<LoadedFace>& faces);

// ---- MD2 ----
struct Md2Record {
    int skinWidth = 0, skinHeight = 0, frameSize = 0, vertexCount = 0;
    std::vector<std::array<int, 3>> triangleVertices;  // per loaded face: the vertex of corners 0, 1, 2
    std::vector<std::vector<LoadedFace>> frames;
    std::vector<std::vector<math::Vector3>> vertices;  // per frame, decoded, engine space
};

// Empty string on success; refuses counts and offsets that leave the file.
std::string ReadMd2(const std::vector<uint8_t>& bytes, Md2Record& model);

std::string ReadText(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::string& path);

}  // namespace geometry_test
