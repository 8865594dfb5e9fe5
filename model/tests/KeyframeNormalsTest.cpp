// Blending between keyframes whose triangles face different ways: the drawn
// normal moves from one keyframe's normal to the next one's, unnormalised.
#include "model/Model.h"

#include "ModelTestSupport.h"

#include "scene/Camera.h"

#include <gtest/gtest.h>

namespace {

using modeltest::DrawnVertices;
using modeltest::ExpectNear;
using modeltest::Md2Builder;

// One triangle that lies flat in keyframe 0 and stands upright in keyframe 1.
// File points (x, y, z) are stored as (x, z, -y) and the corners in reverse
// order, so keyframe 0 draws corners (0, 0, -10), (10, 0, 0), (0, 0, 0) with
// normal (0, -1, 0) and keyframe 1 corners (0, 10, 0), (10, 0, 0), (0, 0, 0)
// with normal (0, 0, -1).
std::vector<uint8_t> TiltingTriangle()
{
    Md2Builder md2;
    md2.header.skinWidth = 256;
    md2.header.skinHeight = 128;
    md2.texCoords = {{0, 0}, {16, 0}, {0, 16}};
    md2.triangles = {{{0, 1, 2}, {0, 1, 2}}};
    Md2Builder::Frame flat, upright;
    flat.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    upright.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
    md2.frames = {flat, upright};
    md2.Layout();
    return md2.Bytes();
}

class KeyframeNormalsTest : public modeltest::ModelTest {};

TEST_F(KeyframeNormalsTest, DrawnNormalsAndPositionsMoveBetweenTheTwoKeyframes)
{
    scene::g_camera = scene::Camera();
    model::Model model;
    model.cull = false;
    model.smoothNormals = false;
    const std::string path = Write("tilt.md2", TiltingTriangle());
    model.LoadMd2(path.c_str(), 2);

    struct Case {
        float frameTime;
        float toUpright;  // share of keyframe 1
    } const cases[] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.75f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameTime);
        model.frameTime = c.frameTime;
        device.ClearCalls();
        model.Draw();
        const std::vector<model::ModelVertex> drawn = DrawnVertices(device);
        ASSERT_EQ(drawn.size(), 3u);
        const float t = c.toUpright;
        for (const model::ModelVertex& vertex : drawn) ExpectNear(vertex.normal, {0, -(1 - t), -t});
        ExpectNear(drawn[0].position, {0, 10 * t, -10 * (1 - t)});
        ExpectNear(drawn[1].position, {10, 0, 0});
        ExpectNear(drawn[2].position, {0, 0, 0});
    }
}

}  // namespace
