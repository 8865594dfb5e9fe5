/*
 * Checks ASE loading from the text of a file through to keyframes, log lines and device calls.
 * Most tests build a small text from strips of triangles, change or damage it, write it to a file
 * and load it with InitAse and then LoadAseFrame, because the first sizes the keyframes that the
 * second fills. They then compare face counts, corners, texture coordinates and log text, so a
 * reworded log message fails here too. The token length test skips the files and hands a string
 * straight to ParseAse.
 */
#include "model/AseFile.h"
#include "model/Model.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using modeltest::AseObjectText;
using modeltest::AseStrip;
using modeltest::AseText;
using modeltest::ExpectNear;

class AseLoaderTest : public modeltest::ModelTest {
protected:
    // InitAse(1) and LoadAseFrame(0) from one file, as the game loads its blocks.
    void Load(const std::string& text)
    {
        // Both calls read the same file, so the face count InitAse sizes the keyframe by is the
        // number LoadAseFrame then appends.
        const std::string path = Write("model.ase", text);
        model.InitAse(1, path.c_str());
        model.LoadAseFrame(0, path.c_str());
    }

    // Load flags such as smoothNormals must be set on this before Load runs. The member may share
    // its name with the namespace because a name before :: is looked up among namespaces and types
    // only.
    model::Model model;
};

