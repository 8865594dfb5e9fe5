#pragma once
// Small helpers for drawing tests: image files to load as textures, the
// vertices a recorded draw sent, and the log written since LogStart.
#include "overlay/ScreenPanel.h"
#include "scene/tests/SceneFixtures.h"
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
    return scenetest::Bmp(width, height, std::vector<uint32_t>(size_t(width) * height, rgb));
}

// The vertices a recorded draw sent, in the layout `Vertex`.
template <class Vertex>
std::vector<Vertex> DrawnVertices(const platform::DeviceCall& draw)
{
    std::vector<Vertex> vertices(draw.vertices.size() / sizeof(Vertex));
    std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(Vertex));
    return vertices;
}

// Checks that `calls` are exactly one screen-space draw: the texture of stage
// 0, the screen vertex format, then a draw from user memory. Returns the
// texture bound, or null when the calls are not that.
inline const IDirect3DTexture9* ExpectScreenDraw(const std::vector<platform::DeviceCall>& calls, D3DPRIMITIVETYPE type,
                                                 int primitives)
{
    EXPECT_EQ(calls.size(), 3u);
    if (calls.size() != 3) return nullptr;
    EXPECT_EQ(calls[0].name, "SetTexture");
    EXPECT_EQ(calls[0].args[0], 0);
    EXPECT_EQ(calls[1].name, "SetFVF");
    EXPECT_EQ(calls[1].args[0], double(overlay::kScreenVertexFvf));
    EXPECT_EQ(calls[2].name, "DrawPrimitiveUP");
    EXPECT_EQ(calls[2].args[0], double(type));
    EXPECT_EQ(calls[2].args[1], primitives);
    EXPECT_EQ(calls[2].stride, sizeof(overlay::ScreenVertex));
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
