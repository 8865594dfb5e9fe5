/*
 * Queues camera-facing quads in a CPU vertex array and draws them from one pair of device buffers.
 * AddParticle appends four finished world-space vertices and a frame index. Both flush methods
 * then build m_drawOrder, a list of queue positions, have CopyQuads write the vertices out in that
 * order, and draw ranges of the result through DrawQuads. CreateParticleSystem comes first because
 * it sizes the arrays and makes the buffers, and SetFrameTexture follows it because creating again
 * clears the textures. A null vertex buffer means that nothing can be drawn.
 */
#include "effects/ParticleSystem.h"

#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "shell/Graphics.h"
#include "shell/Log.h"

#include <algorithm>
#include <cstring>

using namespace math;

namespace effects {

namespace {
constexpr float kHalfTurn = 3.14f;  // the facing turn uses 3.14, not pi

// The index a frame position selects, or -1 for one that no frame index holds.
int FrameIndex(float frame, int maxFrames)
{
    // The cast truncates toward zero, so anything above -1 and below 0 also selects frame 0. With
    // 8 frames, 7.9 gives 7 and 8.0 gives -1. The test is negated so that a NaN, which fails both
    // comparisons, gives -1 and never reaches the cast.
    if (!(frame > -1.0f && frame < static_cast<float>(maxFrames))) return -1;
    return static_cast<int>(frame);
}

// The yaw and pitch that turn a quad at `position` (lying in the x-y plane,
// facing along z) toward `eye`. Straight above or below, the yaw is 0; at the
// eye itself, both are 0.
Vector3 FacingAngles(Vector3 position, Vector3 eye)
{
    Vector3 toEye = Vec3Subtract(eye, position);
    Vector3 flat{toEye.x, 0.0f, toEye.z};
    float yaw = 0.0f;
    if (Vec3Length(flat) > 0.0f) {
        Vec3Normalize(flat);
        yaw = ArcSinF(flat.x);
        // The arcsine only covers directions with positive z, so the other half is mirrored. An
        // eye straight along -z has flat.x = 0 and gets yaw 3.14 instead of 0.
        if (flat.z <= 0.0f) yaw = kHalfTurn - yaw;
    }
    float pitch = 0.0f;
    if (Vec3Length(toEye) > 0.0f) {
        Vec3Normalize(toEye);
        pitch = -ArcSinF(toEye.y);
    }
    return {pitch, yaw, 0.0f};
}

ParticleVertex MakeVertex(Vector3 p, uint32_t diffuse, float u, float v) { return {p.x, p.y, p.z, diffuse, u, v}; }
}  // namespace

void ParticleSystem::CreateParticleSystem(int maxParticles, int maxFrames)
{
    shell::LogWrite("Vytvaram Particle");
    shell::LogFormat("  MaxParticles: %d", maxParticles);
    shell::LogFormat("  MaxFrames: %d", maxFrames);
    // Negative sizes become 0. The range checks in AddParticle and SetFrameTexture then reject
    // everything, and no negative value reaches the size_t casts below.
    m_maxParticles = std::max(0, maxParticles);
    m_maxFrames = std::max(0, maxFrames);
    m_particleCount = 0;
    m_vertexCount = 0;
    m_vertices.assign(size_t(m_maxParticles) * kVerticesPerQuad, ParticleVertex{});
    m_textures.clear();
    m_textures.resize(size_t(m_maxFrames));
    m_particleFrames.assign(size_t(m_maxParticles), 0);
    m_copyCursors.assign(size_t(m_maxFrames), 0);
    m_frameQuads.assign(size_t(m_maxFrames), 0);
    m_drawOrder.assign(size_t(m_maxParticles), 0);

    IDirect3DVertexBuffer9* buffer = nullptr;
    const UINT length = UINT(m_maxParticles) * kVerticesPerQuad * sizeof(ParticleVertex);
    const HRESULT result = g_pD3DDevice ? g_pD3DDevice->CreateVertexBuffer(length, 0, kParticleVertexFvf,
                                                                           D3DPOOL_DEFAULT, &buffer, nullptr)
                                        : E_FAIL;
    m_vertexBuffer.reset(SUCCEEDED(result) ? buffer : nullptr);
    m_indexBuffer.reset();
    // The two buffers stand or fall together. CopyQuads tests only the vertex buffer, so dropping
    // it here keeps DrawQuads from running without indices.
    if (m_vertexBuffer && !CreateQuadIndices()) m_vertexBuffer.reset();
    shell::LogWrite(m_vertexBuffer ? "  Vertex Buffer vytvoreny" : "  chyba pri vytvarani Vertex Bufferu");
}

// Quad k's vertices are 4k .. 4k + 3; its triangles q0 q1 q2 and q2 q3 q0,
// the corners in the order and winding a quad of six vertices had. 16-bit
// indices while every vertex can be told apart by one.
bool ParticleSystem::CreateQuadIndices()
{
    if (m_maxParticles == 0) return true;
    const size_t vertices = size_t(m_maxParticles) * kVerticesPerQuad;
    // 16384 quads have 65536 vertices, and the highest index, 65535, still fits 16 bits. One more
    // quad switches the whole buffer to 32-bit indices.
    const bool narrow = vertices <= 0x10000;
    const size_t indexSize = narrow ? 2 : 4;
    const size_t count = size_t(m_maxParticles) * kIndicesPerQuad;
    IDirect3DIndexBuffer9* indices = nullptr;
    if (FAILED(g_pD3DDevice->CreateIndexBuffer(UINT(count * indexSize), D3DUSAGE_WRITEONLY,
                                               narrow ? D3DFMT_INDEX16 : D3DFMT_INDEX32, D3DPOOL_DEFAULT, &indices,
                                               nullptr)))
        return false;
    m_indexBuffer.reset(indices);
    void* locked = nullptr;
    if (FAILED(m_indexBuffer->Lock(0, 0, &locked, 0))) {
        // An index buffer that could not be filled is not kept.
        m_indexBuffer.reset();
        return false;
    }
    constexpr uint32_t kCorners[kIndicesPerQuad] = {0, 1, 2, 2, 3, 0};
    auto* bytes = static_cast<uint8_t*>(locked);
    for (size_t k = 0; k < count; ++k) {
        // The quotient picks the quad and the remainder its corner: k = 10 is quad 1, corner entry
        // 4, so the index is 1 x 4 + 3 = 7.
        const uint32_t index = uint32_t(k / kIndicesPerQuad) * kVerticesPerQuad + kCorners[k % kIndicesPerQuad];
        if (narrow) {
            const auto narrowIndex = uint16_t(index);
            std::memcpy(bytes + k * 2, &narrowIndex, 2);
        } else {
            std::memcpy(bytes + k * 4, &index, 4);
        }
    }
    m_indexBuffer->Unlock();
    return true;
}

void ParticleSystem::SetFrameTexture(int index, const char* path, Color colorKey)
{
    shell::LogFormat("  Textura: %d %s", index, path);
    if (index < 0 || index >= m_maxFrames) {
        shell::LogFormat("  chyba pri vytvarani textury: index %d mimo rozsahu", index);
        return;
    }
    // The handle is stored before it is tested, so a load that yields no texture also replaces the
    // one this frame had. DrawQuads skips the binding for an empty slot.
    m_textures[size_t(index)] = shell::LoadTextureFile(path, UINT(shell::g_graphicsSettings.textureMipLevels), colorKey);
    if (m_textures[size_t(index)])
        shell::LogWrite("  Textura particlu vytvorena");
    else
        shell::LogFormat("  chyba pri vytvarani textury: %s", path);
}

IDirect3DTexture9* ParticleSystem::FrameTexture(int index) const
{
    if (index < 0 || index >= m_maxFrames) return nullptr;
    return m_textures[size_t(index)].get();
}

void ParticleSystem::AddParticle(Vector3 position, Color color, float halfSize, float roll, float frame)
{
    // m_vertices has room for exactly m_maxParticles quads, so this check also keeps the writes
    // below within the array.
    if (m_particleCount >= m_maxParticles) return;
    const float s = halfSize;
    Vector3 corners[4] = {{-s, s, 0.0f}, {s, s, 0.0f}, {s, -s, 0.0f}, {-s, -s, 0.0f}};
    // The eye is read now, not at the flush, so the camera must already be in place for the frame
    // when quads are queued.
    Vector3 rotation = FacingAngles(position, scene::g_camera.eye);
    rotation.z = roll;
    const Matrix4 world = ComposeUnscaledWorldMatrix(position, rotation);
    for (Vector3& corner : corners) corner = TransformPoint(corner, world);

    // A quad with frame -1 still takes a place in the queue. That keeps quad i at vertices 4i ..
    // 4i + 3, which CopyQuads relies on.
    m_particleFrames[size_t(m_particleCount)] = FrameIndex(frame, m_maxFrames);
    const uint32_t diffuse = PackColor(color);
    ParticleVertex* quad = &m_vertices[size_t(m_vertexCount)];
    quad[0] = MakeVertex(corners[0], diffuse, 0.0f, 0.0f);
    quad[1] = MakeVertex(corners[1], diffuse, 1.0f, 0.0f);
    quad[2] = MakeVertex(corners[2], diffuse, 1.0f, 1.0f);
    quad[3] = MakeVertex(corners[3], diffuse, 0.0f, 1.0f);
    m_vertexCount += kVerticesPerQuad;
    ++m_particleCount;
}

void ParticleSystem::Flush()
{
    if (m_particleCount == 0) return;
    const int queued = m_particleCount;
    // The counters are cleared before anything can fail, so the queue is empty afterwards even if
    // the copy does not succeed. The arrays keep their contents, and the rest of the method works
    // from `queued`.
    m_particleCount = 0;
    m_vertexCount = 0;

    // A counting sort by frame index: the quads of frame 0 first, each frame's
    // in queue order. Quads of no frame index are left out.
    std::fill(m_frameQuads.begin(), m_frameQuads.end(), 0);
    for (int i = 0; i < queued; ++i)
        if (m_particleFrames[size_t(i)] >= 0) ++m_frameQuads[size_t(m_particleFrames[size_t(i)])];
    // Running totals turn the counts into first positions: counts 2, 0, 1 give cursors 0, 2, 2 and
    // leave `start` at 3, the number of quads to copy.
    int start = 0;
    for (int f = 0; f < m_maxFrames; ++f) {
        m_copyCursors[size_t(f)] = start;
        start += m_frameQuads[size_t(f)];
    }
    for (int i = 0; i < queued; ++i) {
        const int f = m_particleFrames[size_t(i)];
        // Each cursor moves on after use, which keeps queue order within a frame. Frames 2, 0, 0
        // in the queue give the draw order 1, 2, 0.
        if (f >= 0) m_drawOrder[size_t(m_copyCursors[size_t(f)]++)] = i;
    }
    if (!CopyQuads(start)) return;

    // Every frame binds its texture, the empty ones too, so the device is left
    // with the texture of the last frame that has one.
    start = 0;
    for (int f = 0; f < m_maxFrames; ++f) {
        const int quads = m_frameQuads[size_t(f)];
        DrawQuads(f, start, quads);
        start += quads;
    }
}

void ParticleSystem::FlushInQueueOrder()
{
    if (m_particleCount == 0) return;
    const int queued = m_particleCount;
    m_particleCount = 0;
    m_vertexCount = 0;
    // Quads of no frame index are squeezed out first, so they do not split a run: frames 0, -1, 0
    // become a single draw of two quads.
    int drawn = 0;
    for (int i = 0; i < queued; ++i)
        if (m_particleFrames[size_t(i)] >= 0) m_drawOrder[size_t(drawn++)] = i;
    if (!CopyQuads(drawn)) return;

    // Each pass extends `end` to the first quad of another frame. Frames 0, 0, 1, 0 make three
    // draws, starting at quads 0, 2 and 3 with 2, 1 and 1 quads.
    for (int first = 0; first < drawn;) {
        const int frame = m_particleFrames[size_t(m_drawOrder[size_t(first)])];
        int end = first + 1;
        while (end < drawn && m_particleFrames[size_t(m_drawOrder[size_t(end)])] == frame) ++end;
        DrawQuads(frame, first, end - first);
        first = end;
    }
}

bool ParticleSystem::CopyQuads(int quads)
{
    void* locked = nullptr;
    if (!m_vertexBuffer || FAILED(m_vertexBuffer->Lock(0, 0, &locked, 0))) return false;
    auto* target = static_cast<ParticleVertex*>(locked);
    // If m_drawOrder[0] is 2, vertices 8 .. 11 of the queue land at 0 .. 3 of the buffer. The draw
    // ranges therefore count positions in m_drawOrder, not in the queue.
    for (int k = 0; k < quads; ++k)
        std::memcpy(target + size_t(k) * kVerticesPerQuad, &m_vertices[size_t(m_drawOrder[size_t(k)]) * kVerticesPerQuad],
                    kVerticesPerQuad * sizeof(ParticleVertex));
    m_vertexBuffer->Unlock();
    // AddParticle has already applied each quad's world matrix, so any other world transform left
    // on the device would move the quads a second time.
    const Matrix4 identity = IdentityMatrix();
    g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
    return true;
}

void ParticleSystem::DrawQuads(int frame, int first, int quads)
{
    if (m_textures[size_t(frame)]) g_pD3DDevice->SetTexture(0, m_textures[size_t(frame)].get());
    g_pD3DDevice->SetStreamSource(0, m_vertexBuffer.get(), 0, sizeof(ParticleVertex));
    g_pD3DDevice->SetFVF(kParticleVertexFvf);
    // Flush also calls this for frames without quads. They leave here, after the state is set but
    // before a draw of zero triangles.
    if (quads == 0) return;
    g_pD3DDevice->SetIndices(m_indexBuffer.get());
    // The index values are already absolute, so the base vertex stays 0. For first = 2 and quads =
    // 3, the vertices used start at 8 and number 12, the indices start at 12, and 6 triangles are
    // drawn.
    g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(first * kVerticesPerQuad),
                                       UINT(quads * kVerticesPerQuad), UINT(first * kIndicesPerQuad), UINT(2 * quads));
}

void ParticleSystem::Release()
{
    m_vertices = {};
    m_textures = std::vector<shell::TextureHandle>();
    m_indexBuffer.reset();
    m_vertexBuffer.reset();
    m_particleFrames = {};
    m_drawOrder = {};
    m_copyCursors = {};
    m_frameQuads = {};
    // With counts and limits at 0, AddParticle drops its quad and both flushes return at once, so
    // these calls do nothing until CreateParticleSystem runs again.
    m_particleCount = 0;
    m_vertexCount = 0;
    m_maxParticles = 0;
    m_maxFrames = 0;
}

}  // namespace effects
