/*
 * Checks how MD2 bytes become keyframes, and which files are refused. Tests build a small valid
 * file in memory, change a field or cut the bytes, write it to disk and load it; then they look at
 * the stored faces, the log and the device calls. A refused file must leave no keyframes and no
 * vertex buffer, with the reason as the last log line.
 */
#include "model/Md2File.h"
#include "model/Model.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using modeltest::ExpectNear;
using modeltest::Md2Builder;

// The path stays a member because the log test compares it with the line the loader writes.
class Md2LoaderTest : public modeltest::ModelTest {
protected:
    void Load(const Md2Builder& md2, int keyframes) { Load(md2.Bytes(), keyframes); }
    // Takes raw bytes so that a test can also load a file cut short, which the builder overload
    // can't express.
    void Load(const std::vector<uint8_t>& bytes, int keyframes)
    {
        path = Write("model.md2", bytes);
        model.LoadMd2(path.c_str(), keyframes);
    }

    std::string path;
    model::Model model;
};

TEST_F(Md2LoaderTest, DecodesFilePointsAsXZMinusY)
{
    Md2Builder md2 = Md2Builder::Frames(1, 3);
    md2.frames[0].scale[0] = md2.frames[0].scale[1] = md2.frames[0].scale[2] = 0.5f;
    md2.frames[0].translate[0] = -10.0f;
    md2.frames[0].translate[2] = 4.0f;
    // Each axis is packed value times scale plus translation: 20 * 0.5 - 10 = 0, 8 * 0.5 = 4 and 2
    // * 0.5 + 4 = 5. Storing (x, z, -y) then gives (0, 5, -4), found at position[2] because the
    // corners are reversed.
    md2.frames[0].vertices[0] = {20, 8, 2};  // the file's point (0, 4, 5)
    Load(md2, 1);

    ExpectNear(model.frames[0].faces[0].position[2], {0.0f, 5.0f, -4.0f});
}

TEST_F(Md2LoaderTest, ReversesTheCornersAndDividesTexCoordsBySkinSize)
{
    Md2Builder md2 = Md2Builder::Frames(1, 7);
    // Vertex and texture coordinate indices differ on purpose, so a loader that used one list for
    // both would fail. Layout() runs again because the triangle list was replaced.
    md2.triangles = {{{4, 5, 6}, {0, 1, 2}}};
    md2.texCoords[0] = {64, 32};
    md2.Layout();
    Load(md2, 1);

    const model::ModelFace& face = model.frames[0].faces[0];
    EXPECT_FLOAT_EQ(face.position[0].x, 6.0f);  // packed x of vertex v is v
    EXPECT_FLOAT_EQ(face.position[1].x, 5.0f);
    EXPECT_FLOAT_EQ(face.position[2].x, 4.0f);
    // Skin 256 x 128: (64, 32) is stored as (0.25, -0.25), on corner 2 like the
    // texture coordinate index that came first.
    EXPECT_FLOAT_EQ(face.uv[2].u, 0.25f);
    EXPECT_FLOAT_EQ(face.uv[2].v, -0.25f);
    EXPECT_FLOAT_EQ(face.uv[0].u, 32.0f / 256.0f);
}

TEST_F(Md2LoaderTest, OneKeyframeStillReadsEveryFrame)
{
    const Md2Builder md2 = Md2Builder::Frames(40);
    std::string error;
    // ReadMd2 returns every frame of the file; choosing how many become keyframes is left to
    // LoadMd2.
    const std::optional<model::Md2File> file = model::ReadMd2(md2.Bytes(), error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->frames.size(), 40u);

    Load(md2, 1);
    EXPECT_EQ(model.frameCount, 1);
    EXPECT_EQ(model.faceCount, 2);
    ExpectNear(model.frames[0].faces[0].position[0], {2.0f, 1.0f, 0.0f});  // frame 0's vertex 2

    // A file whose last frame is cut short is refused even for one keyframe.
    std::vector<uint8_t> cut = md2.Bytes();
    // Leaves 39 whole frames and 20 bytes of the fortieth.
    cut.resize(md2.header.frameOffset + 39 * md2.header.frameSize + 20);
    model::Model other;
    other.LoadMd2(Write("cut.md2", cut).c_str(), 1);
    EXPECT_EQ(other.frameCount, 0);
    EXPECT_EQ(LogLines().back(), "  chyba: snimky mimo suboru");
}