TEST_F(AseLoaderTest, ObjectsAppendToOneKeyframeAndTexFacesCountFromTheirObject)
{
    // Shifted 100 along x to tell its faces from the first strip's. They follow the first 12, so
    // its first face is faces[12] and the total is 12 + 6 = 18.
    AseObjectText second = AseStrip(6, 100.0f);
    second.texVertices[2] = {0.75f, 0.125f};
    Load(AseText({AseStrip(12), second}));

    EXPECT_EQ(model.faceCount, 18);
    EXPECT_EQ(model.frames[0].count, 18);
    ExpectNear(model.frames[0].faces[12].position[2], {100.0f, 0.0f, 0.0f});
    // The second object's "*MESH_TFACE 0 0 1 2": corner 0 takes texture vertex 2.
    EXPECT_FLOAT_EQ(model.frames[0].faces[12].uv[0].u, 0.75f);
    EXPECT_FLOAT_EQ(model.frames[0].faces[12].uv[0].v, 0.125f);
    // Both objects have a "*MESH_TFACE 0"; the second one must not overwrite the texture
    // coordinates of the first object's face 0.
    EXPECT_NE(model.frames[0].faces[0].uv[0].u, 0.75f);

    // All four lines come from InitAse: a LoadAseFrame that succeeds logs nothing, which the exact
    // comparison also checks.
    const std::vector<std::string> expected = {"Inicializujem ASE model", "  NumFrames: 1", "  NumFaces: 18",
                                               "  Vertex Buffer vytvoreny"};
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(AseLoaderTest, SwapsYAndZAndReversesTheCorners)
{
    AseObjectText object;
    // The face names vertices A = 3, B = 1 and C = 2. Corner 0 is C, so it takes vertex 2, (7, 8,
    // 9), and swapping y and z gives (7, 9, 8). Vertex 0 belongs to no face, so an index that is
    // off by one shows up.
    object.vertices = {{0, 0, 0}, {4, 5, 6}, {7, 8, 9}, {1, 2, 3}};
    object.faces = {{3, 1, 2}};
    object.texVertices = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    object.texFaces = {{0, 1, 2}};
    model.smoothNormals = false;
    Load(AseText({object}));

    const model::ModelFace& face = model.frames[0].faces[0];
    ExpectNear(face.position[0], {7, 9, 8});  // C
    ExpectNear(face.position[1], {4, 6, 5});  // B
    ExpectNear(face.position[2], {1, 3, 2});  // A: "*MESH_VERTEX 3 1 2 3"
    EXPECT_FLOAT_EQ(face.uv[0].u, 0.5f);
    EXPECT_FLOAT_EQ(face.uv[1].v, 0.4f);
    EXPECT_FLOAT_EQ(face.uv[2].u, 0.1f);
}

TEST_F(AseLoaderTest, FacesWithoutTexFacesGetTexCoordZero)
{
    AseObjectText object = AseStrip(3);
    object.texVertices.clear();
    object.texFaces.clear();
    Load(AseText({object}));

    ASSERT_EQ(model.frames[0].count, 3);
    for (const model::ModelFace& face : model.frames[0].faces)
        for (const model::ModelTexCoord& uv : face.uv) {
            EXPECT_EQ(uv.u, 0.0f);
            EXPECT_EQ(uv.v, 0.0f);
        }
}

TEST_F(AseLoaderTest, FaceLineWithoutSmoothingValuePullsInTheNextLine)
{
    AseObjectText object = AseStrip(2);
    object.texVertices.clear();
    object.texFaces.clear();
    std::string text = AseText({object});
    const std::string first = "*MESH_SMOOTHING 1 \t*MESH_MTLID 0\n";
    // Only the first match is replaced, so the second face record stays whole and is lost only
    // through the damage to the first.
    text.replace(text.find(first), first.size(), "*MESH_SMOOTHING \t*MESH_MTLID 0\n");
    Load(text);

    // The first face's ten trailing tokens swallow the second "*MESH_FACE".
    EXPECT_EQ(model.frames[0].count, 1);
    EXPECT_TRUE(Logged("  chyba v subore ")) << "a short keyframe is reported";
    EXPECT_TRUE(Logged("len 1 z 2 trojuholnikov"));
    // The vertex buffer was sized by InitAse from the declared count of 2, so a keyframe that
    // comes up short does not take it away.
    EXPECT_NE(model.vertexBuffer, nullptr);
}

TEST_F(AseLoaderTest, KeyframesMayComeFromOtherFiles)
{
    const std::string first = Write("a.ase", AseText({AseStrip(2)}));
    const std::string second = Write("b.ase", AseText({AseStrip(2, 5.0f)}));
    model.InitAse(2, first.c_str());
    model.LoadAseFrame(0, first.c_str());
    model.LoadAseFrame(1, second.c_str());

    EXPECT_EQ(model.frameCount, 2);
    // Corner 0 of the box holds min.x, so 5 here and 0 in keyframe 0 show that each load wrote its
    // own keyframe.
    EXPECT_FLOAT_EQ(model.frames[1].corners[0].x, 5.0f);
    EXPECT_FLOAT_EQ(model.frames[0].corners[0].x, 0.0f);
}

TEST(AseParseTest, LongTokensAreCutAt79Characters)
{
    std::string scanned;
    // "*GEOMOBJECT" is 11 characters long, so substr(11) drops the strip's own keyword and the one
    // after the x's stands in for it. Without the cut at 79 the run would be one token of 90
    // characters and no object would be found.
    const std::string text = std::string(79, 'x') + "*GEOMOBJECT" + AseStrip(1).Text().substr(11);
    const std::optional<model::AseFile> file = model::ParseAse(text, scanned);
    ASSERT_TRUE(file) << scanned;
    EXPECT_EQ(file->objects.size(), 1u);
}

TEST_F(AseLoaderTest, MissingFileLeavesAnEmptyModelThatDrawsNothing)
{
    model.InitAse(1, "models/none.ase");
    model.LoadAseFrame(0, "models/none.ase");
    model.Draw();

    EXPECT_EQ(model.faceCount, 0);
    EXPECT_EQ(model.vertexBuffer, nullptr);
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_EQ(LogLines()[1], "  Nenasiel som subor models/none.ase");
}

struct BadAse {
    const char* name;
    std::string text;
    // The end of the expected log line, after the path and "objekt 1: ".
    const char* logged;
};

std::string WithFaceIndex(int c)
{
    AseObjectText object = AseStrip(2);
    // Corner C of the second face. A strip of two triangles has vertices 0 to 3, so 4 is the first
    // index out of range.
    object.faces[1][2] = c;
    return AseText({object});
}

std::string WithTexFace(std::array<int, 3> indices, int faceIndex = 0)
{
    std::string text = AseText({AseStrip(2)});
    const std::string record = "*MESH_TFACE 0\t0\t1\t2";
    // Rewrites the first record only. With two faces the valid slots are 0 and 1, so a faceIndex
    // of 2 is just past the end.
    text.replace(text.find(record), record.size(),
                 "*MESH_TFACE " + std::to_string(faceIndex) + "\t" + std::to_string(indices[0]) + "\t" +
                     std::to_string(indices[1]) + "\t" + std::to_string(indices[2]));
    return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // If `from` is not in the text, find gives npos and replace throws, so a change in the
    // generated text fails the test instead of quietly loading an undamaged file.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Each is refused with a log line: the keyframe keeps no face of the file.
TEST_F(AseLoaderTest, RefusesBrokenFiles)
{
    const std::string good = AseText({AseStrip(2)});
    const BadAse cases[] = {
        {"vertex index", Replaced(good, "*MESH_VERTEX 3", "*MESH_VERTEX 4"), "*MESH_VERTEX 4 mimo rozsah"},
        {"negative vertex index", Replaced(good, "*MESH_VERTEX 3", "*MESH_VERTEX -1"), "*MESH_VERTEX -1 mimo rozsah"},
        {"face corner", WithFaceIndex(4), "*MESH_FACE s vrcholom 4 mimo rozsah"},
        {"negative face corner", WithFaceIndex(-2), "*MESH_FACE s vrcholom -2 mimo rozsah"},
        {"texture vertex index", Replaced(good, "*MESH_TVERT 3", "*MESH_TVERT 9"), "*MESH_TVERT 9 mimo rozsah"},
        {"tex face corner", WithTexFace({0, 1, 4}), "*MESH_TFACE s vrcholom 4 mimo rozsah"},
        {"tex face slot", WithTexFace({0, 1, 2}, 2), "*MESH_TFACE pre stenu 2 mimo rozsah"},
        {"tex face before its slots", WithTexFace({0, 1, 2}, -1), "*MESH_TFACE pre stenu -1 mimo rozsah"},
        {"face before any vertex count", Replaced(good, "*MESH_NUMVERTEX 4", ""), "*MESH_VERTEX 0 mimo rozsah"},
        {"not a number", Replaced(good, "*MESH_VERTEX 1\t0", "*MESH_VERTEX 1\tx"), "chybne cislo za *MESH_VERTEX"},
        {"not a finite number", Replaced(good, "*MESH_TVERT 1\t", "*MESH_TVERT 1\tnan "),
         "chybne cislo za *MESH_TVERT"},
        {"no end of object", good.substr(0, good.find("*PROP_MOTIONBLUR")), "konci bez *PROP_MOTIONBLUR"},
        {"face cut by the end", good.substr(0, good.find("B: 2 C: 3")), "chybne cislo za *MESH_FACE"},
        {"count beyond the file", Replaced(good, "*MESH_NUMVERTEX 4", "*MESH_NUMVERTEX 100000"),
         "chybny pocet za *MESH_NUMVERTEX"},
    };
    for (const BadAse& bad : cases) {
        SCOPED_TRACE(bad.name);
        model::Model broken;
        const std::string counted = Write("counted.ase", good);
        const std::string path = Write("broken.ase", bad.text);
        // Sized from the undamaged text, so there is room for two faces and the refusal comes from
        // LoadAseFrame.
        broken.InitAse(1, counted.c_str());
        broken.LoadAseFrame(0, path.c_str());
        // Holds even where the damage is in the second face: the good first face is not kept
        // either.
        EXPECT_EQ(broken.frames[0].count, 0);
        // The log grows from case to case, so only its last line belongs to this one.
        EXPECT_EQ(LogLines().back(), "  chyba v subore " + path + ": objekt 1: " + bad.logged);
    }
}

TEST_F(AseLoaderTest, RefusesMoreFacesThanCounted)
{
    const std::string counted = Write("small.ase", AseText({AseStrip(2)}));
    const std::string larger = Write("large.ase", AseText({AseStrip(3)}));
    model.InitAse(1, counted.c_str());
    // Refused whole, leaving the count at 0, so the next load still fits. The third would make 2 +
    // 2 = 4 faces and is refused with the first two kept.
    model.LoadAseFrame(0, larger.c_str());
    model.LoadAseFrame(0, counted.c_str());
    model.LoadAseFrame(0, counted.c_str());  // a keyframe loaded twice would overflow as well

    EXPECT_EQ(model.frames[0].count, 2);
    const std::vector<std::string> log = LogLines();
    EXPECT_EQ(log[4], "  chyba v subore " + larger + ": 3 trojuholnikov, ocakaval som 2");
    EXPECT_EQ(log[5], "  chyba v subore " + counted + ": 4 trojuholnikov, ocakaval som 2");
}

TEST_F(AseLoaderTest, RefusesCountsTheFileCannotHold)
{
    // Three corners for each of 2000000000 faces would not fit in 32 bits. The count must be
    // refused against the size of the text, leaving the model without keyframes.
    Load("*GEOMOBJECT { *MESH_NUMFACES 2000000000 *PROP_MOTIONBLUR 0 }");
    EXPECT_EQ(model.frameCount, 0);
    EXPECT_TRUE(Logged(": chybny pocet za *MESH_NUMFACES"));
}

TEST_F(AseLoaderTest, FileWithoutFacesGetsNoVertexBuffer)
{
    // An empty file can be read, unlike a missing one, but it counts no faces; Draw then returns
    // early for want of a vertex buffer.
    Load("");
    model.Draw();
    EXPECT_EQ(model.vertexBuffer, nullptr);
    EXPECT_TRUE(Logged("  chyba: model nema ziadne trojuholniky"));
    EXPECT_TRUE(device.CallsNamed("DrawPrimitive").empty());
}

}  // namespace
