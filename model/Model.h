#pragma once
// A triangle mesh held as keyframes, and at the same time the one instance
// that is drawn with it: the game writes position, rotation, scale, colour and
// frameTime, then calls Draw. Meshes come from ASE text files (InitAse and
// LoadAseFrame) or MD2 binary files (LoadMd2). Models loaded from the same
// MD2 bytes with the same flags hold one set of keyframes (KeyframeSet); each
// keeps its own texture, material, instance fields and vertex buffer.
//
// A file that can't be read, or that a loader refuses, is reported in the log.
// InitAse and LoadMd2 then leave the model empty (no keyframes, no vertex
// buffer), and it draws nothing; LoadAseFrame leaves its keyframe as it was.
#include "math/Types.h"
#include "shell/DeviceResource.h"
#include "shell/platform/d3d9.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace model {

// A texture coordinate as stored; the v is negated when the vertex buffer is filled.
struct ModelTexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

// One triangle. Corner order is the reverse of the file's (A, B, C).
struct ModelFace {
    math::Vector3 position[3];  // model space
    ModelTexCoord uv[3];        // (0, 0) where the file gives none
    math::Vector3 normal[3];    // vertex normals
    math::Vector3 faceNormal;   // unit normal; (0, 0, 0) for a triangle of no area
    float planeD = 0.0f;        // the face lies in faceNormal . p + planeD = 0
};

// One keyframe: every frame of a model holds faceCount faces in the same
// triangle order, so frames blend face by face and corner by corner.
struct ModelFrame {
    int32_t capacity = 0;  // face slots allocated, always the model's faceCount
    int32_t count = 0;     // faces filled so far by the ASE reader
    std::vector<ModelFace> faces;
    math::Vector3 worldMin;      // world-space box of the drawn frame (written by Draw)
    math::Vector3 worldMax;
    math::Vector3 corners[8];    // model-space box corners, bottom four then top four
    math::Vector3 worldCenter;   // written by Draw
    float worldRadius = 0.0f;  // |worldMin - worldCenter|, written by Draw
};

// MD2 keyframes are built on the calling thread alone while this is set:
// for a fuzzer, which loads one small model after another, starting threads
// costs far more than the work they share.
void SetMd2KeyframesInline(bool buildInline);

// A model's keyframes, which models loaded from the same file hold together:
// the geometry is the file's, whatever skin each model wears. Reading never
// copies; the first write through a model whose keyframes are shared gives
// that model its own copy first, so no model ever changes another's.
class KeyframeSet {
public:
    using Storage = std::vector<ModelFrame>;

    size_t size() const { return m_frames ? m_frames->size() : 0; }
    bool empty() const { return size() == 0; }
    const ModelFrame& operator[](size_t i) const { return (*m_frames)[i]; }
    ModelFrame& operator[](size_t i) { return Own()[i]; }
    const ModelFrame* data() const { return m_frames ? m_frames->data() : nullptr; }
    ModelFrame* data() { return empty() ? nullptr : Own().data(); }
    const ModelFrame* begin() const { return data(); }
    const ModelFrame* end() const { return data() + size(); }
    ModelFrame* begin() { return data(); }
    ModelFrame* end() { return data() + size(); }

    // count empty keyframes of this model's own.
    void Reset(size_t count);
    void clear();
    // The keyframes as they stand, for other models to Share while any model
    // holds them. A later write through this set writes to a copy.
    std::weak_ptr<const Storage> Publish();
    // Holds the keyframes that `published` still watches; false once they are gone.
    bool Share(const std::weak_ptr<const Storage>& published);
    bool SharedWith(const KeyframeSet& other) const { return m_frames && m_frames == other.m_frames; }
    // Names what the keyframes hold: a number no other content ever had,
    // taken anew at every change (and at every access that could write), so
    // that two sets of one version hold the same keyframes.
    uint64_t Version() const { return m_version; }

private:
    Storage& Own();
    static uint64_t NextVersion();
    std::shared_ptr<const Storage> m_frames;
    bool m_published = false;  // m_frames may be held by models still to come
    uint64_t m_version = NextVersion();
};

// The 36-byte vertex of model drawing.
struct ModelVertex {
    math::Vector3 position;
    math::Vector3 normal;
    D3DCOLOR diffuse = 0;  // packed ARGB
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(ModelVertex) == 36);
constexpr DWORD kModelVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x152

class Model {
public:
    Model() = default;
    ~Model() { Release(); }
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Prepares frameCount empty keyframes sized by the faces of the ASE file
    // at path, and the vertex buffer. Must precede LoadAseFrame.
    void InitAse(int frameCount, const char* path);
    // Fills keyframe frameIndex (0 .. frameCount - 1) from an ASE file; every
    // object of the file is appended to that one keyframe.
    void LoadAseFrame(int frameIndex, const char* path);
    // Reads an MD2 file and builds frameCount keyframes from its first frames.
    // Takes the place of InitAse and LoadAseFrame.
    void LoadMd2(const char* path, int frameCount);
    // Texels of exactly colorKey (packed ARGB) become transparent black.
    void LoadTexture(const char* path, math::Color colorKey);
    void SetMaterial(math::Material m);