TEST_F(Md2LoaderTest, LogsTheLoadInOrder)
{
    Load(Md2Builder::Frames(3, 5), 2);
    // The counts come from the file's header, not from the request: 3 frames are logged although 2
    // keyframes are built. Five zigzag vertices make 3 triangles.
    const std::vector<std::string> expected = {
        "Inicializujem MD2 model", "  Subor: " + path, "  Pocet snimkov: 3", "  Pocet vertex: 5",
        "  Pocet trojholnikov: 3", "  Vertex Buffer vytvoreny"};
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(Md2LoaderTest, TrustsTheRealSizeNotTheEndOffset)
{
    Md2Builder md2 = Md2Builder::Frames(2);
    // The header is changed after the file was laid out, so neither claim matches the bytes that
    // exist.
    md2.header.endOffset = 1 << 30;
    md2.header.commandCount = 100000;  // a command list running past the end is not read
    Load(md2, 2);
    EXPECT_EQ(model.frameCount, 2);
    EXPECT_NE(model.vertexBuffer, nullptr);
}

TEST_F(Md2LoaderTest, MissingFileLeavesAnEmptyModel)
{
    model.LoadMd2("models/none.md2", 1);
    model.Draw();
    EXPECT_EQ(model.frameCount, 0);
    EXPECT_TRUE(device.Calls().empty());
    // A missing file has its own message without the "chyba:" prefix of a refused one.
    EXPECT_EQ(LogLines().back(), "  Subor sa nenasiel");
}

// One defect applied to a valid file of two frames. The default of 2 keyframes matches that file,
// so only the change can cause the refusal; the last two cases break the request instead of the
// file.
struct BadMd2 {
    const char* name;
    std::function<void(Md2Builder&)> change;
    const char* logged;
    int keyframes = 2;
};

// Each is refused with a log line and leaves an empty model that draws nothing.
TEST_F(Md2LoaderTest, RefusesBrokenFiles)
{
    // An offset of 0x7FFFFFF0 plus the frames' size would overflow 32 bits, so the range check
    // must not wrap. A frame has 40 bytes before its vertices and 4 for each vertex: four vertices
    // need 56, and 40 is too small. Vertex indices run 0 to 3, so 4 is the first bad one.
    const BadMd2 cases[] = {
        {"skins beyond the end", [](Md2Builder& m) { m.header.skinCount = 5; }, "skiny mimo suboru"},
        {"texture coordinates beyond the end", [](Md2Builder& m) { m.header.texCoordCount = 1000; },
         "texturove suradnice mimo suboru"},
        {"triangles beyond the end", [](Md2Builder& m) { m.header.triangleOffset = m.header.commandOffset - 12; },
         "trojholniky mimo suboru"},
        {"negative triangle count", [](Md2Builder& m) { m.header.triangleCount = -1; }, "trojholniky mimo suboru"},
        {"frames beyond the end", [](Md2Builder& m) { m.header.frameCount = 3; }, "snimky mimo suboru"},
        {"negative frame offset", [](Md2Builder& m) { m.header.frameOffset = -4; }, "snimky mimo suboru"},
        {"offsets adding past 2^31", [](Md2Builder& m) { m.header.frameOffset = 0x7FFFFFF0; },
         "snimky mimo suboru"},
        {"frame size above 8320", [](Md2Builder& m) { m.header.frameSize = 8324; },
         "velkost snimku 8324 je vacsia nez 8320"},
        {"frame too small for its vertices", [](Md2Builder& m) { m.header.frameSize = 40; },
         "velkost snimku 40 nestaci na 4 vertex"},
        {"no skin size", [](Md2Builder& m) { m.header.skinWidth = 0; }, "velkost skinu 0 x 128"},
        {"vertex index", [](Md2Builder& m) { m.triangles[1].vertex[2] = 4; }, "trojholnik 1: vertex 4 mimo rozsah"},
        {"texture coordinate index -1", [](Md2Builder& m) { m.triangles[0].texCoord[0] = -1; },
         "trojholnik 0: texturova suradnica -1 mimo rozsah"},
        {"scale not a number", [](Md2Builder& m) { m.frames[1].scale[1] = std::numeric_limits<float>::quiet_NaN(); },
         "snimok 1: chybna mierka alebo posun"},
        {"translation of a frame no keyframe is built from",
         [](Md2Builder& m) { m.frames[1].translate[2] = std::numeric_limits<float>::infinity(); },
         "snimok 1: chybna mierka alebo posun", 1},
        {"more keyframes than frames", [](Md2Builder&) {}, "pozadovanych 3 snimkov, subor ma 2", 3},
        {"no keyframe", [](Md2Builder&) {}, "pozadovanych 0 snimkov, subor ma 2", 0},
    };
    for (const BadMd2& bad : cases) {
        SCOPED_TRACE(bad.name);
        Md2Builder md2 = Md2Builder::Frames(2);
        bad.change(md2);
        model::Model broken;
        broken.LoadMd2(Write("broken.md2", md2.Bytes()).c_str(), bad.keyframes);
        // Cleared after loading, so that the check below counts only what Draw sends.
        device.ClearCalls();
        broken.Draw();
        EXPECT_EQ(broken.frameCount, 0);
        EXPECT_EQ(broken.vertexBuffer, nullptr);
        EXPECT_TRUE(device.Calls().empty());
        EXPECT_EQ(LogLines().back(), std::string("  chyba: ") + bad.logged);
    }
}

TEST_F(Md2LoaderTest, RefusesAFileShorterThanItsHeader)
{
    std::vector<uint8_t> bytes = Md2Builder::Frames(1).Bytes();
    // One byte less than the 68-byte header.
    bytes.resize(67);
    Load(bytes, 1);
    EXPECT_EQ(model.frameCount, 0);
    const std::vector<std::string> log = LogLines();
    // Three lines: the start of the load, the path and the refusal. Counts would be a sign that
    // the header was read anyway.
    EXPECT_EQ(log.size(), 3u) << "no counts from a header that isn't there";
    EXPECT_EQ(log.back(), "  chyba: subor ma 67 bajtov, hlavicka 68");
}

}  // namespace
