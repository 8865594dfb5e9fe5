// The geometry half of the data set as a build leaves it: the level layout,
// and the same bytes on every run.
#include "tools/datagen/DataSet.h"
#include "tools/tests/GeometryReaders.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace geometry_test;

namespace {

// Compares the built model folder with what it should hold. The level text is checked cell by cell
// against a computed pillar pattern, and the geometry writer runs twice into separate temporary
// folders whose files must equal the built ones byte for byte. A last test puts a plain file where
// the writer needs a folder and expects it to report failure. The names below are the files the
// byte comparison covers.
constexpr const char* kModelFiles[] = {"level.txt",  "scene.geo", "kockas.ase",
                                       "kockav.ase", "bomba.md2", "player1.md2"};

TEST(GeometryFiles, LevelHasThirtySixPillarsAndLeavesTheStartCellsFree)
{
    const std::string text = ReadText(FUSEWICK_GAME_DIR "/models/level.txt");
    // The game reads 13 rows of 14 characters: 13 cells and the line end.
    ASSERT_EQ(text.size(), 13u * 14u);
    int pillars = 0;
    for (int r = 0; r < 13; ++r) {
        EXPECT_EQ(text[size_t(r * 14 + 13)], '\n') << "row " << r;
        for (int c = 0; c < 13; ++c) {
            const char cell = text[size_t(r * 14 + c)];
            // Both indices must be odd, which gives 6 x 6 pillars; row 1 column 1 is one, while
            // (0,0), (0,1) and (1,0) stay '.'.
            const bool pillar = r % 2 == 1 && c % 2 == 1;
            EXPECT_EQ(cell, pillar ? '0' : '.') << "row " << r << " column " << c;
            pillars += cell == '0';
        }
    }
    EXPECT_EQ(pillars, 36);
}

TEST(GeometryFiles, EveryRunWritesTheSameBytesAsTheBuild)
{
    testsupport::TempDir first, second;
    ASSERT_TRUE(geometry::WriteGeometry(first.Path()));
    ASSERT_TRUE(geometry::WriteGeometry(second.Path()));
    for (const char* name : kModelFiles) {
        const std::string relative = std::string("models/") + name;
        const std::vector<uint8_t> built = ReadBytes(std::string(FUSEWICK_GAME_DIR "/") + relative);
        // A missing file reads as an empty vector, so without this check a file absent from all
        // three folders would compare equal.
        EXPECT_FALSE(built.empty()) << name;
        EXPECT_EQ(ReadBytes((first.Path() / relative).string()), built) << name;
        EXPECT_EQ(ReadBytes((second.Path() / relative).string()), built) << name;
    }
}

TEST(GeometryFiles, AnUnwritableFolderIsReportedAsAFailure)
{
    testsupport::TempDir dir;
    dir.Write("models", std::string("a file where the folder belongs"));
    EXPECT_FALSE(geometry::WriteGeometry(dir.Path()));
}

}  // namespace