    // Draws once with the instance fields below; resets frameTime to 0 when
    // it lies outside 0 .. frameCount.
    void Draw();
    // Releases the texture and the vertex buffer and frees every frame. The
    // owner calls it before the device goes; the destructor calls it too.
    void Release();

    // Load-time derivations, run on each loaded keyframe.
    void AllocateFrame(ModelFrame& frame, int capacity);
    // Corners 0-3 at min.y: (min.x, min.z), (max.x, min.z), (max.x, max.z),
    // (min.x, max.z); corners 4-7 the same at max.y. The box starts at
    // +-10000, so an axis lying wholly beyond that keeps the start value.
    void ComputeBoxCorners(ModelFrame& frame);
    // The flat normal of each face into faceNormal and all three corners.
    void ComputeFaceNormals(ModelFrame& frame);
    // Every corner gets the normal of all corners at exactly its position,
    // summed one at a time in face and corner order and normalised after
    // every addition.
    void SmoothNormals(ModelFrame& frame);

    // The drawn frame: keyframe floor(frameTime) blended toward the next one
    // (keyframe 0 after the last) by the fraction of frameTime.
    void InterpolateFrame(ModelFrame& out);
    void UpdateWorldBounds(ModelFrame& frame, const math::Matrix4& worldMatrix);
    // Writes the frame's vertices into the vertex buffer and draws them.
    void FillAndDrawBuffer(const ModelFrame& frame);

    shell::VertexBufferHandle vertexBuffer;  // faceCount x 3 vertices, rewritten every draw
    shell::IndexBufferHandle indexBuffer;    // indexed: faceCount x 3 indices into the distinct corners
    shell::TextureHandle texture;             // empty: drawn untextured
    math::Material material;
    KeyframeSet frames;                                    // the keyframes as loaded
    ModelFrame current;                                    // rebuilt from frames on every draw
    math::Vector3 position;                                // world units
    math::Vector3 rotation;                                // radians: x pitch, y yaw, z roll
    math::Vector3 scale = {1.0f, 1.0f, 1.0f};              // along the world axes, after the rotation
    math::Color color = {255.0f, 255.0f, 255.0f, 255.0f};  // vertex colour; 255 packs like 1
    bool lighting = true;
    bool specular = false;
    bool textured = true;       // false: the vertex colour alone
    bool cull = true;           // skip the draw when the camera can't see the bounding sphere
    bool smoothNormals = true;  // read while a frame loads: set before loading
    bool faceNormals = true;    // read while a frame loads: set before loading
    // Draws through an index buffer, each distinct corner once in the vertex
    // buffer: corners alike (position, normal and texture coordinates, bit
    // for bit, in every keyframe) become one vertex, which the device then
    // transforms and lights once for all the triangles that share it. The
    // same triangles in the same order: the same pixels. Set before loading:
    // the index is found as the model loads (and again at the first draw after
    // its keyframes changed).
    bool indexed = false;
    float frameTime = 0.0f;     // keyframe position: integer part keyframe, fraction blend
    int32_t faceCount = 0;      // triangles in every frame
    int32_t frameCount = 0;     // keyframes

private:
    // What Draw last wrote into the vertex buffer: the same keyframes, blend
    // position, colour and sizes give the same vertices, which the buffer
    // (and the device's copy of it) then still holds. A block drawn a
    // hundred times a frame, or a bomb, is written once, not at every draw.
    struct FilledVertices {
        const IDirect3DVertexBuffer9* buffer = nullptr;
        uint64_t keyframes = 0;
        uint32_t frameTimeBits = 0;
        D3DCOLOR diffuse = 0;
        int32_t faces = 0;
        int32_t frames = 0;
        bool operator==(const FilledVertices&) const = default;
    };
    bool FillBuffer(const ModelFrame& frame);
    // The box corners of keyframe floor(frameTime) into out, as InterpolateFrame writes them.
    void CopyBox(ModelFrame& out) const;
    void DrawBuffer();
    FilledVertices m_filled;

    // Indexed: the index buffer and m_distinctCorners made for the keyframes
    // as they are now (found again once they changed); false when that failed.
    bool CornersIndexed();
    // For each distinct corner, the first corner (face x 3 + corner) that is it.
    std::vector<uint32_t> m_distinctCorners;
    uint64_t m_indexedKeyframes = 0;  // the keyframes' version they were found for

    // Sets frameCount and faceCount and allocates the keyframes and `current`.
    void AllocateFrames(int keyframes, int faces);
    // faceCount x 3 vertices (and, indexed, as many indices); logs the
    // outcome. A model with no faces gets none.
    bool CreateVertexBuffer();
    // The derivations a loaded keyframe gets, as the flags ask.
    void DeriveFrame(ModelFrame& frame);
    // Frees the vertex buffer and the frames, keeping texture and material.
    void ReleaseMesh();
};

}  // namespace model
