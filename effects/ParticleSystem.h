#pragma once
// Many small textured squares that always face the camera (sparks, flames,
// bonus sprites). Users queue quads one at a time during a frame; each is
// turned toward the camera and moved to world space on the CPU when queued, and
// Flush draws them all through one vertex buffer, grouped by texture frame,
// with the identity world transform. A quad is four vertices q0 .. q3, drawn
// as the triangles q0 q1 q2 and q2 q3 q0 through an index buffer made once
// for every quad the system holds. The caller chooses blending, alpha test
// and depth writes around Flush.
#include "math/Types.h"
#include "shell/DeviceResource.h"

#include <cstdint>
#include <vector>

namespace effects {

// A vertex in world space with packed ARGB colour and texture uv.
struct ParticleVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t diffuse = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(ParticleVertex) == 24);
constexpr DWORD kParticleVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr int kVerticesPerQuad = 4;
constexpr int kIndicesPerQuad = 6;

class ParticleSystem {
public:
    // Room for `maxParticles` quads between two flushes and `maxFrames`
    // texture frames; logs and creates the vertex and index buffers.
    void CreateParticleSystem(int maxParticles, int maxFrames);
    // Loads the texture of frame `index` (0 .. maxFrames - 1).
    void SetFrameTexture(int index, const char* path, math::Color colorKey);
    // Queues one camera-facing quad centred at `position`, 2 x halfSize wide and
    // high, turned by `roll` radians about its facing axis, textured with frame
    // trunc(frame). Quads beyond maxParticles before the next Flush are dropped;
    // frames outside 0 .. maxFrames - 1 are queued but never drawn.
    void AddParticle(math::Vector3 position, math::Color color, float halfSize, float roll, float frame);
    // Draws the queue, frame 0's quads first, each frame's in queue order, and
    // empties it. Touches nothing when the queue is empty.
    void Flush();
    // Draws the queue in queue order, one draw for each run of quads of one
    // frame (a frame's texture bound before its run), and empties it: where
    // queued quads overlap, the later one is drawn over the earlier, as if each
    // had been flushed alone. Touches nothing when the queue is empty.
    void FlushInQueueOrder();
    void Release();

    int ParticleCount() const { return m_particleCount; }
    int VertexCount() const { return m_vertexCount; }
    int MaxParticles() const { return m_maxParticles; }
    int MaxFrames() const { return m_maxFrames; }
    IDirect3DTexture9* FrameTexture(int index) const;

private:
    // Fills the index buffer with every quad's two triangles; false if it can't be made.
    bool CreateQuadIndices();
    // Copies the first `quads` quads of m_drawOrder into the vertex buffer, in
    // that order, and sets the identity world transform; false if the buffer
    // can't be locked.
    bool CopyQuads(int quads);
    // Draws `quads` quads of frame `frame` from quad `first` of the buffer.
    void DrawQuads(int frame, int first, int quads);

    std::vector<ParticleVertex> m_vertices;        // four per queued quad, in queue order
    std::vector<shell::TextureHandle> m_textures;  // one per frame index; empty until set
    shell::VertexBufferHandle m_vertexBuffer;      // room for maxParticles quads
    shell::IndexBufferHandle m_indexBuffer;        // the two triangles of every quad the vertex buffer holds
    std::vector<int> m_particleFrames;             // frame index of each queued quad; -1 never drawn
    std::vector<int> m_frameQuads;                 // per frame index: quads drawn at Flush
    std::vector<int> m_copyCursors;                // per frame index: where its next quad goes in the buffer
    std::vector<int> m_drawOrder;                  // queue positions in the order they go into the buffer
    int m_particleCount = 0;
    int m_vertexCount = 0;
    int m_maxParticles = 0;
    int m_maxFrames = 0;
};

}  // namespace effects
