// What the pictures must show for the game to read right: the font grid's
// glyphs where the font samples them, light fields under the status
// numbers, two skins apart only in the players' colours, tintable white
// captions on black, a neutral detail layer, seamless tiling, and flames
// that die down from frame to frame.
#include "tools/datagen/Names.h"
#include "tools/tests/PictureTexels.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace picturetest;

namespace {

constexpr uint32_t kBlack = 0xFF000000;

struct Rect {
    int left, top, right, bottom;  // texels, right and bottom exclusive
};

struct Mean {
    double r = 0, g = 0, b = 0;
};

Mean Average(const Texels& t, Rect area)
{
    Mean m;
    const double n = double(area.right - area.left) * double(area.bottom - area.top);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            m.r += Red(t.At(x, y)) / n;
            m.g += Green(t.At(x, y)) / n;
            m.b += Blue(t.At(x, y)) / n;
        }
    return m;
}

double Luma(uint32_t t)
{
    return 0.299 * Red(t) + 0.587 * Green(t) + 0.114 * Blue(t);
}

TEST(PictureContent, FontGlyphsStayWhereTheFontSamplesThem)
{
    const Texels font = Load("textures/font.bmp", kBlack);
    ASSERT_TRUE(font.loaded);
    for (int code = 0; code < 256; ++code) {
        const int left = (code % 16) * 16, top = (code / 16) * 16;
        int inkLeft = 16, inkRight = -1, inkTop = 16, inkBottom = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (Alpha(font.At(left + x, top + y)) != 0) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        SCOPED_TRACE("code " + std::to_string(code));
        const bool printable = code > 32 && code < 127;
        EXPECT_EQ(inkRight >= 0, printable);
        if (inkRight < 0) continue;
        EXPECT_LT(inkRight, 12) << "the next character's quad covers columns 12-15";
        EXPECT_GE(inkLeft, 1) << "the filtered quad of the character before samples the first column";
        EXPECT_GE(inkTop, 1) << "the top row is never sampled";
        if (code >= 'A' && code <= 'Z') {
            EXPECT_GE(inkBottom - inkTop + 1, 9) << "capitals legible at 13 pixels";
            EXPECT_GE(inkRight - inkLeft + 1, code == 'I' ? 2 : code == 'J' ? 4 : 6);
        }
    }
}

TEST(PictureContent, StatusBoxesLeaveALightFieldUnderEachNumber)
{
    // The game writes up to two 13-pixel digits from box-local x 94 (first
    // box) or 16 (second) at y 12.5, 32.5 and 50.5; a digit's ink covers the
    // left 12/16 of its quad, and the second digit starts 9.75 further on.
    const std::pair<const char*, int> boxes[] = {{"textures/statuspl1.bmp", 94}, {"textures/statuspl2.bmp", 16}};
    for (const auto& [path, numberX] : boxes) {
        SCOPED_TRACE(path);
        const Texels box = Load(path, 0);
        ASSERT_TRUE(box.loaded);
        for (const int top : {13, 33, 51})
            for (int y = top; y < top + 12; ++y)
                for (int x = numberX; x < numberX + 20; ++x) EXPECT_GE(Luma(box.At(x, y)), 170.0) << x << "," << y;
    }
    const Mean first = Average(Load("textures/statuspl1.bmp", 0), {0, 0, 120, 79});
    const Mean second = Average(Load("textures/statuspl2.bmp", 0), {0, 0, 120, 79});
    EXPECT_GT(first.b, first.r + 30) << "the first player is blue";
    EXPECT_GT(second.r, second.b + 30) << "the second player is red";
}

TEST(PictureContent, BackgroundIsLightUnderTheCameraHint)
{
    // The status display writes its 48-character camera hint in black
    // 13-pixel glyphs from (168, 10), 9.75 pixels apart, over the background;
    // the last glyph's ink ends 10 pixels after its start.
    const Texels background = Load("textures/background.jpg", 0);
    ASSERT_TRUE(background.loaded);
    for (int y = 10; y < 28; ++y)
        for (int x = 168; x < 168 + 47 * 9.75 + 10; ++x) EXPECT_GE(Luma(background.At(x, y)), 120.0) << x << "," << y;
}

Rect ToTexels(const names::UvRect& uv)
{
    return {int(uv.u0 * 256), int(uv.v0 * 256), int(uv.u1 * 256), int(uv.v1 * 256)};
}

