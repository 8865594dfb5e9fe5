// The colour keys: each picture is loaded with the key the game loads it
// with, and what must stay visible keeps every texel, while what must vanish
// (the spark's and the grate's magenta, the flames' black, the bonus badges'
// surroundings) does.
#include "tools/datagen/Names.h"
#include "tools/tests/PictureTexels.h"

#include <gtest/gtest.h>

using namespace picturetest;

namespace {

// The keys are written as 0xAARRGGBB, alpha in the top byte. Each test passes one to Load and then
// reads the alpha of the texels to see what the key removed.
constexpr uint32_t kModelKey = 0xFF800080;
constexpr uint32_t kMagenta = 0xFFFF00FF;
// The same colour as kMagenta, with only the alpha byte different.
constexpr uint32_t kMagentaNoAlpha = 0x00FF00FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;

// Counts texels whose alpha is exactly 0; a partly transparent one is not counted.
int TransparentCount(const Texels& texels)
{
    int count = 0;
    for (uint32_t t : texels.argb) count += Alpha(t) == 0;
    return count;
}

// A texel that mixes towards magenta: red and blue both well above green.
bool MagentaTinged(uint32_t t)
{
    // Both channels must clear green by more than 40. A half-blended (255, 128, 255) is tinged,
    // since 255 > 168 twice, while a warm yellow (255, 200, 60) is not.
    return Red(t) > Green(t) + 40 && Blue(t) > Green(t) + 40;
}

// Each path is paired with its own key, because a colour that is harmless under one key would
// punch holes under another. JPEG is lossy, so the check runs on the decoded texels and not on the
// colours that were painted.
TEST(PictureKeys, NothingVanishesWherePicturesMustStayWhole)
{
    const std::vector<std::pair<std::string, uint32_t>> whole = {
        {"textures/stena1a.jpg", kModelKey}, {"textures/stena1b.jpg", kModelKey},
        {"textures/stena2a.jpg", kModelKey}, {"textures/stena2b.jpg", kModelKey},
        {"textures/bomba.jpg", kModelKey},   {"textures/player1.jpg", kModelKey},
        {"textures/player2.jpg", kModelKey}, {"textures/background.jpg", kRed},
        {"textures/statuspl1.bmp", kMagentaNoAlpha}, {"textures/statuspl2.bmp", kMagentaNoAlpha},
        {"textures/keyboard.jpg", kMagenta}, {"textures/menu/logotessly.jpg", kMagenta},
        {"textures/menu/logogame.jpg", kMagenta}, {"textures/menu/logosmall.jpg", kMagenta},
        {"textures/menu/startgame.jpg", kMagenta}, {"textures/menu/numbonus.jpg", kMagenta},
        {"textures/menu/numwins.jpg", kMagenta}, {"textures/menu/numwalls.jpg", kMagenta},
        {"textures/menu/credits.jpg", kMagenta}, {"textures/menu/help.jpg", kMagenta},
        {"textures/menu/exit.jpg", kMagenta}, {"textures/menu/program.jpg", kMagenta},
        {"textures/menu/art.jpg", kMagenta}, {"textures/menu/music.jpg", kMagenta},
        {"textures/menu/avatar1.jpg", kMagenta}, {"textures/menu/avatar2.jpg", kMagenta},
        {"textures/menu/avatar3.jpg", kMagenta}, {"textures/menu/scoreboard.jpg", kGreen},
        {"textures/menu/winner.jpg", kGreen}, {"textures/menu/player1.jpg", kGreen},
        {"textures/menu/player2.jpg", kGreen}, {"textures/menu/black.jpg", kGreen}, {"textures/menu/creditsback.jpg", kGreen},
        {"textures/menu/krizik.jpg", kGreen}, {names::kFloor, kMagenta},
        {names::kDetail, kMagenta}, {names::kWall, kMagenta}, {names::kIron, kMagenta},
        {names::kBrass, kMagenta}, {names::kRoof, kMagenta}, {names::kWood, kMagenta},
        {names::kGlow, kMagenta}, {names::kEmber[0], kMagenta}, {names::kEmber[5], kMagenta},
    };
    for (const auto& [path, key] : whole) {
        SCOPED_TRACE(path);
        const Texels texels = Load(path, key);
        // A picture without texels would count 0 transparent ones and pass, so loading is asserted
        // first.
        ASSERT_TRUE(texels.loaded);
        // A single texel that takes the key's colour is enough to fail.
        EXPECT_EQ(TransparentCount(texels), 0);
    }
}

TEST(PictureKeys, TheSparkIsABrightStarOnExactMagenta)
{
    const Texels spark = Load("textures/particleBomb.bmp", kMagenta);
    ASSERT_TRUE(spark.loaded);
    // One index walks all four edges, which relies on the picture being square.
    for (int i = 0; i < spark.width; ++i) {
        EXPECT_EQ(Alpha(spark.At(i, 0)), 0);
        EXPECT_EQ(Alpha(spark.At(i, spark.height - 1)), 0);
        EXPECT_EQ(Alpha(spark.At(0, i)), 0);
        EXPECT_EQ(Alpha(spark.At(spark.width - 1, i)), 0);
    }
    EXPECT_GE(Brightest(spark.At(16, 16)), 240);
    // Texels the key removed are skipped. Those left must not be a blend of spark and background:
    // such a blend no longer equals the key, so it would stay visible as a pink fringe.
    for (uint32_t t : spark.argb) {
        if (Alpha(t) != 0) {
            EXPECT_FALSE(MagentaTinged(t)) << std::hex << t;
        }
    }
}

TEST(PictureKeys, TheGrateHasExactMagentaHolesBetweenCleanBars)
{
    const Texels grate = Load(names::kGrate, kMagenta);
    ASSERT_TRUE(grate.loaded);
    constexpr int kSpacing = 32;  // bars every 32 texels, holes between them
    // Probes the middle of each hole. In a 128-texel picture these are 16, 48, 80 and 112 along
    // both axes, 16 holes in all.
    for (int hy = kSpacing / 2; hy < grate.height; hy += kSpacing)
        for (int hx = kSpacing / 2; hx < grate.width; hx += kSpacing) EXPECT_EQ(Alpha(grate.At(hx, hy)), 0) << hx << "," << hy;
    // The bar must be solid along the full width, so not one texel of row 0 may match the key.
    for (int x = 0; x < grate.width; ++x) EXPECT_EQ(Alpha(grate.At(x, 0)), 255) << "the bar along the top edge";
    int holes = 0;
    for (uint32_t t : grate.argb) {
        holes += Alpha(t) == 0;
        if (Alpha(t) != 0) {
            EXPECT_FALSE(MagentaTinged(t)) << std::hex << t;
        }
    }
    // For 128 x 128 texels the holes must take more than 8192 of the 16384.
    EXPECT_GT(holes, grate.width * grate.height / 2) << "a see-through grate";
}

TEST(PictureKeys, FlamesBurnOnBlackThatTheKeyRemoves)
{
    for (int frame = 1; frame <= 8; ++frame) {
        const std::string path = "textures/boom_" + std::to_string(frame) + ".jpg";
        SCOPED_TRACE(path);
        // JPEG compression can turn black into something like (2, 1, 0), which no longer equals
        // the key. The border check below therefore accepts surviving texels as long as they are
        // nearly black.
        const Texels flame = Load(path, kBlack);
        ASSERT_TRUE(flame.loaded);
        constexpr int kBorder = 3;
        for (int y = 0; y < flame.height; ++y)
            for (int x = 0; x < flame.width; ++x) {
                // Three texels deep on each side: columns and rows 0 to 2 and 125 to 127 of a
                // 128-texel frame.
                const bool border = x < kBorder || y < kBorder || x >= flame.width - kBorder || y >= flame.height - kBorder;
                // Additive drawing: a texel the key missed must still add next to nothing.
                if (border && Alpha(flame.At(x, y)) != 0) {
                    EXPECT_LE(Brightest(flame.At(x, y)), 4) << x << "," << y;
                }
            }
        // The corner has no such tolerance: it must be removed by the key. The centre must stay
        // opaque in all eight frames, even the last and dimmest.
        EXPECT_EQ(Alpha(flame.At(0, 0)), 0);
        EXPECT_EQ(Alpha(flame.At(flame.width / 2, flame.height / 2)), 255);
    }
}

TEST(PictureKeys, BonusBadgesAreCutOutByTheirAlpha)
{
    for (const char* path : {"textures/bonusbomb.bmp", "textures/bonusflame.bmp", "textures/bonusspeed.bmp"}) {
        SCOPED_TRACE(path);
        const Texels badge = Load(path, kMagentaNoAlpha);
        ASSERT_TRUE(badge.loaded);
        const int w = badge.width, h = badge.height;
        // The four corners and the middles of the top and left edges must be cut away, so the
        // badge may not touch the picture's edge there.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, 0}, {0, h / 2}})
            EXPECT_EQ(Alpha(badge.At(x, y)), 0) << x << "," << y;
        // For 128 texels these are (64, 64), (64, 16) and (16, 64). Together with the points
        // above, the badge's outline must lie within the first 16 texels from the top and from the
        // left.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{w / 2, h / 2}, {w / 2, h / 8}, {w / 8, h / 2}})
            EXPECT_EQ(Alpha(badge.At(x, y)), 255) << x << "," << y;
        int cut = 0;
        for (uint32_t t : badge.argb) cut += Alpha(t) == 0;
        // Of 16384 texels, more than 2048 and fewer than 5461 may be cut. A disc that touches all
        // four sides leaves about 21 percent outside it, some 3500, which falls between the two
        // limits.
        EXPECT_GT(cut, w * h / 8) << "the corners round the badge";
        EXPECT_LT(cut, w * h / 3) << "a badge that fills its square";
    }
}

}  // namespace
