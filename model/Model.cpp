// The model record: keyframe storage, the derivations every loaded keyframe
// gets, the vertex buffer, the texture, the material and release.
#include "model/Model.h"

#include "math/BoxBounds.h"
#include "model/ModelFile.h"
#include "model/Normals.h"

#include "math/MathUtil.h"
#include "shell/Graphics.h"
#include "shell/Log.h"
#include "shell/platform/d3dx9.h"

#include <atomic>

using namespace math;

namespace model {

// Holds a model's keyframes in storage that several sets may share, and derives boxes, normals and
// planes from their corner positions. Once storage is published, a set copies it before writing,
// so the other holders keep what they had. A load empties the mesh with ReleaseMesh, sets the face
// count, sizes the buffers from it, then allocates, fills and derives each keyframe.
void KeyframeSet::Reset(size_t count)
{
    m_version = NextVersion();
    m_frames = std::make_shared<Storage>(count);
    m_published = false;
}

void KeyframeSet::clear()
{
    m_version = NextVersion();
    m_frames.reset();
    m_published = false;
}

// The caller gets a weak pointer, so it does not keep the storage alive. The flag makes the next
// write through Own work on a copy.
std::weak_ptr<const KeyframeSet::Storage> KeyframeSet::Publish()
{
    m_published = true;
    return m_frames;
}

// When the storage has already expired, the set is left empty and unpublished, and the caller has
// to build its own keyframes.
bool KeyframeSet::Share(const std::weak_ptr<const Storage>& published)
{
    m_version = NextVersion();
    m_frames = published.lock();
    m_published = m_frames != nullptr;
    return m_frames != nullptr;
}

uint64_t KeyframeSet::NextVersion()
{
    // One counter serves all sets, so two sets never carry the same number; it is atomic because
    // sets may change on different threads.
    static std::atomic<uint64_t> next{1};
    return next++;
}

KeyframeSet::Storage& KeyframeSet::Own()
{
    m_version = NextVersion();
    if (m_published) {
        m_frames = std::make_shared<Storage>(*m_frames);
        m_published = false;
    }
    // Made by Reset or copied just now: no other set holds this storage.
    return const_cast<Storage&>(*m_frames);
}

// Drops whatever the frame held. Only the capacity is set here; the code that fills the faces sets
// the count, as BuildMd2Keyframe does.
void Model::AllocateFrame(ModelFrame& frame, int capacity)
{
    frame = ModelFrame();
    frame.faces.resize(capacity);
    frame.capacity = capacity;
}

void Model::AllocateFrames(int keyframes, int faces)
{
    frameCount = keyframes;
    faceCount = faces;
    frames.Reset(static_cast<size_t>(keyframes));
    for (ModelFrame& frame : frames) AllocateFrame(frame, faces);
    AllocateFrame(current, faces);
}

// Needs faceCount set beforehand, since both buffers are sized at three corners per face.
bool Model::CreateVertexBuffer()
{
    if (faceCount == 0) {
        shell::LogWrite("  chyba: model nema ziadne trojuholniky");
        return false;
    }
    IDirect3DVertexBuffer9* created = nullptr;
    const UINT length = static_cast<UINT>(faceCount) * 3 * sizeof(ModelVertex);
    if (!g_pD3DDevice ||
        FAILED(g_pD3DDevice->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, kModelVertexFvf, D3DPOOL_DEFAULT,
                                                &created, nullptr))) {
        shell::LogWrite("  Chyba pri vytvarani VB");
        return false;
    }
    vertexBuffer.reset(created);
    shell::LogWrite("  Vertex Buffer vytvoreny");
    if (!indexed) return true;
    // 16-bit indices while every corner can be told apart by one.
    const UINT corners = static_cast<UINT>(faceCount) * 3;
    // Indices 0 to 65535 fit 16 bits: 21845 faces give 65535 corners and stay 16-bit, 21846 give
    // 65538 and need 32-bit.
    const D3DFORMAT format = corners <= 0x10000 ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
    IDirect3DIndexBuffer9* indices = nullptr;
    if (FAILED(g_pD3DDevice->CreateIndexBuffer(corners * (format == D3DFMT_INDEX16 ? 2 : 4), D3DUSAGE_WRITEONLY, format,
                                               D3DPOOL_DEFAULT, &indices, nullptr))) {
        shell::LogWrite("  Chyba pri vytvarani IB");
        // An indexed model keeps both buffers or neither.
        vertexBuffer.reset();
        return false;
    }
    indexBuffer.reset(indices);
    m_indexedKeyframes = 0;
    return true;
}