TEST(PictureContent, TheTwoSkinsDifferOnlyInThePlayersColours)
{
    const Texels one = Load("textures/player1.jpg", 0), two = Load("textures/player2.jpg", 0);
    ASSERT_TRUE(one.loaded && two.loaded);
    for (const names::UvRect& same : {names::skin::kFace, names::skin::kHeadBack, names::skin::kHandsBoots}) {
        const Rect r = ToTexels(same);
        int differing = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) differing += one.At(x, y) != two.At(x, y);
        EXPECT_EQ(differing, 0) << "area at " << r.left << "," << r.top;
    }
    for (const names::UvRect& coloured : {names::skin::kHelmet, names::skin::kBody, names::skin::kLimbs}) {
        const Mean a = Average(one, ToTexels(coloured)), b = Average(two, ToTexels(coloured));
        EXPECT_GT(a.b, a.r + 25);
        EXPECT_GT(b.r, b.b + 25);
    }
}

TEST(PictureContent, MenuAndScreenPicturesSitOnBlackAndCaptionsAreWhite)
{
    const std::vector<std::string> onBlack = {
        "textures/menu/logotessly.jpg", "textures/menu/logogame.jpg", "textures/menu/logosmall.jpg",
        "textures/menu/startgame.jpg", "textures/menu/numbonus.jpg", "textures/menu/numwins.jpg",
        "textures/menu/numwalls.jpg", "textures/menu/help.jpg", "textures/menu/credits.jpg",
        "textures/menu/exit.jpg", "textures/menu/program.jpg", "textures/menu/art.jpg",
        "textures/menu/music.jpg", "textures/menu/avatar1.jpg", "textures/menu/avatar2.jpg",
        "textures/menu/avatar3.jpg", "textures/menu/scoreboard.jpg", "textures/menu/winner.jpg",
        "textures/menu/player1.jpg", "textures/menu/player2.jpg", "textures/menu/krizik.jpg",
        "textures/keyboard.jpg"};
    for (const std::string& path : onBlack) {
        SCOPED_TRACE(path);
        const Texels t = Load(path, 0);
        ASSERT_TRUE(t.loaded);
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {t.width - 1, 0}, {0, t.height - 1}, {t.width - 1, t.height - 1}})
            EXPECT_LE(Brightest(t.At(x, y)), 10) << x << "," << y;
    }
    // The menu tints its captions white or red through the vertex colour:
    // their lettering must be white for the red to come out red.
    for (const char* caption : {"startgame", "numbonus", "numwins", "numwalls", "help", "credits", "exit"}) {
        SCOPED_TRACE(caption);
        const Texels t = Load(std::string("textures/menu/") + caption + ".jpg", 0);
        int white = 0;
        for (uint32_t texel : t.argb) white += std::min({Red(texel), Green(texel), Blue(texel)}) >= 235;
        EXPECT_GT(white, t.width * t.height / 20);
    }
    // The backdrop of the round-end and winner screens is drawn centred on
    // the screen at 900 x 700 (screen (x, y) is picture (x + 50, y + 50)):
    // its board is black under every title, name and mark those screens put
    // on it, so their black grounds do not show as boxes. They reach from
    // x 108 (the names' left edge, 188 - 80) to 598 (the tenth mark's right
    // edge, 0.37 * 800 + 9 * 32 + 14) and from y 343.5 (the scoreboard
    // title's top, 378 - 34.5) to 500.5 (the lower names' bottom, 480 + 20.5).
    const Texels backdrop = Load("textures/menu/black.jpg", 0);
    ASSERT_TRUE(backdrop.loaded);
    ASSERT_EQ(std::make_pair(backdrop.width, backdrop.height), std::make_pair(900, 700));
    for (int y = 343 + 50; y <= 501 + 50; ++y)
        for (int x = 108 + 50; x <= 598 + 50; ++x) ASSERT_LE(Brightest(backdrop.At(x, y)), 2) << x << "," << y;
}

