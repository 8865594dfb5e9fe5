// Every screen drawn for real (OpenGL under a private X server) on the
// generated data and saved for looking at: the opening logo, the main menu,
// help, credits, the status boxes over a round, the scoreboard, the winner
// screen and the exit prompt.
#include "screens/tests/ScreensFixtures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

namespace screenstest {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A 24-bit bottom-up Windows bitmap of ARGB pixels given top row first.
std::string Bmp(const std::vector<uint32_t>& pixels)
{
    const uint32_t rowBytes = kWidth * 3;
    const uint32_t dataBytes = rowBytes * kHeight;
    std::string file(54 + dataBytes, '\0');
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int b = 0; b < bytes; ++b) file[at + size_t(b)] = char((value >> (8 * b)) & 0xFF);
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, 54 + dataBytes, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, kWidth, 4);
    put(22, kHeight, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, dataBytes, 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            put(54 + size_t(kHeight - 1 - y) * rowBytes + size_t(x) * 3, pixels[size_t(y * kWidth + x)], 3);
    return file;
}

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GameDataFolder::Generated()) GTEST_SKIP() << "no generated game data in " << FUSEWICK_GAME_DIR;
        if (!m_display.Running()) GTEST_SKIP() << "Xvfb can't start";
        m_driver = std::make_unique<TestDriver>(m_data.Path(), DeviceMode::OpenGL);
        if (!g_pD3DDevice || g_pD3DDevice->IsHeadless()) GTEST_SKIP() << "no OpenGL device";
        std::filesystem::create_directories(m_shots);
    }
    void TearDown() override { m_driver.reset(); }

    void Frame(std::initializer_list<int> held = {}) { m_driver->Frame(held, kFrameMs); }
    void Frames(int count) { m_driver->Frames(count, {}, kFrameMs); }
    void Press(int key) { m_driver->Press(key, kFrameMs); }

    // Saves the frame just drawn and checks that it shows a picture, not a blank screen.
    std::vector<uint32_t> Shot(const std::string& name)
    {
        std::vector<uint32_t> pixels = g_pD3DDevice->ReadBackBuffer();
        EXPECT_EQ(pixels.size(), size_t(kWidth * kHeight)) << name;
        if (pixels.size() != size_t(kWidth * kHeight)) return pixels;
        std::ofstream(m_shots / ("screens_" + name + ".bmp"), std::ios::binary) << Bmp(pixels);
        std::set<uint32_t> colours;
        for (size_t p = 0; p < pixels.size(); p += 7) colours.insert(pixels[p] & 0xFFFFFF);
        EXPECT_GT(colours.size(), 20u) << name;
        return pixels;
    }

    static constexpr double kFrameMs = 1000.0 / 30.0;
    testsupport::XvfbServer m_display;
    GameDataFolder m_data;
    std::unique_ptr<TestDriver> m_driver;
    std::filesystem::path m_shots = std::filesystem::path(FUSEWICK_BINARY_DIR) / "screenshots";
};

// The share of pure-ish red pixels in a rectangle.
double RedShare(const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom)
{
    int red = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t p = pixels[size_t(y * kWidth + x)];
            if (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) ++red;
        }
    return double(red) / double((right - left) * (bottom - top));
}

