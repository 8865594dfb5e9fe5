#pragma once
// A textured, coloured rectangle drawn straight in back-buffer pixels: menu
// items, titles, status boxes and the full-screen background. It owns a few
// textures ("frames") of which one is shown, and draws itself as one
// pre-transformed quad, so no camera, light or world transform applies to it.
// The screen that draws it chooses blending and depth writes.
#include "math/Types.h"
#include "shell/DeviceResource.h"

#include <array>
#include <cstdint>
#include <vector>

namespace overlay {

// A vertex in screen pixels (x right, y down from the top-left corner), with
// reciprocal w, packed ARGB colour and texture uv.
struct ScreenVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 0.0f;
    uint32_t diffuse = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(ScreenVertex) == 28);
constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class ScreenPanel {
public:
    // Set freely between draws; every draw rebuilds the quad from them.
    float rotation = 0.0f;               // radians about the centre; positive turns counter-clockwise on screen
    float frame = 0.0f;                  // which frame is drawn (its integer part)
    math::Vector3 center;                      // pixels; z stays 0
    float depth = 0.0f;                  // of the quad's corners: 0 the nearest, 1 the farthest
    math::Color color{255.0f, 255.0f, 255.0f, 255.0f};  // of all four corners; channels of 1 or more pack as 255

    // Logs, makes `frameCapacity` empty frame slots and stores the size in pixels.
    void CreatePanel(float width, float height, int frameCapacity);
    // Loads the next frame with a full mip chain. A file that fails to load
    // still takes its slot, which then stays empty and draws untextured.
    void AddFrame(const char* path, math::Color colorKey);
    // Places the centre at fractions of the back buffer: (0.5, 0.5) is the middle.
    void SetPosition(float fx, float fy);
    // One textured quad of two triangles, drawn from user memory.
    void Draw();
    void Release();

    int FrameCount() const { return m_frameCount; }
    // Whether the frame `frame` names holds a loaded picture.
    bool HasPicture() const { return FrameTexture() != nullptr; }
    // The quad's corners after the last draw: top left, top right, bottom right, bottom left.
    const std::array<math::Vector3, 4>& Corners() const { return m_corners; }
    const std::array<ScreenVertex, 6>& Vertices() const { return m_vertices; }

private:
    void UpdateVertices();
    math::Vector3 RotateAroundCenter(math::Vector3 corner) const;
    IDirect3DTexture9* FrameTexture() const;  // of the integer part of `frame`, or none

    std::vector<shell::TextureHandle> m_textures;  // one slot per frame; empty slots hold none
    std::array<ScreenVertex, 6> m_vertices{};      // the first four are drawn as a fan
    std::array<math::Vector3, 4> m_corners{};
    float m_width = 0.0f;   // pixels
    float m_height = 0.0f;  // pixels
    int m_frameCount = 0;   // AddFrame calls that took a slot, failed loads included
};

// For a page of screen panels after which the frame draws nothing but other
// screen panels (the menu pages, the scoreboard, the winner screen): while it
// lives, the depth test and depth writes are off; then they are back as it
// found them. The pixels stay the same: screen vertices lie at depth 0, which
// passes LESSEQUAL against any depth in the buffer, and the zeros they would
// write could only hold back a later draw lying deeper. The software rasterizer
// meanwhile skips reading and writing the depth buffer for every pixel.
// (Sampler 0's mip filter stays: the rasterizer's level of detail is not
// exactly 0 for every block of a picture at its own size, so switching it off
// moves a few texels by one level.)
class FlatPageStates {
public:
    FlatPageStates();
    ~FlatPageStates();
    FlatPageStates(const FlatPageStates&) = delete;
    FlatPageStates& operator=(const FlatPageStates&) = delete;

private:
    DWORD m_depthTest = 0;   // D3DRS_ZENABLE as found
    DWORD m_depthWrite = 0;  // D3DRS_ZWRITEENABLE as found
};

// The full-screen picture drawn under the game.
extern ScreenPanel g_background;

// The screen depth at which the background is drawn behind a game frame's
// opaque scene: as far as a depth buffer holds short of its cleared value, so
// that it passes LESSEQUAL exactly where nothing has been drawn yet.
constexpr float kBehindEverythingDepth = 0.99999994f;  // the largest float below 1
}  // namespace overlay
