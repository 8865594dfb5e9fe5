// Every picture the game loads exists in the game folder with the format,
// size and bit depth the game's panels, meshes and sprites expect, and the
// tool writes the same bytes on every run.
#include "tools/datagen/DataSet.h"
#include "tools/datagen/Names.h"
#include "tools/tests/PictureTexels.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using picturetest::Kind;

namespace {

// A row of the table that the format test and the second-run test both walk. The path is relative
// to the game folder, so the same string also finds the file under another output folder. Rows are
// brace-initialised by position, so the order of the fields matters: path, kind, width, height.
struct Expected {
    std::string path;
    Kind kind;
    int width, height;
};

// Builds the table afresh on each call: the fixed rows first, then the two numbered series. A
// picture added here is checked for format and size and for identical bytes on a second run.
std::vector<Expected> EveryPicture()
{
    std::vector<Expected> all = {
        // The menu and screen panels, at the sizes the screens create them with.
        {"textures/menu/logotessly.jpg", Kind::Jpeg, 306, 81},
        {"textures/menu/logogame.jpg", Kind::Jpeg, 299, 132},
        {"textures/menu/logosmall.jpg", Kind::Jpeg, 125, 38},
        {"textures/keyboard.jpg", Kind::Jpeg, 393, 324},
        {"textures/menu/startgame.jpg", Kind::Jpeg, 170, 36},
        {"textures/menu/numbonus.jpg", Kind::Jpeg, 275, 36},
        {"textures/menu/numwins.jpg", Kind::Jpeg, 227, 36},
        {"textures/menu/numwalls.jpg", Kind::Jpeg, 243, 36},
        {"textures/menu/credits.jpg", Kind::Jpeg, 114, 36},
        {"textures/menu/help.jpg", Kind::Jpeg, 66, 36},
        {"textures/menu/exit.jpg", Kind::Jpeg, 66, 36},
        {"textures/menu/program.jpg", Kind::Jpeg, 397, 41},
        {"textures/menu/art.jpg", Kind::Jpeg, 300, 41},
        {"textures/menu/music.jpg", Kind::Jpeg, 87, 41},
        {"textures/menu/avatar1.jpg", Kind::Jpeg, 66, 66},
        {"textures/menu/avatar2.jpg", Kind::Jpeg, 68, 70},
        {"textures/menu/avatar3.jpg", Kind::Jpeg, 75, 74},
        {"textures/menu/scoreboard.jpg", Kind::Jpeg, 334, 69},
        {"textures/menu/winner.jpg", Kind::Jpeg, 387, 69},
        {"textures/menu/player1.jpg", Kind::Jpeg, 160, 41},
        {"textures/menu/player2.jpg", Kind::Jpeg, 160, 41},
        {"textures/menu/black.jpg", Kind::Jpeg, 900, 700},
        {"textures/menu/krizik.jpg", Kind::Jpeg, 28, 41},
        {"textures/menu/creditsback.jpg", Kind::Jpeg, 800, 600},
        {"textures/statuspl1.bmp", Kind::Bmp24, 120, 79},
        {"textures/statuspl2.bmp", Kind::Bmp24, 120, 79},
        {"textures/font.bmp", Kind::Bmp24, 256, 256},
        {"textures/background.jpg", Kind::Jpeg, 800, 600},
        // The game objects.
        {"textures/stena1a.jpg", Kind::Jpeg, 256, 256},
        {"textures/stena1b.jpg", Kind::Jpeg, 256, 256},
        {"textures/stena2a.jpg", Kind::Jpeg, 256, 256},
        {"textures/stena2b.jpg", Kind::Jpeg, 256, 256},
        {"textures/bomba.jpg", Kind::Jpeg, 256, 256},
        {"textures/player1.jpg", Kind::Jpeg, 256, 256},
        {"textures/player2.jpg", Kind::Jpeg, 256, 256},
        {"textures/bonusbomb.bmp", Kind::Bmp32, 128, 128},
        {"textures/bonusflame.bmp", Kind::Bmp32, 128, 128},
        {"textures/bonusspeed.bmp", Kind::Bmp32, 128, 128},
        {"textures/particleBomb.bmp", Kind::Bmp24, 32, 32},
        // The scene.
        {names::kFloor, Kind::Jpeg, 256, 256},
        {names::kDetail, Kind::Jpeg, 256, 256},
        {names::kWall, Kind::Jpeg, 256, 256},
        {names::kIron, Kind::Jpeg, 256, 256},
        {names::kBrass, Kind::Jpeg, 128, 128},
        {names::kRoof, Kind::Jpeg, 256, 256},
        {names::kWood, Kind::Jpeg, 256, 256},
        {names::kGlow, Kind::Jpeg, 128, 128},
        {names::kGrate, Kind::Bmp24, 128, 128},
    };
    // Walks the whole array, so another ember name is picked up here without a change, as long as
    // its picture is a 128 x 128 JPEG.
    for (const char* ember : names::kEmber) all.push_back({ember, Kind::Jpeg, 128, 128});
    // The frames count from 1, not 0: boom_1.jpg to boom_8.jpg.
    for (int frame = 1; frame <= 8; ++frame)
        all.push_back({"textures/boom_" + std::to_string(frame) + ".jpg", Kind::Jpeg, 128, 128});
    return all;
}

TEST(PictureFiles, EveryPictureHasItsFormatSizeAndDepth)
{
    for (const Expected& picture : EveryPicture()) {
        SCOPED_TRACE(picture.path);
        // Checked for every row, whether or not the scene file names that picture. The longest
        // menu path, textures/menu/creditsback.jpg, takes 29 characters.
        EXPECT_LE(picture.path.size(), 48u) << "the scene file holds paths of at most 48 characters";
        // The kind is read from the file itself, because the loaded texels are 32-bit values
        // whatever the file's depth and could not tell Bmp24 from Bmp32.
        EXPECT_EQ(picturetest::FileKind(picture.path), picture.kind);
        const picturetest::Texels texels = picturetest::Load(picture.path, 0);
        // Stops the whole test, so the rows after an unreadable picture go unchecked until it
        // loads.
        ASSERT_TRUE(texels.loaded) << "the game's loader cannot read it";
        EXPECT_EQ(texels.width, picture.width);
        EXPECT_EQ(texels.height, picture.height);
    }
}

// The scene file names its textures itself; each must be painted.
TEST(PictureFiles, EveryTextureTheSceneNamesIsPainted)
{
    std::ifstream scene(picturetest::GameFile("models/scene.geo"));
    ASSERT_TRUE(scene.is_open());
    int named = 0;
    // Tokens end at white space, so a texture path in the scene file must not contain any.
    for (std::string token; scene >> token;) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: a token with "textures/" further in is skipped.
        if (token.rfind("textures/", 0) != 0) continue;
        ++named;
        SCOPED_TRACE(token);
        EXPECT_TRUE(picturetest::Load(token, 0).loaded);
    }
    // Without this, a scene file that names no texture would pass with nothing checked.
    EXPECT_GT(named, 0);
}

// Reads in binary mode so that no line ending is translated. A file that cannot be opened gives an
// empty vector, not an error.
std::vector<uint8_t> Bytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(PictureFiles, ASecondRunWritesTheSameBytes)
{
    testsupport::TempDir again;
    ASSERT_TRUE(pictures::WritePictures(again.Path()));
    for (const Expected& picture : EveryPicture()) {
        SCOPED_TRACE(picture.path);
        const std::vector<uint8_t> first = Bytes(picturetest::GameFile(picture.path));
        // Two missing files would compare equal as empty vectors. Checking one side is enough,
        // since a filled first then differs from an empty second.
        EXPECT_FALSE(first.empty());
        // Compared inside EXPECT_TRUE so that a mismatch does not print the contents of both
        // pictures.
        EXPECT_TRUE(first == Bytes(again.Path() / picture.path));
    }
}

}  // namespace
