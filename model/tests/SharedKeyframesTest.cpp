// Models loaded from the same MD2 bytes with the same flags hold one set of
// keyframes, built side by side on several threads.
#include "model/Model.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using modeltest::BmpBytes;
using modeltest::DrawnVertices;
using modeltest::Md2Builder;

// Both helpers work through the device that the ModelTest base supplies: DrawAt makes the draw
// calls, and DrawnTexture looks at what they left recorded.
class SharedKeyframesTest : public modeltest::ModelTest {
protected:
    // Flags a test wants different, such as smoothNormals, are set on the model before this call,
    // because LoadMd2 builds the keyframes from them.
    void Load(model::Model& model, const std::string& name, const Md2Builder& md2, int keyframes)
    {
        model.cull = false;
        model.LoadMd2(Write(name, md2.Bytes()).c_str(), keyframes);
    }

    std::vector<model::ModelVertex> DrawAt(model::Model& model, float frameTime)
    {
        // Calls of earlier draws are dropped first, so the vertices returned, and a DrawnTexture()
        // that follows, belong to this draw alone.
        device.ClearCalls();
        model.frameTime = frameTime;
        model.Draw();
        return DrawnVertices(device);
    }

    // Needs a DrawPrimitive recorded since the last ClearCalls, as back() on an empty list is
    // undefined.
    const IDirect3DTexture9* DrawnTexture() const
    {
        return device.CallsNamed("DrawPrimitive").back().textures[0];
    }
};

bool SameFaces(const model::ModelFrame& a, const model::ModelFrame& b)
{
    // The sizes are compared first so that memcmp never reads past the shorter list. The
    // comparison is bitwise: floats have to agree to the last bit, and 0.0 differs from -0.0.
    return a.faces.size() == b.faces.size() &&
           std::memcmp(a.faces.data(), b.faces.data(), a.faces.size() * sizeof(model::ModelFace)) == 0 &&
           std::memcmp(a.corners, b.corners, sizeof a.corners) == 0;
}

bool SameVertices(const std::vector<model::ModelVertex>& a, const std::vector<model::ModelVertex>& b)
{
    // Two empty lists count as different, so a draw that produced no vertices can't pass for a
    // match.
    return a.size() == b.size() && !a.empty() && std::memcmp(a.data(), b.data(), a.size() * sizeof(model::ModelVertex)) == 0;
}

TEST_F(SharedKeyframesTest, TwoSkinsOnOneFigureDrawTheirOwnFramesAndTextures)
{
    const Md2Builder md2 = Md2Builder::Frames(10, 6);
    Md2Builder renamed = md2;  // the same geometry in other bytes: the identifier is never read
    renamed.header.identifier ^= 1;
    model::Model first, second, alone;
    Load(first, "figure.md2", md2, 10);
    Load(second, "copy.md2", md2, 10);
    Load(alone, "renamed.md2", renamed, 10);
    first.LoadTexture(Write("first.bmp", BmpBytes(4, 4, 0xFF0000, 0xFF0000)).c_str(), {0, 0, 0, 0});
    second.LoadTexture(Write("second.bmp", BmpBytes(4, 4, 0x00FF00, 0x00FF00)).c_str(), {0, 0, 0, 0});
    // Two file names with equal bytes share, while the changed identifier gives `alone` a set of
    // its own. That makes `alone` the reference for the drawings below, so both facts are asserted
    // before going on.
    ASSERT_TRUE(first.frames.SharedWith(second.frames));
    ASSERT_FALSE(first.frames.SharedWith(alone.frames));
    EXPECT_EQ(second.frameCount, 10);
    EXPECT_EQ(second.faceCount, 4);
    EXPECT_NE(first.vertexBuffer.get(), second.vertexBuffer.get());

    for (const float frameTime : {0.0f, 3.0f, 7.5f, 9.25f}) {
        SCOPED_TRACE(frameTime);
        // The sharing models draw at different times in each round: 0 against 9.25, 3 against
        // 6.25, 7.5 against 1.75, 9.25 against 0. State kept with the shared keyframes instead of
        // the model would show here.
        const float otherTime = 9.25f - frameTime;
        const std::vector<model::ModelVertex> firstDrawn = DrawAt(first, frameTime);
        EXPECT_EQ(DrawnTexture(), first.texture.get());
        const std::vector<model::ModelVertex> secondDrawn = DrawAt(second, otherTime);
        EXPECT_EQ(DrawnTexture(), second.texture.get());
        // `alone` draws only after both textures were checked, since DrawAt clears the recorded
        // calls.
        EXPECT_TRUE(SameVertices(firstDrawn, DrawAt(alone, frameTime)));
        EXPECT_TRUE(SameVertices(secondDrawn, DrawAt(alone, otherTime)));
    }
    EXPECT_TRUE(first.frames.SharedWith(second.frames)) << "drawing must not copy the keyframes";

    // A change through one model leaves the other's keyframes as loaded.
    const model::ModelFrame loaded = first.frames[2];
    // `loaded` was copied before this write, so a write that reached the first model's keyframes
    // would show in the comparison below.
    second.frames[2].faces[0].position[0] = {99.0f, 99.0f, 99.0f};
    EXPECT_FALSE(first.frames.SharedWith(second.frames));
    EXPECT_TRUE(SameFaces(first.frames[2], loaded));
}

TEST_F(SharedKeyframesTest, OtherFlagsOrOtherFramesGetTheirOwnKeyframes)
{
    const Md2Builder md2 = Md2Builder::Frames(10, 6);
    model::Model smooth, flat, fewer;
    Load(smooth, "figure.md2", md2, 10);
    flat.smoothNormals = false;
    Load(flat, "figure.md2", md2, 10);
    // Same file and flags as `smooth`, but only four of its ten frames are asked for.
    Load(fewer, "figure.md2", md2, 4);
    EXPECT_FALSE(smooth.frames.SharedWith(flat.frames));
    EXPECT_FALSE(smooth.frames.SharedWith(fewer.frames));
    EXPECT_EQ(fewer.frameCount, 4);
    // The flag has to change the built faces themselves; otherwise separate sets would prove
    // little.
    EXPECT_FALSE(SameFaces(smooth.frames[1], flat.frames[1]));
}

// Each keyframe of a 50-keyframe load, built among the others on several
// threads, is the keyframe a one-frame file of that frame alone builds.
TEST_F(SharedKeyframesTest, KeyframesBuiltSideBySideEqualKeyframesBuiltAlone)
{
    const Md2Builder md2 = Md2Builder::Frames(50, 40);
    model::Model all;
    Load(all, "figure.md2", md2, 50);
    // Stops here on a short load, because the loop indexes all fifty keyframes.
    ASSERT_EQ(all.frameCount, 50);
    for (int q = 0; q < 50; ++q) {
        SCOPED_TRACE(q);
        Md2Builder single = md2;
        // Only frame q stays, and Layout() runs after the cut and before Load takes the bytes. The
        // keyframe at index q of the full load is then compared with index 0 of this one.
        single.frames = {md2.frames[size_t(q)]};
        single.Layout();
        model::Model alone;
        Load(alone, "single.md2", single, 1);
        ASSERT_EQ(alone.frameCount, 1);
        EXPECT_TRUE(SameFaces(all.frames[size_t(q)], alone.frames[0]));
    }
}

}  // namespace
