// The geometry half of the data set as a build leaves it: the level layout,
// and the same bytes on every run.
#include "game/AssetPaths.h"
#include "game/LevelLayout.h"
#include "tools/datagen/DataSet.h"
#include "tools/tests/GeometryReaders.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace geometry_test;

namespace {

// Relative to the data root, so that one name finds the built file and its counterpart in each
// temporary folder.
constexpr const char* kModelFiles[] = {game::kLevelPath,      game::kScenePath,     game::kBlockMeshAPath,
                                       game::kBlockMeshBPath, game::kBombModelPath, game::kPlayerModelPath};

TEST(GeometryFiles, LevelHasThirtySixPillarsAndLeavesTheStartCellsFree)
{
    const std::string text = ReadText(std::string(FUSEWICK_GAME_DIR "/") + game::kLevelPath);
    // The game reads 13 rows of 14 characters: 13 cells and the line end.
    constexpr int kRow = game::kArenaCells + 1;
    // 13 * 14 = 182 characters. The loops read up to index 12 * 14 + 13 = 181, so a shorter text
    // must stop the test here.
    ASSERT_EQ(text.size(), size_t(game::kArenaCells * kRow));
    int pillars = 0;
    for (int r = 0; r < game::kArenaCells; ++r) {
        EXPECT_EQ(text[size_t(r * kRow + game::kArenaCells)], '\n') << "row " << r;
        for (int c = 0; c < game::kArenaCells; ++c) {
            const char cell = text[size_t(r * kRow + c)];
            // Both indices must be odd: 1, 3, 5, 7, 9 and 11 give 6 * 6 = 36 pillars, and the
            // outermost rows and columns, 0 and 12, stay empty.
            const bool pillar = r % 2 == 1 && c % 2 == 1;
            EXPECT_EQ(cell, pillar ? game::kLevelSolidCell : game::kLevelEmptyCell) << "row " << r << " column " << c;
            pillars += cell == game::kLevelSolidCell;
        }
    }
    EXPECT_EQ(pillars, 36);
}

TEST(GeometryFiles, EveryRunWritesTheSameBytesAsTheBuild)
{
    // Both runs share one process, so state left over from the first would show as a difference in
    // the second.
    testsupport::TempDir first, second;
    ASSERT_TRUE(geometry::WriteGeometry(first.Path()));
    ASSERT_TRUE(geometry::WriteGeometry(second.Path()));
    for (const char* name : kModelFiles) {
        const std::string relative = name;
        const std::vector<uint8_t> built = ReadBytes(std::string(FUSEWICK_GAME_DIR "/") + relative);
        // Empty results would compare equal to each other below, so the built file must have
        // content first.
        EXPECT_FALSE(built.empty()) << name;
        EXPECT_EQ(ReadBytes((first.Path() / relative).string()), built) << name;
        EXPECT_EQ(ReadBytes((second.Path() / relative).string()), built) << name;
    }
}

TEST(GeometryFiles, AnUnwritableFolderIsReportedAsAFailure)
{
    testsupport::TempDir dir;
    // A plain file already holds the folder's name, so the folder can't be created, and the
    // failure doesn't depend on access rights.
    dir.Write("models", std::string("a file where the folder belongs"));
    EXPECT_FALSE(geometry::WriteGeometry(dir.Path()));
}

}  // namespace
