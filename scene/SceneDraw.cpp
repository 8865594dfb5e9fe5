#include "math/Geometry.h"
#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "shell/FrameClock.h"
#include "shell/Graphics.h"
#include "shell/RenderStates.h"

using namespace math;

namespace scene {

namespace {

constexpr int32_t kOpaque = 0;
constexpr int32_t kAlphaBlended = 1;
constexpr int32_t kAdditive = 2;

constexpr int32_t kOneTexture = 0;
constexpr int32_t kAnimatedTextures = 1;
constexpr int32_t kTwoLayers = 2;

// A face is drawn unless the eye lies behind its plane; seen edge-on it is
// drawn. True when any face changed sides since the last marking.
bool MarkVisibleFaces(Scene& scene, Vector3 eye)
{
    bool changed = false;
    for (SceneFace& face : scene.faces) {
        const uint8_t visible = PlaneDotCoord(face.plane, eye) < 0.0f ? 0 : 1;
        changed |= visible != face.visible;
        face.visible = visible;
    }
    return changed;
}

SceneVertex MakeVertex(const SceneFace& face, int k)
{
    return {face.position[k], face.normal[k], face.uv[k], face.uv2[k]};
}

// The visible faces group by group, each group's faces in index order; the
// buffer has room for every face, so it never overflows.
void FillSceneVertexBuffer(Scene& scene)
{
    scene.visibleFaceCount = 0;
    void* locked = nullptr;
    const bool writable = scene.vertexBuffer->Lock(0, 0, &locked, 0) >= 0;
    auto* vertices = static_cast<SceneVertex*>(locked);
    int32_t n = 0;
    for (SceneGroup& group : scene.groups) {
        group.firstVertex = n;
        group.visibleCount = 0;
        for (const int32_t f : group.faceIndices) {
            const SceneFace& face = scene.faces[f];
            if (!face.visible) continue;
            if (writable)
                for (int k = 0; k < 3; ++k) vertices[n + k] = MakeVertex(face, k);
            ++scene.visibleFaceCount;
            n += 3;
            ++group.visibleCount;
        }
    }
    if (writable) scene.vertexBuffer->Unlock();
    scene.vertexBufferCurrent = writable;
}

void SetGroupMaterial(int32_t kind)
{
    const Color white{1, 1, 1, 1}, ambient{0.3f, 0.3f, 0.3f, 0.3f}, none{0, 0, 0, 0};
    Material material;
    if (kind == 0) material = MakeMaterial(ambient, white, none, {0.5f, 0.5f, 0.5f, 0.5f}, 0.0f);
    if (kind == 1) material = MakeMaterial(ambient, white, white, {0.2f, 0.2f, 0.2f, 0.2f}, 5.0f);
    g_pD3DDevice->SetMaterial(&material);
}

void SetGroupBlend(int32_t mode)
{
    if (mode == kOpaque) shell::BlendOff();
    if (mode == kAlphaBlended) shell::BlendAlpha();
    if (mode == kAdditive) shell::BlendAdditive();
}

// One step at most per drawn frame: the excess over frameDuration is dropped.
void AdvanceAnimation(SceneGroup& group)
{
    group.frameTimer += shell::g_frameClock.FrameMs(1.0f);
    if (group.frameTimer > group.frameDuration) {
        ++group.currentFrame;
        group.frameTimer = 0.0f;
        if (group.currentFrame == group.textureCount) group.currentFrame = 0;
    }
}

void SetGroupTextures(SceneGroup& group)
{
    switch (group.textureMode) {
    case kOneTexture: g_pD3DDevice->SetTexture(0, group.textures[0].get()); break;
    case kAnimatedTextures:
        AdvanceAnimation(group);
        g_pD3DDevice->SetTexture(0, group.textures[group.currentFrame].get());
        break;
    case kTwoLayers:
        // Layer 1 is addressed by uv2 and added signed: layer 0 x lit colour + layer 1 - 0.5.
        g_pD3DDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        g_pD3DDevice->SetTexture(0, group.textures[0].get());
        g_pD3DDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        g_pD3DDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
        g_pD3DDevice->SetTexture(1, group.textures[1].get());
        break;
    default: break;  // the stages keep what they hold
    }
}

// States are set and reset even for a group with no visible face, so its
// animation runs on while it is out of sight.
void DrawGroup(SceneGroup& group)
{
    SetGroupMaterial(group.materialKind);
    SetGroupBlend(group.blendMode);
    shell::SetSpecular(group.specular != 0 ? 1 : 0);
    shell::SetLighting(1);
    SetGroupTextures(group);
    if (group.visibleCount > 0)
        g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(group.firstVertex),
                                    static_cast<UINT>(group.visibleCount));
    g_pD3DDevice->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    shell::TextureCombineDefault();
}

}  // namespace

void Scene::DrawScene(const std::function<void()>& afterOpaque)
{
    // An empty scene (not loaded, or refused) and one whose buffer could not be
    // created have nothing to draw.
    if (!g_pD3DDevice || !vertexBuffer) {
        if (afterOpaque) afterOpaque();
        return;
    }
    const Matrix4 world = IdentityMatrix();
    g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
    if (MarkVisibleFaces(*this, g_camera.eye) || !vertexBufferCurrent) FillSceneVertexBuffer(*this);
    g_pD3DDevice->SetStreamSource(0, vertexBuffer.get(), 0, sizeof(SceneVertex));
    g_pD3DDevice->SetFVF(kSceneVertexFormat);
    shell::SetLighting(1);
    // Opaque groups first, so that blended ones cover what is already drawn;
    // groups of any other blend mode are never drawn.
    for (const int32_t pass : {kOpaque, kAlphaBlended, kAdditive}) {
        for (SceneGroup& group : groups)
            if (group.blendMode == pass) DrawGroup(group);
        if (pass == kOpaque && afterOpaque) {
            afterOpaque();
            g_pD3DDevice->SetStreamSource(0, vertexBuffer.get(), 0, sizeof(SceneVertex));
            g_pD3DDevice->SetFVF(kSceneVertexFormat);
        }
    }
    shell::TextureCombineDefault();
}

}  // namespace scene