// LoadMd2 runs this on several threads at once, so it may write only to the frame it is given.
// Face normals come first because they overwrite all three corner normals.
void Model::DeriveFrame(ModelFrame& frame)
{
    ComputeBoxCorners(frame);
    if (faceNormals) ComputeFaceNormals(frame);
    if (smoothNormals) SmoothNormals(frame);
}

void Model::ComputeBoxCorners(ModelFrame& frame)
{
    BoxBounds box;
    for (const ModelFace& face : frame.faces)
        for (const Vector3& p : face.position) box.Add(p);
    const Vector3 lo = box.lo;
    const Vector3 hi = box.hi;
    // Corners 0 to 3 go round the box at the lowest y; corner i + 4 has the same x and z at the
    // highest y.
    frame.corners[0] = {lo.x, lo.y, lo.z};
    frame.corners[1] = {hi.x, lo.y, lo.z};
    frame.corners[2] = {hi.x, lo.y, hi.z};
    frame.corners[3] = {lo.x, lo.y, hi.z};
    frame.corners[4] = {lo.x, hi.y, lo.z};
    frame.corners[5] = {hi.x, hi.y, lo.z};
    frame.corners[6] = {hi.x, hi.y, hi.z};
    frame.corners[7] = {lo.x, hi.y, hi.z};
}

void Model::ComputeFaceNormals(ModelFrame& frame)
{
    for (ModelFace& face : frame.faces) {
        const Vector3& p0 = face.position[0];
        const Vector3& p1 = face.position[1];
        const Vector3& p2 = face.position[2];
        // (p2 - p1) x (p0 - p1): Vec3Cross takes its operands the other way round.
        const Vector3 n = NormalizeOrZero(Vec3Cross(Vec3Subtract(p0, p1), Vec3Subtract(p2, p1)));
        face.normal[0] = face.normal[1] = face.normal[2] = n;
        face.faceNormal = n;
        // A point p lies on the plane when dot(n, p) + planeD is 0: with n = (0, 1, 0) and p1 at y
        // = 5, planeD is -5.
        face.planeD = -Vec3Dot(n, p1);
    }
}

void Model::SmoothNormals(ModelFrame& frame) { SmoothNormalsGrouped(frame.faces); }

void Model::LoadTexture(const char* path, Color colorKey)
{
    shell::LogFormat("  Textura: %s", path);
    // The earlier texture is replaced even when loading fails, which leaves the model without one.
    texture = shell::LoadTextureFile(path, static_cast<UINT>(shell::g_graphicsSettings.textureMipLevels), colorKey);
    if (!texture)
        shell::LogFormat("  chyba pri vytvarani textury: %s", path);
    else
        shell::LogWrite("  Textura modelu vytvorena");
}

void Model::SetMaterial(Material m) { material = m; }

// LoadMd2 calls this first, so a load that stops early leaves no frames or faces. Texture and
// material stay. Clearing the frames gives up only this model's hold on shared storage.
void Model::ReleaseMesh()
{
    indexBuffer.reset();
    m_distinctCorners.clear();
    m_indexedKeyframes = 0;
    vertexBuffer.reset();
    frames.clear();
    current = ModelFrame();
    frameCount = 0;
    faceCount = 0;
}

void Model::Release()
{
    texture.reset();
    ReleaseMesh();
}

}  // namespace model