// The relative luminance of a pixel (sRGB, 0 black to 1 white).
double Luminance(uint32_t pixel)
{
    const auto linear = [](uint32_t channel) {
        const double c = double(channel & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(pixel >> 16) + 0.7152 * linear(pixel >> 8) + 0.0722 * linear(pixel);
}

// The contrast ratio (1 to 21) between a line of text and what lies under it,
// measured on the pixels of the text's box: the text's own pixels are the
// darkest (or brightest) few, the ground most of the rest.
double TextContrast(const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom, bool darkText)
{
    std::vector<double> levels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) levels.push_back(Luminance(pixels[size_t(y * kWidth + x)]));
    std::sort(levels.begin(), levels.end());
    const auto at = [&](double share) { return levels[size_t(share * double(levels.size() - 1))]; };
    const double text = darkText ? at(0.03) : at(0.97);
    const double ground = darkText ? at(0.75) : at(0.25);
    return (std::max(text, ground) + 0.05) / (std::min(text, ground) + 0.05);
}

// The brightest channel of a pixel.
int Brightest(uint32_t pixel) { return int(std::max({(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF})); }

// The columns from `left` to `right` in which some pixel between `top` and
// `bottom` is lit (brightest channel above 100), as runs of neighbouring columns.
struct Run {
    int first, last;
};
std::vector<Run> LitRuns(const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom)
{
    std::vector<Run> runs;
    for (int x = left; x < right; ++x) {
        bool lit = false;
        for (int y = top; y < bottom && !lit; ++y) lit = Brightest(pixels[size_t(y * kWidth + x)]) > 100;
        if (!lit) continue;
        if (!runs.empty() && runs.back().last == x - 1)
            runs.back().last = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// The rows from `top` to `bottom` in which some pixel between `left` and `right` is lit.
std::pair<int, int> LitRows(const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom)
{
    int first = bottom, last = top - 1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (Brightest(pixels[size_t(y * kWidth + x)]) > 100) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
    return {first, last};
}

// The three option rows of the main menu: the caption's picture (centre and
// size as the menu places it) and where the menu writes the value, with the
// default values 5, 3 and 65.
struct OptionRow {
    float centreX, centreY, width;
    float valueX, valueY;
    int digits;
};
constexpr OptionRow kOptionRows[] = {
    {400, 282, 275, 550, 274, 1},
    {376, 324, 227, 511, 318, 1},
    {380, 366, 243, 515, 357, 2},
};
constexpr float kGlyph = 22.0f;               // the large font's quad, pixels
constexpr float kColumn = kGlyph / 16.0f;     // one column of the font grid's 16-pixel cell
constexpr float kRow = kGlyph / 15.0f;        // one row: the quad shows rows 1 to 15
constexpr float kAdvance = kGlyph * 0.75f;

// The captions' lettering starts at one column and ends the same distance
// (27 pixels, and the value's free first column) before its value. The
// digits lie in columns 1 to 11 of their cell and rows 1 to 12, as tall as
// the captions' capitals within the two rows they cannot reach; the widest
// fill 11 columns and 6 and 5 at least 9, so the two digits of 65 stand no
// farther apart than a letter gap of the captions, not a word space.
void ExpectOptionRowsLinedUp(const std::vector<uint32_t>& menu)
{
    std::vector<int> starts, gaps;
    for (const OptionRow& row : kOptionRows) {
        SCOPED_TRACE(row.valueX);
        const int top = int(row.centreY) - 18, bottom = int(row.centreY) + 18;
        const std::vector<Run> caption = LitRuns(menu, int(row.centreX - row.width / 2), top, int(row.valueX), bottom);
        ASSERT_FALSE(caption.empty());
        starts.push_back(caption.front().first);
        gaps.push_back(int(row.valueX) - caption.back().last);
        EXPECT_GE(gaps.back(), 27);
        EXPECT_LE(gaps.back(), 27 + 4);

        const int valueLeft = int(row.valueX), valueRight = int(row.valueX + kAdvance * float(row.digits - 1) + kGlyph);
        const std::vector<Run> digits = LitRuns(menu, valueLeft, top, valueRight + 2, bottom);
        ASSERT_EQ(digits.size(), size_t(row.digits));
        for (int d = 0; d < row.digits; ++d) {
            const float cell = row.valueX + kAdvance * float(d);
            EXPECT_GE(digits[size_t(d)].first, int(cell + kColumn) - 1) << d;
            EXPECT_LE(digits[size_t(d)].last, int(cell + 12.0f * kColumn) + 1) << d;
            EXPECT_GE(digits[size_t(d)].last - digits[size_t(d)].first + 1, int(9.0f * kColumn)) << d;
        }
        if (row.digits == 2) EXPECT_LE(digits[1].first - digits[0].last - 1, int(2.0f * kColumn) + 2);
        const auto [capTop, capBottom] = LitRows(menu, caption.front().first, top, caption.back().last + 1, bottom);
        const auto [digitTop, digitBottom] = LitRows(menu, valueLeft, top, valueRight, bottom);
        EXPECT_GE(digitTop, int(row.valueY) - 1);
        EXPECT_LE(digitBottom, int(row.valueY + 12.0f * kRow) + 1);
        EXPECT_GE(digitBottom - digitTop, capBottom - capTop - 3);
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_LE(*std::max_element(starts.begin(), starts.end()) - *std::min_element(starts.begin(), starts.end()), 1);
    EXPECT_LE(*std::max_element(gaps.begin(), gaps.end()) - *std::min_element(gaps.begin(), gaps.end()), 1);
}

// The credits stand on their backdrop's black board, which reaches from
// x 122 to 678 and from y 174 to 538 under a crest from x 236 to 564 and y 32
// that holds the title, in a brass rim 3 pixels wide. Round every picture the
// credits draw (centre and size as they place them) the board is as black as
// the pictures' own grounds, so none shows as a box; the evening sky shows in
// the corners beside the crest; and every line of text ends on the board.
void ExpectCreditsComposed(const std::vector<uint32_t>& credits)
{
    struct Area {
        const char* name;
        float centreX, centreY, width, height;
        bool clearAboveAndBelow;  // no other picture or line closer than 3 pixels there
    };
    const Area areas[] = {{"gameLogo", 400, 108, 299, 132, true},   {"programHeading", 400, 200, 397, 41, true},
                          {"artHeading", 400, 325, 300, 41, true},  {"musicHeading", 400, 432, 87, 41, false},
                          {"avatar1", 300, 260, 66, 66, true},      {"avatar2", 300, 380, 68, 70, false},
                          {"avatar3", 300, 486, 75, 74, true},      {"smallLogo", 65, 582, 125, 38, false}};
    const auto at = [&](int x, int y) { return Brightest(credits[size_t(y * kWidth + x)]); };
    for (const Area& area : areas) {
        SCOPED_TRACE(area.name);
        // 3 pixels out from the middle of each side (its own ground is
        // black, the tools' tests see to that), but past the screen's edge.
        const int left = int(area.centreX - area.width / 2) - 3, right = int(area.centreX + area.width / 2) + 3;
        const int top = int(area.centreY - area.height / 2) - 3, bottom = int(area.centreY + area.height / 2) + 3;
        if (left >= 0) EXPECT_LE(at(left, int(area.centreY)), 12);
        EXPECT_LE(at(right, int(area.centreY)), 12);
        if (area.clearAboveAndBelow) {
            EXPECT_LE(at(int(area.centreX), top), 12);
            EXPECT_LE(at(int(area.centreX), bottom), 12);
        }
    }
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{20, 20}, {780, 20}, {150, 120}, {650, 120}})
        EXPECT_GE(at(x, y), 40) << x << "," << y;
    // The brass rim left and right of the face, half way down.
    for (const int x : {120, 680}) {
        const uint32_t rim = credits[size_t(350 * kWidth + x)];
        EXPECT_GT(int((rim >> 16) & 0xFF), 120) << x;
        EXPECT_GT(int((rim >> 16) & 0xFF), int(rim & 0xFF) + 40) << x;
    }
    // The credit lines from x 366, from the first name line's top (256) to
    // below the last line (515 + 18), white on the black face and within it.
    const std::vector<Run> lines = LitRuns(credits, 366, 256, 678, 536);
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.back().last, 678 - 6);
    EXPECT_GE(TextContrast(credits, 366, 256, 640, 296, false), 7.0);
    const std::vector<Run> attribution = LitRuns(credits, 140, 580, kWidth, kHeight);
    ASSERT_FALSE(attribution.empty());
    EXPECT_LT(attribution.back().last, kWidth - 4);
}

TEST_F(ScreenshotTest, MenuPages)
{
    Frames(30);  // a second into the opening: the logo at full brightness
    Shot("opening_logo");
    Press(DIK_SPACE);
    Press(DIK_DOWN);
    Press(DIK_DOWN);  // the wins needed, in red with its value
    const std::vector<uint32_t> menu = Shot("main_menu");
    if (menu.size() == size_t(kWidth * kHeight)) {
        EXPECT_GT(RedShare(menu, 263, 306, 490, 342), 0.05);  // the selected caption
        EXPECT_LT(RedShare(menu, 263, 222, 490, 258), 0.01);  // the start item, white
        ExpectOptionRowsLinedUp(menu);
    }
    Press(DIK_DOWN);
    Press(DIK_DOWN);
    Press(DIK_RETURN);
    Frame();
    Shot("help");
    Press(DIK_RETURN);
    Press(DIK_DOWN);
    Press(DIK_RETURN);
    Frame();
    const std::vector<uint32_t> credits = Shot("credits");
    if (credits.size() == size_t(kWidth * kHeight)) ExpectCreditsComposed(credits);
}

TEST_F(ScreenshotTest, AttractModeCaptionOverTheArena)
{
    Press(DIK_SPACE);
    Frames(31 * 30);  // the main menu left alone for 31 s
    ASSERT_EQ(screens::g_screens.inAttract, 1);
    // The caption blinks: on for 900 ms of every 1200.
    while (std::fmod(screens::g_screens.menuIdleMs, 1200.0f) >= 800.0f) Frame();
    Frame();
    const std::vector<uint32_t> shot = Shot("attract");
    if (shot.size() == size_t(kWidth * kHeight)) {
        int yellow = 0;
        for (int y = 536; y < 564; ++y)
            for (int x = 288; x < 512; ++x) {
                const uint32_t c = shot[size_t(y * kWidth + x)];
                yellow += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 90 ? 1 : 0;
            }
        EXPECT_GT(yellow, 200) << "no PRESS ANY KEY";
    }
}

TEST_F(ScreenshotTest, PlayersPage)
{
    Press(DIK_SPACE);
    Press(DIK_TAB);
    Press(DIK_DOWN);
    Press(DIK_RIGHT);
    Press(DIK_RIGHT);  // the second player's row in red: the computer, normal level
    Frame();
    const std::vector<uint32_t> page = Shot("players");
    if (page.size() == size_t(kWidth * kHeight)) {
        EXPECT_GT(RedShare(page, 150, 320, 700, 342), 0.05);  // the second row, selected
        EXPECT_LT(RedShare(page, 150, 270, 700, 292), 0.01);  // the first row, white
    }
}

TEST_F(ScreenshotTest, ScreensOverAMatch)
{
    Press(DIK_SPACE);
    screens::g_screens.bonusOption = 3;
    Press(DIK_RETURN);
    ASSERT_EQ(screens::g_screens.inMenu, 0);
    // Both players drop a bomb each and walk away from it.
    Frame({DIK_RCONTROL, DIK_LCONTROL});
    for (int i = 0; i < 20; ++i) Frame({DIK_DOWN, DIK_W});
    Shot("status_over_a_round");
    Press(DIK_7);  // the low camera, with the sky behind the camera hint
    Shot("status_low_camera");
    Press(DIK_1);

    Press(DIK_ESCAPE);
    Frames(2);
    Shot("exit_prompt");
    Press(DIK_ESCAPE);

    game::g_match.roundWins = {1, 1};
    game::g_gameWorld.blasts[0] = {game::g_gameWorld.players[0].position, 0.0f, true};
    Frame();
    ASSERT_EQ(game::g_match.roundOver, 1);
    Frames(25);
    Shot("scoreboard_fading_in");
    while (screens::g_screens.roundEndTimer < 1.0f) Frame();
    Frame();
    Shot("scoreboard");

    game::g_match.roundWins = {1, 3};
    Press(DIK_RETURN);
    ASSERT_EQ(game::g_match.matchOver, 1);
    Frame();
    Shot("winner");
}

TEST_F(ScreenshotTest, CameraHintAndExitPromptReadOverTheArenaFromEveryCamera)
{
    Press(DIK_SPACE);
    Press(DIK_RETURN);
    ASSERT_EQ(screens::g_screens.inMenu, 0);
    // A bomb goes off near the middle: flames and sparks under the prompt.
    game::g_gameWorld.bombs[0] = {{60.0f, 0.0f, 60.0f}, 2900.0f, true, 3, 0};
    Press(DIK_ESCAPE);
    ASSERT_EQ(screens::g_screens.exitPrompt, 1);
    const int cameras[] = {DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7};
    for (int camera = 0; camera < 7; ++camera) {
        SCOPED_TRACE(camera + 1);
        Press(cameras[camera]);
        Frames(3);
        const std::vector<uint32_t> pixels = g_pD3DDevice->ReadBackBuffer();
        ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
        // The black hint's glyphs from (168, 10), 48 of them 9.75 apart; the
        // yellow prompt's from (132, 287), 35 of them 16.5 apart, over its red shadow.
        EXPECT_GE(TextContrast(pixels, 168, 10, 640, 23, true), 4.5) << "camera hint";
        EXPECT_GE(TextContrast(pixels, 130, 285, 715, 309, false), 4.5) << "exit prompt";
    }
}

}  // namespace
}  // namespace screenstest
