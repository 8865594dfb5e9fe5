// Drawing a model: blend the keyframes into `current`, place it, test its
// bounding sphere against the camera, and stream it into the vertex buffer.
#include "model/Model.h"

#include "math/BoxBounds.h"

#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "shell/Graphics.h"
#include "shell/RenderStates.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <unordered_map>

using namespace math;

namespace model {

namespace {

// t is not clamped; InterpolateFrame passes a fraction from 0 up to but not including 1.
Vector3 Lerp(Vector3 from, Vector3 to, float t)
{
    return {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), from.z + t * (to.z - from.z)};
}

// What a corner puts into its vertex, bit for bit, but the colour (one for the whole model).
bool SameCorner(const ModelFace& a, int i, const ModelFace& b, int j)
{
    return std::memcmp(&a.position[i], &b.position[j], sizeof(Vector3)) == 0 &&
           std::memcmp(&a.normal[i], &b.normal[j], sizeof(Vector3)) == 0 &&
           std::memcmp(&a.uv[i], &b.uv[j], sizeof(ModelTexCoord)) == 0;
}

uint64_t CornerHash(const ModelFace& face, int i)
{
    uint32_t words[8];
    std::memcpy(words, &face.position[i], 12);
    std::memcpy(words + 3, &face.normal[i], 12);
    std::memcpy(words + 6, &face.uv[i], 8);
    uint64_t hash = 14695981039346656037ull;
    for (uint32_t word : words) hash = (hash ^ word) * 1099511628211ull;
    return hash;
}

bool SameCorner(const ModelFrame& frame, uint32_t a, uint32_t b)
{
    return SameCorner(frame.faces[a / 3], int(a % 3), frame.faces[b / 3], int(b % 3));
}

// Splits each group of `first` (corner -> the group's first corner) whose
// corners differ in this keyframe into the groups of the corners alike in it.
void SplitGroups(const ModelFrame& frame, std::vector<uint32_t>& first)
{
    // A group's first corner -> the first corners of the groups split off it here.
    std::unordered_map<uint32_t, std::vector<uint32_t>> splitOff;
    for (uint32_t corner = 0; corner < first.size(); ++corner) {
        const uint32_t group = first[corner];
        if (group == corner || SameCorner(frame, corner, group)) continue;
        std::vector<uint32_t>& groups = splitOff[group];
        first[corner] = corner;
        for (const uint32_t other : groups)
            if (SameCorner(frame, corner, other)) {
                first[corner] = other;
                break;
            }
        if (first[corner] == corner) groups.push_back(corner);
    }
}

// For each corner (face x 3 + corner) the first corner alike to it, bit for
// bit, in every keyframe. The groups alike in keyframe 0 are found through a
// hash of the corners' bits; each later keyframe is then read in order, and
// only the groups it tells apart are split (in most models none are). Every
// group keeps its first corner: the result is the same as comparing each
// corner with every earlier one in every keyframe.
std::vector<uint32_t> FirstAlikeCorners(const KeyframeSet& keyframes, uint32_t corners)
{
    std::vector<uint32_t> first(corners);
    const ModelFrame& frame0 = keyframes[0];
    std::unordered_multimap<uint64_t, uint32_t> seen;  // a corner's hash -> the first corners of that hash
    seen.reserve(corners);
    for (uint32_t corner = 0; corner < corners; ++corner) {
        const uint64_t hash = CornerHash(frame0.faces[corner / 3], int(corner % 3));
        first[corner] = corner;
        for (auto [at, end] = seen.equal_range(hash); at != end; ++at)
            if (SameCorner(frame0, at->second, corner)) {
                first[corner] = at->second;
                break;
            }
        if (first[corner] == corner) seen.emplace(hash, corner);
    }
    for (size_t k = 1; k < keyframes.size(); ++k) {
        const ModelFrame& frame = keyframes[k];
        for (uint32_t corner = 0; corner < corners; ++corner)
            if (first[corner] != corner && !SameCorner(frame, corner, first[corner])) {
                SplitGroups(frame, first);
                break;
            }
    }
    return first;
}

}  // namespace

void Model::Draw()
{
    // Also catches a negative or NaN frameTime, which would blend outside the keyframes.
    if (!(frameTime >= 0.0f && frameTime < static_cast<float>(frameCount))) frameTime = 0.0f;
    if (!vertexBuffer) return;
    const FilledVertices wanted{vertexBuffer.get(), frames.Version(), std::bit_cast<uint32_t>(frameTime),
                                PackColor(color), faceCount, frameCount};
    // The vertex buffer still holding this blend, its faces are not blended
    // again: only the box, which places and culls the model.
    const bool blended = wanted != m_filled;
    if (blended)
        InterpolateFrame(current);
    else
        CopyBox(current);
    const Matrix4 world = ComposeWorldMatrix(position, rotation, scale);
    UpdateWorldBounds(current, world);
    if (cull && !scene::g_camera.IsSphereVisible(current.worldCenter, current.worldRadius)) return;
    if (indexed && m_indexedKeyframes != frames.Version() && !CornersIndexed()) return;
    g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
    if (wanted == m_filled) {
        DrawBuffer();
        return;
    }
    m_filled = {};
    if (!blended) InterpolateFrame(current);
    if (!FillBuffer(current)) return;
    m_filled = wanted;
    DrawBuffer();
}