// The credits' backdrop covers the screen one to one. The credits draw their
// logos, headings and portraits with blending off, each on its black ground:
// the backdrop is black under every one of them (centre and size of each as
// the credits place them), and under the lines of text, white, from x 366 to
// the board's right edge and from the first name line's top, 256, to the
// last line's bottom, 515 + 18; and round the attribution line from (140, 580).
// Round them, the backdrop shows a picture: the sky above the board is lit.
TEST(PictureContent, TheCreditsBackdropIsBlackUnderEveryPictureAndLine)
{
    const Texels backdrop = Load("textures/menu/creditsback.jpg", 0);
    ASSERT_TRUE(backdrop.loaded);
    ASSERT_EQ(std::make_pair(backdrop.width, backdrop.height), std::make_pair(800, 600));
    struct Area {
        const char* name;
        float centreX, centreY, width, height;
    };
    const Area areas[] = {
        {"gameLogo", 400, 108, 299, 132},    {"smallLogo", 65, 582, 125, 38},   {"programHeading", 400, 200, 397, 41},
        {"artHeading", 400, 325, 300, 41},   {"musicHeading", 400, 432, 87, 41}, {"avatar1", 300, 260, 66, 66},
        {"avatar2", 300, 380, 68, 70},       {"avatar3", 300, 486, 75, 74},
        {"credit lines", (366 + 660) / 2.0f, (256 + 533) / 2.0f, 660 - 366, 533 - 256},
        {"attribution line", 470, 590, 660, 20},
    };
    for (const Area& area : areas) {
        SCOPED_TRACE(area.name);
        // Clipped to the picture: the attribution line's box reaches its right edge.
        const int left = std::max(0, int(std::floor(area.centreX - area.width / 2)));
        const int right = std::min(799, int(std::ceil(area.centreX + area.width / 2)));
        const int top = int(std::floor(area.centreY - area.height / 2));
        const int bottom = std::min(599, int(std::ceil(area.centreY + area.height / 2)));
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) ASSERT_LE(Brightest(backdrop.At(x, y)), 2) << x << "," << y;
    }
    // The evening sky in the top corners, beside the crest that holds the title.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{20, 20}, {780, 20}, {20, 150}, {780, 150}})
        EXPECT_GE(Brightest(backdrop.At(x, y)), 40) << x << "," << y;
}

TEST(PictureContent, TheDetailLayerIsNeutralGrey)
{
    const Texels detail = Load(names::kDetail, 0);
    ASSERT_TRUE(detail.loaded);
    const Mean m = Average(detail, {0, 0, detail.width, detail.height});
    // Added signed, 128 changes nothing: a lighter or darker average would
    // brighten or darken the whole floor.
    EXPECT_NEAR(m.r, 128.0, 2.0);
    EXPECT_NEAR(m.g, 128.0, 2.0);
    EXPECT_NEAR(m.b, 128.0, 2.0);
}

// Mean difference between neighbouring texels across the wrap-around edge,
// and the largest such mean across any line inside the picture: a tiling
// picture's edge looks like some line within it (a grout line, a seam), a
// picture that does not tile shows a jump larger than any.
std::pair<double, double> EdgeAndLargestInside(const Texels& t, bool alongX)
{
    const int length = alongX ? t.width : t.height, lines = alongX ? t.height : t.width;
    auto at = [&](int i, int line) { return Luma(alongX ? t.At(i, line) : t.At(line, i)); };
    auto across = [&](int i, int next) {
        double sum = 0;
        for (int line = 0; line < lines; ++line) sum += std::abs(at(i, line) - at(next, line));
        return sum / double(lines);
    };
    double largest = 0;
    for (int i = 0; i + 1 < length; ++i) largest = std::max(largest, across(i, i + 1));
    return {across(length - 1, 0), largest};
}

TEST(PictureContent, SceneTexturesTileWithoutSeams)
{
    std::vector<std::string> tiling = {names::kFloor, names::kDetail, names::kWall, names::kIron, names::kBrass,
                                       names::kRoof,  names::kWood,   names::kGrate};
    for (const char* ember : names::kEmber) tiling.push_back(ember);
    for (const std::string& path : tiling) {
        SCOPED_TRACE(path);
        const Texels t = Load(path, 0);
        ASSERT_TRUE(t.loaded);
        for (const bool alongX : {true, false}) {
            const auto [edge, inside] = EdgeAndLargestInside(t, alongX);
            EXPECT_LE(edge, inside * 1.25 + 2.0) << (alongX ? "left-right" : "top-bottom") << " seam";
        }
    }
}

TEST(PictureContent, FlamesDieDownFrameByFrame)
{
    double previous = 1e30;
    for (int frame = 1; frame <= 8; ++frame) {
        const Texels flame = Load("textures/boom_" + std::to_string(frame) + ".jpg", 0);
        ASSERT_TRUE(flame.loaded);
        double light = 0;
        for (uint32_t t : flame.argb) light += Luma(t);
        EXPECT_LT(light, previous) << "frame " << frame;
        previous = light;
    }
    const Texels young = Load("textures/boom_1.jpg", 0);
    EXPECT_GE(Luma(young.At(64, 64)), 230.0) << "a white-hot young burst";
}

}  // namespace
