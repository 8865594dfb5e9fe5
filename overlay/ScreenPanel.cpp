/*
 * Builds a rotated, textured quad from a panel's public fields and draws it with one call.
 * CreatePanel must come first, since it makes the slots that AddFrame fills in order of its calls.
 * Draw then settles which frame to show, recomputes the corners and sends them. A small scope
 * guard beside it switches the device's depth states off and later puts them back.
 */
#include "overlay/ScreenPanel.h"

#include "math/MathUtil.h"
#include "shell/Graphics.h"
#include "shell/Log.h"

#include <algorithm>

using namespace math;

namespace overlay {

ScreenPanel g_background;

namespace {
constexpr float kHalfTurn = 3.14f;  // the corner angles use 3.14, not pi
}  // namespace

void ScreenPanel::CreatePanel(float width, float height, int frameCapacity)
{
    shell::LogFormat("Vytvaram 2D Panel NumFrames: %d", frameCapacity);
    // Clearing first destroys textures of an earlier use; resize alone would keep them in the
    // reused slots.
    m_textures.clear();
    // A negative capacity would become a huge size_t, so it counts as zero.
    m_textures.resize(size_t(std::max(0, frameCapacity)));
    m_vertices = {};
    m_frameCount = 0;
    m_width = width;
    m_height = height;
    UpdateVertices();
}

void ScreenPanel::AddFrame(const char* path, Color colorKey)
{
    shell::LogFormat("  AddFrame: %d %s", m_frameCount, path);
    if (m_frameCount >= int(m_textures.size())) {
        shell::LogFormat("  chyba: panel ma miesto len pre %d textury", int(m_textures.size()));
        return;
    }
    shell::TextureHandle& slot = m_textures[size_t(m_frameCount)];
    slot = shell::LoadTextureFile(path, 0, colorKey);
    if (slot)
        shell::LogWrite("  Textura vytvorena");
    else
        shell::LogFormat("  chyba pri vytvarani textury: %s", path);
    // Counting failed loads too keeps frame numbers equal to the order of the AddFrame calls.
    ++m_frameCount;
}

void ScreenPanel::SetPosition(float fx, float fy)
{
    center = {fx * float(shell::g_graphicsSettings.width), fy * float(shell::g_graphicsSettings.height), 0.0f};
}

// The angle is measured from straight down towards the right, so x goes with the sine and y with
// the cosine. The distance to the centre is kept and the angle grows by `rotation`.
Vector3 ScreenPanel::RotateAroundCenter(Vector3 corner) const
{
    const float r = Vec3Distance(center, corner);
    if (r == 0.0f) return corner;  // a panel of no size has no angle to turn
    const float sx = (corner.x - center.x) / r;
    const float sy = (corner.y - center.y) / r;
    float theta = ArcSinF(sx);
    // The arcsine covers just the lower half, so a corner above the centre needs the mirrored
    // angle. For the top right corner of a 100 x 50 panel sx is 0.894 and theta 3.14 - 1.107 =
    // 2.033, which lands about 0.04 pixels right of and 0.08 below the exact corner.
    if (sy < 0.0f && sx != 0.0f) theta = kHalfTurn - theta;
    theta += rotation;
    return {center.x + r * SinF(theta), center.y + r * CosF(theta), 0.0f};
}

void ScreenPanel::UpdateVertices()
{
    const float hw = m_width / 2.0f;
    const float hh = m_height / 2.0f;
    m_corners = {Vector3{center.x - hw, center.y - hh, 0.0f}, Vector3{center.x + hw, center.y - hh, 0.0f},
                 Vector3{center.x + hw, center.y + hh, 0.0f}, Vector3{center.x - hw, center.y + hh, 0.0f}};
    // The corners start unrotated on each call, so rounding errors do not build up from draw to
    // draw.
    for (Vector3& corner : m_corners) corner = RotateAroundCenter(corner);

    const uint32_t diffuse = PackColor(color);
    for (ScreenVertex& vertex : m_vertices) {
        vertex.z = depth;
        vertex.rhw = 1.0f;
        vertex.diffuse = diffuse;
    }
    constexpr float kCornerUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m_vertices[size_t(i)].x = m_corners[size_t(i)].x;
        m_vertices[size_t(i)].y = m_corners[size_t(i)].y;
        m_vertices[size_t(i)].u = kCornerUv[i][0];
        m_vertices[size_t(i)].v = kCornerUv[i][1];
    }
}

// The range test comes before the cast because converting a float outside int's range is
// undefined. Written as a negation, it also turns away NaN.
IDirect3DTexture9* ScreenPanel::FrameTexture() const
{
    // The integer part, truncated toward zero: a frame between -1 and 0 is
    // the first one. A frame past the last one added (frame equal to the
    // count) or at -1 and below names no slot and draws untextured, like a
    // frame whose file failed to load.
    if (!(frame > -1.0f && frame < float(m_frameCount))) return nullptr;
    const auto index = size_t(int(frame));
    return index < m_textures.size() ? m_textures[index].get() : nullptr;
}

void ScreenPanel::Draw()
{
    // The reset is stored in the public field, so the caller sees it: with two frames, 2.5 becomes
    // 0 while 2.0 stays.
    if (float(m_frameCount) < frame) frame = 0.0f;
    UpdateVertices();
    g_pD3DDevice->SetTexture(0, FrameTexture());
    g_pD3DDevice->SetFVF(kScreenVertexFvf);
    // A fan of two triangles reads four vertices: corners 0, 1, 2 and then 0, 2, 3.
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, m_vertices.data(), sizeof(ScreenVertex));
}

void ScreenPanel::Release()
{
    // Without slots AddFrame refuses further frames until CreatePanel runs again; the panel's size
    // is kept.
    m_textures = std::vector<shell::TextureHandle>();
    m_frameCount = 0;
}

FlatPageStates::FlatPageStates()
{
    if (!g_pD3DDevice) return;
    // The states must be read before they are changed. Nested guards also work: the inner one
    // finds and restores FALSE, the outer one the original values.
    g_pD3DDevice->GetRenderState(D3DRS_ZENABLE, &m_depthTest);
    g_pD3DDevice->GetRenderState(D3DRS_ZWRITEENABLE, &m_depthWrite);
    g_pD3DDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    g_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
}

FlatPageStates::~FlatPageStates()
{
    if (!g_pD3DDevice) return;
    g_pD3DDevice->SetRenderState(D3DRS_ZENABLE, m_depthTest);
    g_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, m_depthWrite);
}

}  // namespace overlay
