#pragma once
// The arena's static geometry: one triangle soup read from a ".geo" text file,
// drawn every frame with per-face back-face culling, with an octree over its
// faces that answers segment queries (sparks bouncing off the scene).
//
// The scene is loaded once at start-up and never changes afterwards, except
// for the per-frame drawing fields and the result of the last query. A file
// that can't be read or doesn't follow the format leaves the scene empty: it
// draws nothing and no query hits.
#include "math/Types.h"
#include "scene/SceneLayout.h"
#include "shell/DeviceResource.h"
#include "shell/platform/d3d9.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace scene {

struct OctreeNode;      // private to the scene (scene/Octree.h)
struct CollisionIndex;  // private to the scene (scene/CollisionIndex.h)

struct TexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

// Faces that share textures and drawing settings.
struct SceneGroup {
    std::vector<shell::TextureHandle> textures;  // textureCount slots; a slot stays empty when its file fails to load
    int32_t textureCount = 0;
    float frameDuration = 0.0f;  // milliseconds each texture of an animated group stays on
    float frameTimer = 0.0f;     // milliseconds accumulated toward the next animation step
    int32_t currentFrame = 0;    // the texture an animated group shows
    int32_t noCollision = 0;     // non-zero: segment queries ignore the group's faces
    int32_t materialKind = 0;    // 0 or 1: the lighting material; any other: all-zero material
    int32_t blendMode = 0;       // 0 opaque, 1 alpha-blended, 2 additive; any other: never drawn
    int32_t textureMode = 0;     // 0 one texture, 1 animated textures, 2 two layers; other: none set
    int32_t specular = 0;        // non-zero: specular lighting while drawn
    int32_t smoothNormals = 0;   // 1: corner normals smoothed at load, within the group only
    int32_t visibleCount = 0;    // faces of the group in the vertex buffer this frame
    int32_t firstVertex = 0;     // the group's first vertex in the vertex buffer this frame
    std::vector<int32_t> faceIndices;  // the group's faces, in increasing order (drawing and smoothing walk them)
};

// One triangle, corners 0, 1, 2.
struct SceneFace {
    math::Vector3 position[3];  // as read
    TexCoord uv[3];             // first layer, as read
    TexCoord uv2[3];            // second layer: (x / 64, z / 64), a 64-unit tile projected onto the ground
    math::Vector3 normal[3];    // the face normal, smoothed at load if the group asks for it
    math::Plane plane;          // PlaneFromPoints(position[0..2]); its unit normal points to the front side
    uint8_t visible = 0;        // 1 when drawn this frame (the eye is not behind the plane)
    int32_t index = 0;          // the face's own index, as read
    int32_t group = 0;          // index into Scene::groups
};

// The scene's vertex format (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2).
struct SceneVertex {
    math::Vector3 position;
    math::Vector3 normal;
    TexCoord uv;   // layer 0
    TexCoord uv2;  // layer 1
};
static_assert(sizeof(SceneVertex) == kSceneVertexSize);
constexpr DWORD kSceneVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;

struct Scene {
    shell::VertexBufferHandle vertexBuffer;  // room for every face; holds this frame's visible faces
    std::unique_ptr<OctreeNode> root;
    std::unique_ptr<CollisionIndex> collision;  // what the segment query reads, built from root at load
    int32_t MinPolygonsInNode = 0;  // the octree's subdivision threshold: a half-width in world units
    int32_t NumGroups = 0;
    std::vector<SceneGroup> groups;  // NumGroups entries
    int32_t NumFaces = 0;
    std::vector<SceneFace> faces;  // NumFaces entries, faces[f].index == f
    int32_t visibleFaceCount = 0;  // faces written to the vertex buffer this frame
    // The vertex buffer holds the faces marked visible now. Faces never move
    // after loading, so while the eye keeps every face on the same side the
    // buffer is drawn again as it is, unwritten (and so not sent again).
    bool vertexBufferCurrent = false;

    // The last segment query. A query clears hitFound only: after a miss the
    // other fields keep the last hit.
    uint8_t hitFound = 0;
    math::Vector3 hitPoint;   // the crossing nearest to the segment's start
    math::Vector3 hitNormal;  // unit normal of the face hit, toward its front side
    int32_t hitMaterialKind = 0;
    int32_t hitBlendMode = 0;
    int32_t hitTextureMode = 0;

    Scene();
    ~Scene();
    Scene(Scene&&) noexcept;
    Scene& operator=(Scene&&) noexcept;

    // Reads the file, loads its textures, creates the vertex buffer, smooths
    // normals and builds the octree, writing every step to the log. A file
    // that can't be opened or doesn't follow the format is refused with a
    // "chyba" line and leaves the scene empty. True when the scene loaded.
    // Needs the device and the graphics settings.
    bool LoadScene(const char* path);

    // Draws the faces that turn their front to the camera's eye: opaque groups
    // first, then alpha-blended, then additive. Once per game frame, after
    // UpdateCamera and between BeginScene and EndScene. Advances animated
    // textures by the last frame's duration. `afterOpaque`, when given, runs
    // between the opaque groups and the others (at once when there is
    // nothing to draw): what it draws behind the opaque faces is only filled
    // in where they left the depth buffer clear.
    void DrawScene(const std::function<void()>& afterOpaque = {});

    // Whether the segment from a to b crosses a face of the scene (faces of
    // noCollision groups excluded); on a hit, hitPoint and hitNormal hold the
    // crossing nearest to a. The result is also kept in hitFound.
    bool SegmentQuery(math::Vector3 a, math::Vector3 b);
};

extern Scene g_scene;

// Starts reading and checking the scene file at path on another thread, so
// that LoadScene of the same path (the next one) finds the file read: it logs
// and refuses exactly what it would after reading the file itself.
void PrefetchSceneFile(const char* path);

}  // namespace scene