void Model::InterpolateFrame(ModelFrame& out)
{
    const int k = static_cast<int>(frameTime);
    const int next = (k + 1 == frameCount) ? 0 : k + 1;
    const float t = frameTime - static_cast<float>(k);
    const KeyframeSet& keyframes = frames;  // read only: shared keyframes stay shared
    const ModelFrame& from = keyframes[k];
    const ModelFrame& to = keyframes[next];
    for (int i = 0; i < faceCount; ++i) {
        const ModelFace& a = from.faces[i];
        ModelFace& face = out.faces[i];
        if (t == 0.0f) {
            face = a;
            continue;
        }
        const ModelFace& b = to.faces[i];
        for (int j = 0; j < 3; ++j) {
            face.position[j] = Lerp(a.position[j], b.position[j], t);
            face.normal[j] = Lerp(a.normal[j], b.normal[j], t);  // not renormalised
            face.uv[j] = a.uv[j];
        }
        face.faceNormal = Lerp(a.faceNormal, b.faceNormal, t);
        face.planeD = a.planeD + t * (b.planeD - a.planeD);
    }
    CopyBox(out);
}

void Model::CopyBox(ModelFrame& out) const
{
    const KeyframeSet& keyframes = frames;
    const ModelFrame& from = keyframes[static_cast<size_t>(frameTime)];
    std::copy(std::begin(from.corners), std::end(from.corners), std::begin(out.corners));  // the box is not blended
}

void Model::UpdateWorldBounds(ModelFrame& frame, const Matrix4& worldMatrix)
{
    BoxBounds box;
    // A rotation can turn any of the eight corners into an extreme, so transforming just the
    // minimum and maximum would not do.
    for (const Vector3& corner : frame.corners) box.Add(TransformPoint(corner, worldMatrix));
    const Vector3 lo = box.lo;
    const Vector3 hi = box.hi;
    frame.worldMin = lo;
    frame.worldMax = hi;
    frame.worldCenter = {(lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f, (lo.z + hi.z) / 2.0f};
    // Half the diagonal, so the sphere encloses the box. A box from (0, 0, 0) to (2, 4, 4) has its
    // centre at (1, 2, 2) and radius 3.
    frame.worldRadius = Vec3Length(Vec3Subtract(lo, frame.worldCenter));
}

void Model::FillAndDrawBuffer(const ModelFrame& frame)
{
    m_filled = {};
    if (indexed && m_indexedKeyframes != frames.Version() && !CornersIndexed()) return;
    if (FillBuffer(frame)) DrawBuffer();
}

// Corners are alike when they are in every keyframe: blended, they then stay alike.
bool Model::CornersIndexed()
{
    m_indexedKeyframes = 0;
    m_filled = {};  // the vertex buffer's layout follows the corners found
    m_distinctCorners.clear();
    const KeyframeSet& keyframes = frames;  // read only: shared keyframes stay shared
    if (!indexBuffer || keyframes.empty()) return false;
    void* locked = nullptr;
    if (FAILED(indexBuffer->Lock(0, 0, &locked, 0)) || !locked) return false;
    const bool wide = indexBuffer->Format() == D3DFMT_INDEX32;
    const uint32_t corners = uint32_t(faceCount) * 3;
    // first[c] becomes c's distinct index once c's first corner has one.
    std::vector<uint32_t> first = FirstAlikeCorners(keyframes, corners);
    for (uint32_t corner = 0; corner < corners; ++corner) {
        uint32_t index = first[first[corner]];
        if (first[corner] == corner) {
            index = uint32_t(m_distinctCorners.size());
            m_distinctCorners.push_back(corner);
        }
        first[corner] = index;
        if (wide)
            static_cast<uint32_t*>(locked)[corner] = index;
        else
            static_cast<uint16_t*>(locked)[corner] = uint16_t(index);
    }
    indexBuffer->Unlock();
    m_indexedKeyframes = keyframes.Version();
    return true;
}

bool Model::FillBuffer(const ModelFrame& frame)
{
    void* locked = nullptr;
    if (FAILED(vertexBuffer->Lock(0, 0, &locked, 0)) || !locked) return false;
    auto* vertex = static_cast<ModelVertex*>(locked);
    const D3DCOLOR diffuse = PackColor(color);
    if (indexed) {
        for (const uint32_t corner : m_distinctCorners) {
            const ModelFace& face = frame.faces[corner / 3];
            const int j = int(corner % 3);
            *vertex++ = {face.position[j], face.normal[j], diffuse, face.uv[j].u, -face.uv[j].v};
        }
        vertexBuffer->Unlock();
        return true;
    }
    for (int i = 0; i < faceCount; ++i)
        for (int j = 0; j < 3; ++j) {
            const ModelFace& face = frame.faces[i];
            *vertex++ = {face.position[j], face.normal[j], diffuse, face.uv[j].u, -face.uv[j].v};
        }
    vertexBuffer->Unlock();
    return true;
}

void Model::DrawBuffer()
{
    g_pD3DDevice->SetTexture(0, texture.get());
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    g_pD3DDevice->SetMaterial(&material);
    shell::SetLighting(lighting);
    shell::SetSpecular(specular);
    g_pD3DDevice->SetStreamSource(0, vertexBuffer.get(), 0, sizeof(ModelVertex));
    g_pD3DDevice->SetFVF(kModelVertexFvf);
    if (indexed) {
        g_pD3DDevice->SetIndices(indexBuffer.get());
        g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(m_distinctCorners.size()), 0,
                                           static_cast<UINT>(faceCount));
    } else {
        g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(faceCount));
    }
    shell::TextureCombineDefault();
}

}  // namespace model
