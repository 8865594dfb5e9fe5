// The game's own meshes, as the data tool writes them into the game folder,
// loaded the way the game loads them.
#include "model/Model.h"
#include "model/Normals.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace math;

namespace {

const std::string kGame = FUSEWICK_GAME_DIR;
// Packs to 0x800080, the colour that turns transparent when a texture is loaded.
const Color kColorKey = {0.5f, 0.0f, 0.5f, 1.0f};

class GeneratedModelsTest : public modeltest::ModelTest {};

TEST_F(GeneratedModelsTest, GameMeshesLoadWithoutComplaint)
{
    struct Block {
        const char* mesh;
        const char* texture;
    };
    for (const Block block : {Block{"models/kockas.ase", "textures/stena2a.jpg"},
                              Block{"models/kockav.ase", "textures/stena1b.jpg"}}) {
        SCOPED_TRACE(block.mesh);
        model::Model model;
        model.smoothNormals = false;
        const std::string mesh = kGame + "/" + block.mesh;
        model.InitAse(1, mesh.c_str());
        model.LoadAseFrame(0, mesh.c_str());
        model.LoadTexture((kGame + "/" + block.texture).c_str(), kColorKey);
        EXPECT_GT(model.faceCount, 0);
        // The single keyframe must have received all the faces that InitAse counted for the model.
        EXPECT_EQ(model.frames[0].count, model.faceCount);
        EXPECT_NE(model.texture, nullptr);
    }
    struct Figure {
        const char* mesh;
        int keyframes;
    };
    // The second number is how many keyframes are asked for. A refused MD2 file leaves frameCount
    // at 0, so the comparison below also shows that the load went through.
    for (const Figure figure : {Figure{"models/bomba.md2", 1}, Figure{"models/player1.md2", 50}}) {
        SCOPED_TRACE(figure.mesh);
        model::Model model;
        model.LoadMd2((kGame + "/" + figure.mesh).c_str(), figure.keyframes);
        EXPECT_EQ(model.frameCount, figure.keyframes);
        EXPECT_GT(model.faceCount, 0);
    }
    // Refused files and failed textures are logged with "chyba", but a missing MD2 file logs only
    // "Subor sa nenasiel", so the count checks above are needed as well.
    EXPECT_FALSE(Logged("chyba")) << testing::PrintToString(LogLines());
}

TEST_F(GeneratedModelsTest, GroupedSmoothingMatchesQuadraticOnThePlayerFigure)
{
    model::Model model;
    // Loading must leave the flat normals in place, since they are the input of both smoothing
    // methods compared below.
    model.smoothNormals = false;
    model.LoadMd2((kGame + "/models/player1.md2").c_str(), 50);
    ASSERT_EQ(model.frameCount, 50);
    for (int q : {0, 12, 25, 49}) {  // the quadratic form takes a third of a second per keyframe
        SCOPED_TRACE(q);
        // Both methods write into the faces they are given, so each gets its own copy and the
        // loaded keyframe stays flat.
        model::ModelFrame grouped = model.frames[q];
        model::ModelFrame quadratic = model.frames[q];
        model.SmoothNormals(grouped);
        model::SmoothNormalsQuadratic(quadratic.faces);
        ASSERT_EQ(std::memcmp(grouped.faces.data(), quadratic.faces.data(), grouped.faces.size() * sizeof(model::ModelFace)),
                  0);
    }
}

}  // namespace
