#pragma once
// Small helpers for drawing tests: image files to load as textures, the
// vertices a recorded draw sent, and the log written since LogStart.
#include "overlay/ScreenPanel.h"
#include "shell/platform/d3d9.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fixtures {

// A 24-bit Windows bitmap of `width` x `height` texels, all of one RGB colour.
inline std::vector<uint8_t> SolidBmp(int width, int height, uint32_t rgb)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int pixelBytes = rowBytes * height;
    std::vector<uint8_t> file(54 + size_t(pixelBytes), 0);
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&file[at], &value, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    file[26] = 1;
    file[28] = 24;
    put32(34, uint32_t(pixelBytes));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* texel = &file[54 + size_t(y) * rowBytes + size_t(x) * 3];
            texel[0] = uint8_t(rgb);
            texel[1] = uint8_t(rgb >> 8);
            texel[2] = uint8_t(rgb >> 16);
        }
    return file;
}

// The vertices a recorded draw sent, in the layout `Vertex`.
template <class Vertex>
std::vector<Vertex> DrawnVertices(const DeviceCall& draw)
{
    std::vector<Vertex> vertices(draw.vertices.size() / sizeof(Vertex));
    std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(Vertex));
    return vertices;
}

// Checks that `calls` are exactly one screen-space draw: the texture of stage
// 0, the screen vertex format, then a draw from user memory. Returns the
// texture bound, or null when the calls are not that.
inline const IDirect3DTexture9* ExpectScreenDraw(const std::vector<DeviceCall>& calls, D3DPRIMITIVETYPE type,
                                                 int primitives)
{
    EXPECT_EQ(calls.size(), 3u);
    if (calls.size() != 3) return nullptr;
    EXPECT_EQ(calls[0].name, "SetTexture");
    EXPECT_EQ(calls[0].args[0], 0);
    EXPECT_EQ(calls[1].name, "SetFVF");
    EXPECT_EQ(calls[1].args[0], double(kScreenVertexFvf));
    EXPECT_EQ(calls[2].name, "DrawPrimitiveUP");
    EXPECT_EQ(calls[2].args[0], double(type));
    EXPECT_EQ(calls[2].args[1], primitives);
    EXPECT_EQ(calls[2].stride, sizeof(ScreenVertex));
    return calls[0].textures[0];
}

// The lines of "log.txt" in `dir` after the banner's six lines.
inline std::vector<std::string> LogLinesAfterBanner(const testsupport::TempDir& dir)
{
    std::vector<std::string> lines;
    std::string text = dir.Read("log.txt");
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    constexpr size_t kBannerLines = 6;
    lines.erase(lines.begin(), lines.begin() + std::min(kBannerLines, lines.size()));
    return lines;
}

}  // namespace fixtures
