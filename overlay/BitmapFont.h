#pragma once
// Text from one texture that holds the characters in a 16 x 16 grid of
// 16 x 16-pixel cells (code c in column c mod 16, row c div 16). Characters are
// queued as screen-space quads into a batch and drawn with one call by Flush.
#include "math/Types.h"
#include "shell/DeviceResource.h"
#include "overlay/ScreenPanel.h"

#include <string_view>
#include <vector>

namespace overlay {

class BitmapFont {
public:
    // Room for this many characters between two flushes; more are refused.
    static constexpr int kMaxCharacters = 200;

    // Colour of the characters queued from now on; each keeps its own.
    math::Color color{255.0f, 255.0f, 255.0f, 255.0f};

    // Allocates the batch, logs and loads the grid texture with a full mip chain.
    void CreateBitmapFont(const char* path, math::Color colorKey, int glyphWidth, int glyphHeight);
    // Queues `text` with the first character's top-left corner at (x, y) pixels.
    // Each character advances by three quarters of the glyph width; there is no
    // line break. Codes above 127 draw nothing but keep their advance.
    void DrawString(float x, float y, std::string_view text);
    // Draws everything queued with one call, then empties the batch.
    void Flush();
    void Release();

    int VertexCount() const { return m_vertexCount; }
    int TriangleCount() const { return m_triangleCount; }

private:
    void AddChar(float x, float y, unsigned char code);

    std::vector<ScreenVertex> m_vertices;  // six per character, allocated once
    shell::TextureHandle m_texture;
    int m_vertexCount = 0;
    int m_triangleCount = 0;
    int m_glyphWidth = 0;   // pixels
    int m_glyphHeight = 0;  // pixels
};

}  // namespace overlay
