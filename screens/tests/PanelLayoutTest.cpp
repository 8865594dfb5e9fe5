// Every screen panel as drawn: its size, its centre and the colour its key
// takes out of its picture, read from the recorded frames of each screen;
// the win marks' spacing, and the scoreboard's fades frame by frame.
//
// Every picture here is one 5 x 1 strip of the colours below, whatever its
// file's name, so that a panel's texture shows which colour its key removed.
#include "screens/tests/ScreensFixtures.h"

#include <cmath>

namespace screenstest {
namespace {

constexpr uint32_t kStrip[5] = {0xFFFF00FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF000000u, 0xFFFFFFFFu};
enum Keyed { kMagenta = 0, kGreen = 1, kRed = 2, kBlack = 3, kNothing = -1 };

// A 24-bit bottom-up BMP of the strip.
std::vector<uint8_t> StripBmp()
{
    const uint32_t width = 5, rowBytes = 16, size = 54 + rowBytes;
    std::vector<uint8_t> bmp(size, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) bmp[at + size_t(b)] = uint8_t(v >> (8 * b));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, 1);
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, rowBytes);
    for (uint32_t x = 0; x < width; ++x) {
        bmp[54 + x * 3 + 0] = uint8_t(kStrip[x]);
        bmp[54 + x * 3 + 1] = uint8_t(kStrip[x] >> 8);
        bmp[54 + x * 3 + 2] = uint8_t(kStrip[x] >> 16);
    }
    return bmp;
}

// The strip texel the texture's key made transparent, or kNothing.
int KeyedOut(const IDirect3DTexture9* texture)
{
    if (!texture || texture->Texels().size() < 5) return -2;
    int keyed = kNothing;
    for (int i = 0; i < 5; ++i)
        if (texture->Texels()[size_t(i)] >> 24 == 0) keyed = keyed == kNothing ? i : -3;
    return keyed;
}

struct Panel {
    const char* name;
    float width, height, centerX, centerY;
    int keyed;
};

class PanelLayout : public ::testing::Test {
protected:
    static constexpr double kFrameMs = 1000.0 / 30.0;

    void SetUp() override
    {
        const std::vector<uint8_t> strip = StripBmp();
        for (const char* name : {"logotessly", "logogame", "logosmall", "startgame", "numbonus", "numwins", "numwalls",
                                 "credits", "help", "exit", "program", "art", "music", "avatar1", "avatar2",
                                 "avatar3", "scoreboard", "winner", "player1", "player2", "black", "krizik", "creditsback"})
            m_dir.Write(std::string("textures/menu/") + name + ".jpg", strip);
        for (const char* file : {"textures/keyboard.jpg", "textures/statuspl1.bmp", "textures/statuspl2.bmp",
                                 "textures/font.bmp", "textures/background.jpg"})
            m_dir.Write(file, strip);
        m_driver = std::make_unique<TestDriver>(m_dir.Path());
    }

