/*
 * Writes the level, the arena scene, two block meshes and two MD2 models under a root folder. Each
 * file's content is built in memory and then handed to WriteWholeFile. The models go through
 * WriteMd2, because formatting them can fail. One flag gathers the results.
 */
#include "game/AssetPaths.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/geometry/ArenaScene.h"
#include "tools/datagen/geometry/AseFile.h"
#include "tools/datagen/geometry/BlockMesh.h"
#include "tools/datagen/geometry/BombModel.h"
#include "tools/datagen/geometry/FigureModel.h"
#include "tools/datagen/geometry/FileOutput.h"
#include "tools/datagen/geometry/LevelFile.h"
#include "tools/datagen/geometry/Md2File.h"

#include <cstdio>

namespace geometry {

namespace {

bool WriteMd2(const std::filesystem::path& path, const Md2Model& model)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // A model that cannot be formatted is reported and its file is not written.
    if (!FormatMd2(model, bytes, error)) {
        std::fprintf(stderr, "datagen: %s: %s\n", path.string().c_str(), error.c_str());
        return false;
    }
    return WriteWholeFile(path, bytes);
}

Md2Model BombFile()
{
    Md2Model model;
    model.skinName = "textures/bomba.jpg";
    model.frames = {BombModel()};
    model.frameNames = {"bomb"};
    return model;
}

Md2Model FigureFile()
{
    Md2Model model;
    model.skinName = "textures/player1.jpg";
    for (int frame = 0; frame < kFigureFrames; ++frame) {
        // Frame and name are pushed together, so the two lists stay equal in length and share an
        // index.
        model.frames.push_back(FigureFrame(frame));
        model.frameNames.push_back(FigureFrameName(frame));
    }
    return model;
}

}  // namespace

bool WriteGeometry(const std::filesystem::path& root)
{
    bool ok = WriteWholeFile(root / game::kLevelPath, FormatLevel());
    // The call stands left of && so that it runs even when ok is already false; the other way
    // round, the first failure would skip the files after it.
    ok = WriteWholeFile(root / game::kScenePath, FormatScene(ArenaScene())) && ok;
    ok = WriteWholeFile(root / game::kBlockMeshAPath, FormatAse("block_body", BlockBody())) && ok;
    ok = WriteWholeFile(root / game::kBlockMeshBPath, FormatAse("block_top", BlockTop())) && ok;
    ok = WriteMd2(root / game::kBombModelPath, BombFile()) && ok;
    ok = WriteMd2(root / game::kPlayerModelPath, FigureFile()) && ok;
    return ok;
}

}  // namespace geometry
