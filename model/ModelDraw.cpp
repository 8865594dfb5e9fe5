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
#include <iterator>

using namespace math;

namespace model {

namespace {

Vector3 Lerp(Vector3 from, Vector3 to, float t)
{
    return {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), from.z + t * (to.z - from.z)};
}

}  // namespace

void Model::Draw()
{
    // Also catches a negative or NaN frameTime, which would blend outside the keyframes.
    if (!(frameTime >= 0.0f && frameTime < static_cast<float>(frameCount))) frameTime = 0.0f;
    if (!vertexBuffer) return;
    InterpolateFrame(current);
    const Matrix4 world = ComposeWorldMatrix(position, rotation, scale);
    UpdateWorldBounds(current, world);
    if (cull && !scene::g_camera.IsSphereVisible(current.worldCenter, current.worldRadius)) return;
    g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
    const FilledVertices wanted{vertexBuffer.get(), frames.Version(), std::bit_cast<uint32_t>(frameTime),
                                PackColor(color), faceCount, frameCount};
    if (wanted == m_filled) {
        DrawBuffer();
        return;
    }
    m_filled = {};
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
    std::copy(std::begin(from.corners), std::end(from.corners), std::begin(out.corners));  // the box is not blended
}

void Model::UpdateWorldBounds(ModelFrame& frame, const Matrix4& worldMatrix)
{
    BoxBounds box;
    for (const Vector3& corner : frame.corners) box.Add(TransformPoint(corner, worldMatrix));
    const Vector3 lo = box.lo;
    const Vector3 hi = box.hi;
    frame.worldMin = lo;
    frame.worldMax = hi;
    frame.worldCenter = {(lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f, (lo.z + hi.z) / 2.0f};
    frame.worldRadius = Vec3Length(Vec3Subtract(lo, frame.worldCenter));
}

void Model::FillAndDrawBuffer(const ModelFrame& frame)
{
    m_filled = {};
    if (FillBuffer(frame)) DrawBuffer();
}

bool Model::FillBuffer(const ModelFrame& frame)
{
    void* locked = nullptr;
    if (FAILED(vertexBuffer->Lock(0, 0, &locked, 0)) || !locked) return false;
    auto* vertex = static_cast<ModelVertex*>(locked);
    const D3DCOLOR diffuse = PackColor(color);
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
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(faceCount));
    shell::TextureCombineDefault();
}

}  // namespace model
