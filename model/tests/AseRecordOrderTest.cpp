// An ASE file's records take effect in file order: a face copies the
// positions and texture coordinates its vertices have when the face is read,
// and a vertex record after it changes only the faces that follow.
#include "model/Model.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using modeltest::AseStrip;
using modeltest::AseText;
using modeltest::ExpectNear;

// Puts `record` on a line of its own after the first line that holds `after`.
std::string InsertAfterLineWith(std::string text, const std::string& after, const std::string& record)
{
    const size_t end = text.find('\n', text.find(after));
    return text.insert(end + 1, "\t\t\t" + record + "\n");
}

using AseRecordOrder = modeltest::ModelTest;

TEST_F(AseRecordOrder, VertexRecordsAfterAFaceChangeOnlyTheFacesAfterThem)
{
    // Faces (0, 1, 2) and (1, 2, 3); vertex 2 is (1, 0, 0) with texture (0.5, 0.5).
    std::string text = AseText({AseStrip(2)});
    text = InsertAfterLineWith(text, "*MESH_FACE 0:", "*MESH_VERTEX 2\t50\t60\t70");
    text = InsertAfterLineWith(text, "*MESH_TFACE 0", "*MESH_TVERT 2\t0.875\t0.125\t0.0");
    const std::string path = Write("model.ase", text);
    model::Model model;
    model.smoothNormals = false;
    model.InitAse(1, path.c_str());
    model.LoadAseFrame(0, path.c_str());
    ASSERT_EQ(model.frames[0].count, 2);

    // Corners run C, B, A; positions swap the file's y and z.
    const model::ModelFace& first = model.frames[0].faces[0];
    ExpectNear(first.position[0], {1, 0, 0});
    EXPECT_FLOAT_EQ(first.uv[0].u, 0.5f);
    EXPECT_FLOAT_EQ(first.uv[0].v, 0.5f);
    const model::ModelFace& second = model.frames[0].faces[1];
    ExpectNear(second.position[1], {50, 70, 60});
    EXPECT_FLOAT_EQ(second.uv[1].u, 0.875f);
    EXPECT_FLOAT_EQ(second.uv[1].v, 0.125f);
}

}  // namespace