    void Frame(std::initializer_list<int> held = {}) { m_driver->Frame(held, kFrameMs); }
    void Press(int key) { m_driver->Press(key, kFrameMs); }
    // The draws of one frame.
    std::vector<ScreenDraw> RecordedFrame()
    {
        testsupport::ClearRecordedCalls(m_driver->Device());
        Frame();
        return ScreenDraws(m_driver->Device());
    }
    // The panels among them, in drawing order; text is drawn as triangle
    // lists, and the plates under the camera hint and the exit prompt as
    // untextured fans of ten corners (their own test is InGameTest's).
    static std::vector<ScreenDraw> Panels(const std::vector<ScreenDraw>& draws)
    {
        std::vector<ScreenDraw> panels;
        for (const ScreenDraw& draw : draws) {
            const bool plate = draw.texture == nullptr && draw.vertices.size() == 10;
            if (draw.type == D3DPT_TRIANGLEFAN && !plate) panels.push_back(draw);
        }
        return panels;
    }
    static void ExpectPanels(const std::vector<ScreenDraw>& draws, const std::vector<Panel>& expected)
    {
        const std::vector<ScreenDraw> panels = Panels(draws);
        ASSERT_EQ(panels.size(), expected.size());
        for (size_t i = 0; i < panels.size(); ++i) {
            const Panel& e = expected[i];
            SCOPED_TRACE(e.name);
            // Vertices 2 and 3 are the bottom corners, exact; the top ones
            // move a fraction of a pixel as the panel turns by its 3.14.
            const std::vector<overlay::ScreenVertex>& v = panels[i].vertices;
            EXPECT_NEAR(v[2].x - v[3].x, e.width, 0.01f);
            EXPECT_NEAR((v[2].x + v[3].x) / 2.0f, e.centerX, 0.01f);
            EXPECT_NEAR(v[2].y, e.centerY + e.height / 2.0f, 0.01f);
            EXPECT_NEAR(v[3].y, e.centerY + e.height / 2.0f, 0.01f);
            EXPECT_NEAR(v[0].y, e.centerY - e.height / 2.0f, 1.0f);
            EXPECT_EQ(KeyedOut(panels[i].texture), e.keyed);
        }
    }
    // Every text draw of the frame is in a font keyed black.
    static void ExpectTextKeyedBlack(const std::vector<ScreenDraw>& draws)
    {
        int texts = 0;
        for (const ScreenDraw& draw : draws)
            if (draw.type != D3DPT_TRIANGLEFAN) {
                ++texts;
                EXPECT_EQ(KeyedOut(draw.texture), kBlack);
            }
        EXPECT_GT(texts, 0);
    }
    void OpenPage(int32_t item)
    {
        screens::g_screens.selectedItem = item;
        Press(DIK_RETURN);
    }
    // From the opening through the main menu into a match without bonuses.
    void StartMatch()
    {
        Press(DIK_SPACE);
        screens::g_screens.bonusOption = 0;
        OpenPage(screens::kStartItem);
        ASSERT_EQ(screens::g_screens.inMenu, 0);
    }
    static std::vector<Panel> GameUnder()
    {
        return {{"background", 800, 600, 400, 300, kRed},
                {"statusPanel1", 120, 79, 70, 40, kNothing},
                {"statusPanel2", 120, 79, 730, 40, kNothing}};
    }
    // The backdrop's alpha in the frame's draws, or -1 without one.
    static int BackdropAlpha(const std::vector<ScreenDraw>& draws)
    {
        for (const ScreenDraw& draw : Panels(draws))
            if (std::abs(draw.Width() - 900.0f) < 0.01f) return int(draw.Diffuse() >> 24);
        return -1;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<TestDriver> m_driver;
};

TEST_F(PanelLayout, EveryScreenDrawsItsPanelsAtTheirSizesPlacesAndKeys)
{
    ExpectPanels(RecordedFrame(), {{"makerLogo", 306, 81, 400, 300, kMagenta}});

    Press(DIK_SPACE);
    const std::vector<Panel> logos = {{"gameLogo", 299, 132, 400, 108, kMagenta},
                                      {"smallLogo", 125, 38, 65, 582, kMagenta}};
    std::vector<Panel> menu = logos;
    menu.insert(menu.end(), {{"startItem", 170, 36, 400, 240, kMagenta},
                             {"bonusItem", 275, 36, 400, 282, kMagenta},
                             {"winsItem", 227, 36, 376, 324, kMagenta},
                             {"wallsItem", 243, 36, 380, 366, kMagenta},
                             {"helpItem", 66, 36, 400, 408, kMagenta},
                             {"creditsItem", 114, 36, 400, 450, kMagenta},
                             {"exitItem", 66, 36, 400, 498, kMagenta}});
    std::vector<ScreenDraw> draws = RecordedFrame();
    ExpectPanels(draws, menu);
    ExpectTextKeyedBlack(draws);

    OpenPage(screens::kHelpItem);
    std::vector<Panel> help = logos;
    help.push_back({"keyboardPicture", 393, 324, 400, 366, kMagenta});
    ExpectPanels(RecordedFrame(), help);
    Press(DIK_RETURN);

    OpenPage(screens::kCreditsItem);
    std::vector<Panel> credits = {{"creditsBackdrop", 800, 600, 400, 300, kGreen}};
    credits.insert(credits.end(), logos.begin(), logos.end());
    credits.insert(credits.end(), {{"programHeading", 397, 41, 400, 200, kMagenta},
                                   {"avatar1", 66, 66, 300, 260, kMagenta},
                                   {"artHeading", 300, 41, 400, 325, kMagenta},
                                   {"avatar2", 68, 70, 300, 380, kMagenta},
                                   {"musicHeading", 87, 41, 400, 432, kMagenta},
                                   {"avatar3", 75, 74, 300, 486, kMagenta}});
    ExpectPanels(RecordedFrame(), credits);
    Press(DIK_RETURN);

    screens::g_screens.bonusOption = 0;
    OpenPage(screens::kStartItem);
    ASSERT_EQ(screens::g_screens.inMenu, 0);
    draws = RecordedFrame();
    ExpectPanels(draws, GameUnder());
    ExpectTextKeyedBlack(draws);

    // The scoreboard holding, two rounds won by the first player and three by
    // the second: one mark every 0.04 of the width (32 pixels) from 0.37.
    game::g_match.roundOver = 1;
    screens::g_screens.roundEndTimer = 1.0f;
    game::g_match.roundWins = {2, 3};
    std::vector<Panel> scoreboard = GameUnder();
    scoreboard.insert(scoreboard.end(), {{"blackBackdrop", 900, 700, 400, 300, kGreen},
                                         {"scoreboardTitle", 334, 69, 400, 378, kGreen},
                                         {"player1Label", 160, 41, 188, 438, kGreen},
                                         {"winMark", 28, 41, 296, 438, kGreen},
                                         {"winMark", 28, 41, 328, 438, kGreen},
                                         {"player2Label", 160, 41, 188, 480, kGreen},
                                         {"winMark", 28, 41, 296, 480, kGreen},
                                         {"winMark", 28, 41, 328, 480, kGreen},
                                         {"winMark", 28, 41, 360, 480, kGreen}});
    ExpectPanels(RecordedFrame(), scoreboard);

    game::g_match.roundOver = 0;
    game::g_match.matchOver = 1;
    ExpectPanels(RecordedFrame(), {{"blackBackdrop", 900, 700, 400, 300, kGreen},
                                   {"winnerTitle", 387, 69, 400, 420, kGreen},
                                   {"player2Label", 160, 41, 400, 480, kGreen}});
}

// Each fade moves the backdrop's opacity by 0.02 per frame at 30 frames per
// second: in from 0 to 1, out from 0.995 after RETURN, without the title.
TEST_F(PanelLayout, ScoreboardFadesInAndOutStepByStep)
{
    StartMatch();
    game::g_match.roundOver = 1;
    game::g_match.roundWins = {0, 1};
    for (int k = 1; k <= 49; ++k) {
        SCOPED_TRACE(k);
        const std::vector<ScreenDraw> draws = RecordedFrame();
        EXPECT_NEAR(BackdropAlpha(draws), 255.0 * 0.02 * k, 1.01);
        ASSERT_EQ(Panels(draws).size(), 4u) << "the backdrop alone over the game";
    }
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_EQ(Panels(RecordedFrame()).size(), 3u + 5u);  // holding: backdrop, title, names, a mark

    m_driver->Frame({DIK_RETURN}, kFrameMs);
    for (int k = 1; k <= 49; ++k) {
        SCOPED_TRACE(k);
        const std::vector<ScreenDraw> draws = RecordedFrame();
        EXPECT_NEAR(BackdropAlpha(draws), 255.0 * (0.995 - 0.02 * k), 1.01);
        ASSERT_EQ(Panels(draws).size(), 4u);
    }
    const std::vector<ScreenDraw> last = RecordedFrame();  // the phase passes 3
    EXPECT_EQ(BackdropAlpha(last), -1);
    EXPECT_EQ(game::g_match.roundOver, 0);
}

// The winner screen names a player whose wins equal the wins needed, never
// one past them: the backdrop and the title, then at most that one name.
TEST_F(PanelLayout, WinnerScreenNamesOnlyAPlayerWithExactlyTheWinsNeeded)
{
    StartMatch();  // three wins needed
    const struct {
        std::array<int32_t, 2> wins;
        size_t panels;
    } cases[] = {{{3, 1}, 3}, {{1, 3}, 3}, {{3, 4}, 3}, {{4, 3}, 3}, {{2, 4}, 2}, {{4, 2}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wins[0] << ":" << c.wins[1]);
        game::g_match.matchOver = 1;
        game::g_match.roundWins = c.wins;
        EXPECT_EQ(Panels(RecordedFrame()).size(), c.panels);
    }
}

}  // namespace
}  // namespace screenstest
