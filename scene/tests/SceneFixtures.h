/*
 * Turns group and face descriptions into scene text and texels into BMP bytes, and gives tests a
 * fixture that loads such files from a temporary directory. GeoText prints the blocks in the order
 * given, SceneFixture::Load writes the text to models/scene.geo and loads it into the fixture's
 * scene, and LoaderLog reads back what that load logged. Indices and flags are written unchecked,
 * so a test can describe an invalid file as easily as a good one.
 */
#pragma once
// Small scene files written by the tests, and a loaded scene to go with them.
#include "math/Types.h"
#include "scene/Scene.h"
#include "scene/SceneLayout.h"
#include "shell/Graphics.h"
#include "shell/Log.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace scenetest {

// Tests fill this by position, as in {1, {"t.bmp"}, 0, 1, 3, 1}, so reordering the members changes
// those files without a compile error. Members left off the end keep their 0.
struct GroupBlock {
    int index = 0;
    std::vector<std::string> textures;
    float frameDuration = 0.0f;
    int blendMode = 0;
    int textureMode = 0;
    int materialKind = 0;
    int noCollision = 0;
    int specular = 0;
    int smoothNormals = 0;
};

struct Corner {
    math::Vector3 p;
    float u = 0.0f, v = 0.0f;
};

struct FaceBlock {
    int index = 0;
    int group = 0;
    Corner corners[3];
};

// A triangle with its texture coordinates all 0.
inline FaceBlock Triangle(int index, int group, math::Vector3 a, math::Vector3 b, math::Vector3 c)
{
    return {index, group, {{a}, {b}, {c}}};
}

// The labels the data tool writes, or any other single words: the reader
// never compares them.
enum class Labels { Named, Arbitrary };

// Nine significant digits bring any finite float back exactly when parsed, which lets tests
// compare loaded values with EXPECT_EQ; 0.1f is written as 0.100000001.
inline std::string Real(float value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

inline std::string GeoText(int minPolygonsInNode, const std::vector<GroupBlock>& groups,
                           const std::vector<FaceBlock>& faces, Labels labels = Labels::Named)
{
    int word = 0;
    // Arbitrary labels are numbered across the whole file (1_?, 2_?, ...), so even a label that
    // recurs from block to block reads differently each time. They hold no blank, so each stays a
    // single word.
    const auto label = [&](const char* name) {
        if (labels == Labels::Named) return std::string(name);
        std::string any = std::to_string(++word);
        any += "_?";
        return any;
    };
    std::ostringstream out;
    out << label(scene::kSceneMinPolygonsLabel) << ' ' << minPolygonsInNode << '\n'
        << label(scene::kSceneGroupCountLabel) << ' ' << groups.size() << '\n'
        << label(scene::kSceneFaceCountLabel) << ' ' << faces.size() << '\n';
    for (const GroupBlock& g : groups) {
        out << label(scene::kSceneGroupWord) << '\n'
            << ' ' << label(scene::kSceneIndexLabel) << ' ' << g.index << '\n'
            << ' ' << label(scene::kSceneTextureCountLabel) << ' ' << g.textures.size() << '\n'
            << ' ' << label(scene::kSceneFrameDurationLabel) << ' ' << Real(g.frameDuration) << '\n';
        for (size_t j = 0; j < g.textures.size(); ++j)
            out << ' ' << label(scene::kSceneTextureLabel) << ' ' << j << ' ' << g.textures[j] << '\n';
        // Index k picks both the label and the value, so this order must follow
        // kSceneGroupFlagLabels. With arbitrary labels, position alone tells the flags apart.
        const int flags[] = {g.blendMode, g.textureMode, g.materialKind, g.noCollision, g.specular, g.smoothNormals};
        for (size_t k = 0; k < std::size(flags); ++k) out << ' ' << label(scene::kSceneGroupFlagLabels[k]) << ' ' << flags[k] << '\n';
    }
    for (const FaceBlock& f : faces) {
        out << label(scene::kSceneFaceWord) << '\n'
            << ' ' << label(scene::kSceneIndexLabel) << ' ' << f.index << '\n'
            << ' ' << label(scene::kSceneFaceGroupLabel) << ' ' << f.group << '\n';
        for (const Corner& c : f.corners)
            out << ' ' << Real(c.p.x) << ' ' << Real(c.p.y) << ' ' << Real(c.p.z) << ' ' << Real(c.u) << ' '
                << Real(c.v) << '\n';
    }
    return out.str();
}

// A 24-bit BMP of w x h texels given as 0xRRGGBB, row 0 at the top.
inline std::vector<uint8_t> Bmp(int w, int h, const std::vector<uint32_t>& rgb)
{
    // BMP rows are padded to a multiple of 4 bytes: w = 2 gives 6 bytes of colour and a row of 8,
    // while w = 4 needs 12 and gets no padding.
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t size = uint32_t(54 + rowBytes * h);
    std::vector<uint8_t> out(size, 0);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    out[26] = 1;
    out[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb[size_t(y * w + x)];
            // With a positive height the file stores its bottom row first, so row 0 goes last. For
            // h = 2 it starts at 54 + rowBytes, after the 54 bytes of headers. rgb must hold w * h
            // entries.
            const size_t at = 54 + size_t(h - 1 - y) * rowBytes + size_t(x) * 3;
            out[at] = uint8_t(c);
            out[at + 1] = uint8_t(c >> 8);
            out[at + 2] = uint8_t(c >> 16);
        }
    return out;
}

// A working directory of its own with a fresh log, a headless device and the
// fixed graphics settings, for loading scene files written into it.
class SceneFixture : public ::testing::Test {
protected:
    // The settings are global, so they are reset for each test; otherwise a test that changes
    // textureMipLevels would affect the ones after it.
    SceneFixture() { shell::g_graphicsSettings = shell::FixedGraphicsSettings(); }
    void SetUp() override { shell::LogStart(); }

    bool Load(const std::string& text)
    {
        dir.Write("models/scene.geo", text);
        return scene.LoadScene("models/scene.geo");
    }

    // The log's lines from the loader's heading on.
    std::vector<std::string> LoaderLog() const
    {
        std::istringstream in(dir.Read("log.txt"));
        std::vector<std::string> lines;
        bool started = false;
        for (std::string line; std::getline(in, line);) {
            // The flag stays set once the heading is met. Without a heading the result is empty,
            // so a caller using back() relies on the load having logged one.
            started = started || line == "Vytvaram OCTree";
            if (started) lines.push_back(line);
        }
        return lines;
    }

    // Declaration order matters: cwd is built from dir.Path(), and destruction runs backwards, so
    // the scene goes before the device and cwd before dir.
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    testsupport::HeadlessDevice device;
    scene::Scene scene;
};

}  // namespace scenetest
