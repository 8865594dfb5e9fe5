// The opening logo, the main menu and its options, help, credits and the
// start of a match, run through the real frame with scripted keys.
#include "screens/tests/ScreensFixtures.h"

#include "math/MathUtil.h"

using namespace math;

namespace screenstest {
namespace {

// Packed Direct3D colours hold alpha in the top byte, then red, green and blue. These two are
// fully opaque, unlike the text colours with a zero alpha byte that the layout test expects.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueRed = 0xFFFF0000u;

using IntroTest = ScreensTest;

// The first frame adds 1 ms and each later one 100, so the timer runs 1, 101, 201 and so on up to
// 2401, then 2501. The checks depend on those sums landing exactly on the listed steps.
TEST_F(IntroTest, LogoFadesInHoldsFadesOutThenTheMenuFollows)
{
    // Grey level of the logo after each 100 ms frame (the first frame counts 1 ms).
    Driver().Frame({}, 100.0);
    // The fade-in grey is the timer divided by 500, so 1 ms gives 1 / 500 = 0.002.
    EXPECT_FLOAT_EQ(screens::g_screens.makerLogo.color.r, 0.002f);
    struct Step {
        float timerMs;
        float grey;
    };
    // Up to 401 ms the grey still rises, 401 / 500 = 0.802. From 501 on it keeps the last value
    // the fade-in reached instead of becoming 1. In the fade-out it is the time left to 2500
    // divided by 500: (2500 - 2101) / 500 = 0.798 and (2500 - 2401) / 500 = 0.198.
    const Step steps[] = {{101, 0.202f}, {401, 0.802f}, {501, 0.802f}, {1901, 0.802f}, {2101, 0.798f}, {2401, 0.198f}};
    for (const Step& step : steps) {
        while (screens::g_screens.introTimer < step.timerMs) {
            // Clearing before each frame leaves just the draws of the latest one, so the count
            // after the loop is that of the 2401 ms frame.
            testsupport::ClearRecordedCalls(Driver().Device());
            Driver().Frame({}, 100.0);
        }
        SCOPED_TRACE(step.timerMs);
        EXPECT_NEAR(screens::g_screens.makerLogo.color.r, step.grey, 1e-4);
        EXPECT_EQ(screens::g_screens.makerLogo.color.g, screens::g_screens.makerLogo.color.r);
        EXPECT_EQ(screens::g_screens.makerLogo.color.a, 255.0f);  // alpha is never touched
        ASSERT_EQ(screens::g_screens.inIntro, 1);
    }
    // Drawn in the middle of the screen with its grey level.
    ASSERT_EQ(Draws().size(), 1u);
    const ScreenDraw logo = Draws().front();
    EXPECT_NEAR(logo.CenterX(), 400.0f, 1.0f);
    EXPECT_NEAR(logo.CenterY(), 300.0f, 1.0f);
    // The expected colour goes through the same packing as the logo, including the alpha of 255
    // that lies far outside the 0 to 1 range of the other channels.
    EXPECT_EQ(logo.Diffuse(), PackColor({0.198f, 0.198f, 0.198f, 255.0f}));

    testsupport::ClearRecordedCalls(Driver().Device());
    Driver().Frame({}, 100.0);  // 2501 ms: over
    EXPECT_EQ(screens::g_screens.inIntro, 0);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
    // The frame that ends the intro draws neither the logo nor the menu. The menu's panels first
    // appear one frame later.
    EXPECT_TRUE(Draws().empty());
    RecordedFrame();
    EXPECT_EQ(Draws().size(), 10u);  // the main menu
}

TEST_F(IntroTest, SpaceEndsItAtOnceEvenWhileFadingIn)
{
    Frames(3);
    // Guards the premise: past 500 ms the logo would be holding, and the test would no longer
    // cover a skip during the fade-in.
    ASSERT_LT(screens::g_screens.introTimer, 500.0f);
    RecordedFrame({DIK_SPACE});
    EXPECT_EQ(screens::g_screens.inIntro, 0);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(MenuSounds(), 0);
}

TEST_F(IntroTest, KeyHeldSinceBeforeTheMenuDoesNotAct)
{
    // RETURN and DOWN go down with SPACE and stay down on the main menu's first frames.
    Frame({DIK_SPACE, DIK_RETURN, DIK_DOWN});
    // Five further frames with both keys still down must neither start a match through RETURN nor
    // move the selection through DOWN, because neither key has been pressed anew since the menu
    // appeared.
    Frames(5, {DIK_RETURN, DIK_DOWN});
    EXPECT_EQ(screens::g_screens.inMenu, 1);
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kStartItem);
    EXPECT_EQ(MenuSounds(), 0);
    // A frame with no keys counts as the release, without which the next DOWN would still be the
    // old held one.
    Frame();
    Frame({DIK_DOWN});  // a new press acts
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kBonusItem);
}

TEST_F(MainMenuTest, DrawsTheLayoutWithTheSelectedItemAndItsValueInRed)
{
    // Selecting the wins item should turn two things red: its panel, at index 4, and its value "3"
    // among the glyphs.
    Select(screens::kWinsItem);
    RecordedFrame();
    const std::vector<ScreenDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 10u);
    struct Expected {
        float x, y;
        uint32_t color;
    };
    // Logos, start, bonus, wins, walls, the three values, help, credits, exit.
    const Expected panels[] = {{400, 108, kOpaqueWhite}, {65, 582, kOpaqueWhite}, {400, 240, kOpaqueWhite},
                               {400, 282, kOpaqueWhite}, {376, 324, kOpaqueRed},  {380, 366, kOpaqueWhite},
                               {0, 0, 0},                {400, 408, kOpaqueWhite}, {400, 450, kOpaqueWhite},
                               {400, 498, kOpaqueWhite}};
    for (size_t i = 0; i < draws.size(); ++i) {
        // The three values are drawn together in one call, so index 6 has no single centre or
        // colour to compare. Its entry in the table is filler, and its vertices are checked below.
        if (i == 6) continue;
        SCOPED_TRACE(i);
        EXPECT_NEAR(draws[i].CenterX(), panels[i].x, 1.0f);
        EXPECT_NEAR(draws[i].CenterY(), panels[i].y, 1.0f);
        EXPECT_EQ(draws[i].Diffuse(), panels[i].color);
        EXPECT_NE(draws[i].texture, nullptr);
    }
    // "5", "3" and "65" in 22-pixel glyphs, the selected option's value red with alpha 0.
    const ScreenDraw& values = draws[6];
    EXPECT_EQ(values.type, D3DPT_TRIANGLELIST);
    // Each glyph is two triangles, six vertices, and "5", "3" and "65" make four glyphs.
    ASSERT_EQ(values.vertices.size(), 4u * 6u);
    const struct {
        float x, y;
        uint32_t color;
    } glyphs[] = {{550, 274, 0x00FFFFFFu}, {511, 318, 0x00FF0000u}, {515, 357, 0x00FFFFFFu}, {531.5f, 357, 0x00FFFFFFu}};
    // Vertex g * 6 is the first one of glyph g. The two digits of "65" start at 515 and 531.5, an
    // advance of 16.5 pixels, three quarters of the glyph size.
    for (size_t g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        EXPECT_FLOAT_EQ(values.vertices[g * 6].x, glyphs[g].x);
        EXPECT_FLOAT_EQ(values.vertices[g * 6].y, glyphs[g].y);
        EXPECT_EQ(values.vertices[g * 6].diffuse, glyphs[g].color);
    }
    const std::vector<TextLine> lines = TextLines(Driver().Device());
    // The line that names the pages beyond the menu's items, then the version line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].left, 140);
    EXPECT_EQ(lines[0].top, 548);
    for (const char* page : {"R: replays", "C: controls", "O: options", "TAB: players"})
        EXPECT_NE(lines[0].text.find(page), std::string::npos) << lines[0].text;
    EXPECT_EQ(lines[1].left, 140);
    EXPECT_EQ(lines[1].top, 580);
    EXPECT_EQ(lines[1].color, kOpaqueWhite);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test
    // and whatever follows the version is free.
    EXPECT_EQ(lines[1].text.rfind("v1.1", 0), 0u) << lines[1].text;
}

TEST_F(MainMenuTest, OptionsWrapAtBothEnds)
{
    struct Case {
        int32_t item;
        // A pointer to member lets one loop set and read whichever option the case is about.
        int32_t screens::Screens::*option;
        int32_t start;
        int key;
        int32_t expected;
    };
    // The cases fix the ranges: bonuses 0 to 10, wins 1 to 10 and walls 0 to 127, both ends
    // included. Wins skip zero, so RIGHT from 10 leads to 1.
    const Case cases[] = {
        {screens::kBonusItem, &screens::Screens::bonusOption, 10, DIK_RIGHT, 0},  {screens::kBonusItem, &screens::Screens::bonusOption, 0, DIK_LEFT, 10},
        {screens::kBonusItem, &screens::Screens::bonusOption, 5, DIK_RIGHT, 6},   {screens::kWinsItem, &screens::Screens::winsOption, 10, DIK_RIGHT, 1},
        {screens::kWinsItem, &screens::Screens::winsOption, 1, DIK_LEFT, 10},     {screens::kWinsItem, &screens::Screens::winsOption, 3, DIK_LEFT, 2},
        {screens::kWallsItem, &screens::Screens::wallsOption, 127, DIK_RIGHT, 0}, {screens::kWallsItem, &screens::Screens::wallsOption, 0, DIK_LEFT, 127},
        {screens::kWallsItem, &screens::Screens::wallsOption, 65, DIK_LEFT, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " from " << c.start);
        Select(c.item);
        screens::g_screens.*c.option = c.start;
        // The sound count keeps growing through the test, so each case compares against the count
        // taken just before its key.
        const int sounds = MenuSounds();
        Press(c.key);
        EXPECT_EQ(screens::g_screens.*c.option, c.expected);
        EXPECT_EQ(MenuSounds(), sounds + 1);
    }
}

TEST_F(MainMenuTest, SidewaysOnItemsWithoutAValueAndReturnOnTheOptionsOnlySound)
{
    for (int32_t item : {screens::kStartItem, screens::kBonusItem, screens::kWinsItem, screens::kWallsItem, screens::kHelpItem, screens::kCreditsItem, screens::kExitItem}) {
        SCOPED_TRACE(item);
        Select(item);
        const bool hasValue = item == screens::kBonusItem || item == screens::kWinsItem || item == screens::kWallsItem;
        const int sounds = MenuSounds();
        if (!hasValue) {
            Press(DIK_RIGHT);
            Press(DIK_LEFT);
        } else {
            // RETURN is pressed just on the three options. On the other items it would start a
            // match, open a page or quit.
            Press(DIK_RETURN);
        }
        // One sound for the single RETURN, two for RIGHT and LEFT, although no option changes and
        // the menu stays open.
        EXPECT_EQ(MenuSounds(), sounds + (hasValue ? 1 : 2));
        EXPECT_EQ(screens::g_screens.bonusOption, 5);
        EXPECT_EQ(screens::g_screens.winsOption, 3);
        EXPECT_EQ(screens::g_screens.wallsOption, 65);
        EXPECT_EQ(screens::g_screens.inMainMenu, 1);
        EXPECT_EQ(screens::g_screens.inMenu, 1);
    }
}

TEST_F(MainMenuTest, SelectionWrapsAndDownWithUpInOneFrameStaysPut)
{
    Press(DIK_UP);
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kExitItem);
    Press(DIK_DOWN);
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kStartItem);
    Select(screens::kWallsItem);
    const int sounds = MenuSounds();
    // Both moves are carried out and cancel out, which is why two sounds are expected while the
    // selection stays on the walls item.
    Frame({DIK_DOWN, DIK_UP});
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kWallsItem);
    EXPECT_EQ(MenuSounds(), sounds + 2);
    Frames(3, {DIK_DOWN, DIK_UP});  // held: nothing more
    EXPECT_EQ(MenuSounds(), sounds + 2);
}

TEST_F(MainMenuTest, StartRaisesTooFewWallsAndCopiesTheOptions)
{
    struct Case {
        int32_t bonuses;
        int32_t walls;
        int32_t wins;
        int32_t expectedWalls;
    };
    // Walls fewer than three per bonus are raised to 3 * bonuses + 1: 20 walls for 10 bonuses
    // become 31, and 5 for 2 become 7. Exactly three per bonus is enough, so 30 for 10 stays 30,
    // and 0 for 0 stays 0.
    const Case cases[] = {{10, 20, 4, 31}, {10, 30, 1, 30}, {0, 0, 10, 0}, {2, 5, 2, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bonuses << " bonuses, " << c.walls << " walls");
        screens::g_screens.bonusOption = c.bonuses;
        screens::g_screens.wallsOption = c.walls;
        screens::g_screens.winsOption = c.wins;
        // A leftover score and a displaced second player make the reset visible: after the start
        // the score must be 0 to 0 and the player's x must be 120 again, not 50.
        game::g_match.roundWins = {2, 1};
        game::g_gameWorld.players[1].position = {50.0f, 0.0f, 50.0f};
        StartMatchFromMenu();
        EXPECT_EQ(screens::g_screens.inMenu, 0);
        EXPECT_EQ(screens::g_screens.wallsOption, c.expectedWalls);
        EXPECT_EQ(game::g_gameWorld.wallCount, c.expectedWalls);
        EXPECT_EQ(game::g_gameWorld.bonusesPerKind, c.bonuses);
        EXPECT_EQ(game::g_gameWorld.winsNeeded, c.wins);
        EXPECT_EQ(game::g_match.roundWins, (std::array<int32_t, 2>{0, 0}));
        EXPECT_EQ(game::g_gameWorld.bonusCount, 3 * c.bonuses);  // the first round is set up
        EXPECT_EQ(game::g_gameWorld.players[1].position.x, 120.0f);
        // Back in the menu the raised value stays, on the item the match was started from.
        screens::g_screens.exitPrompt = 1;
        // RETURN with the exit prompt set leads from the match back to the menu, where the next
        // case has to begin.
        Press(DIK_RETURN);
        ASSERT_EQ(screens::g_screens.inMenu, 1);
        EXPECT_EQ(screens::g_screens.inMainMenu, 1);
        EXPECT_EQ(screens::g_screens.selectedItem, screens::kStartItem);
        RecordedFrame();
        EXPECT_EQ(Draws()[2].Diffuse(), kOpaqueRed);
        EXPECT_EQ(screens::g_screens.wallsOption, c.expectedWalls);
    }
}

// The menu pages draw without depth; the match they start draws its arena
// with the depth test and writes it had before.
TEST_F(MainMenuTest, MatchStartsWithTheDepthStatesFromBeforeTheMenu)
{
    // The value starts at 0, so a query that fails to write it cannot pass for TRUE.
    const auto state = [&](D3DRENDERSTATETYPE type) {
        DWORD value = 0;
        Driver().Device().GetRenderState(type, &value);
        return value;
    };
    // Both states must be on beforehand, otherwise finding them on after the start would not show
    // that they were kept.
    ASSERT_EQ(state(D3DRS_ZENABLE), DWORD(TRUE));
    ASSERT_EQ(state(D3DRS_ZWRITEENABLE), DWORD(TRUE));
    StartMatchFromMenu();
    ASSERT_EQ(screens::g_screens.inMenu, 0);
    EXPECT_EQ(state(D3DRS_ZENABLE), DWORD(TRUE));
    EXPECT_EQ(state(D3DRS_ZWRITEENABLE), DWORD(TRUE));
}

TEST_F(MainMenuTest, HelpAndCreditsOpenOnReturnAndGoBackOnReturn)
{
    Select(screens::kHelpItem);
    int sounds = MenuSounds();
    Press(DIK_RETURN);
    EXPECT_EQ(screens::g_screens.inHelp, 1);
    EXPECT_EQ(screens::g_screens.inMainMenu, 0);
    RecordedFrame();
    // Logos and the picture of the keys, with the attribution line.
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_NEAR(Draws()[2].CenterY(), 366.0f, 1.0f);
    EXPECT_NEAR(Draws()[2].Width(), 393.0f, 0.01f);
    ASSERT_EQ(TextLines(Driver().Device()).size(), 1u);
    // Kept to compare with the last text line of the credits page, which must be the same.
    const std::string attribution = TextLines(Driver().Device())[0].text;
    Press(DIK_ESCAPE);
    Press(DIK_UP);
    EXPECT_EQ(screens::g_screens.inHelp, 1);  // only RETURN leaves
    Press(DIK_RETURN);
    EXPECT_EQ(screens::g_screens.inHelp, 0);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kHelpItem);
    // The two sounds belong to the RETURN that opens the page and the one that closes it. ESC and
    // UP in between are silent.
    EXPECT_EQ(MenuSounds(), sounds + 2);

    Select(screens::kCreditsItem);
    sounds = MenuSounds();
    Press(DIK_RETURN);
    EXPECT_EQ(screens::g_screens.inCredits, 1);
    RecordedFrame();
    // The backdrop over the whole screen, the logos, then heading and
    // portrait of each of the three entries.
    const std::vector<ScreenDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 9u);
    EXPECT_NEAR(draws[0].Width(), 800.0f, 0.01f);
    EXPECT_NEAR(draws[0].CenterX(), 400.0f, 1.0f);
    EXPECT_NEAR(draws[0].CenterY(), 300.0f, 1.0f);
    const float centres[6][2] = {{400, 200}, {300, 260}, {400, 325}, {300, 380}, {400, 432}, {300, 486}};
    // The offset of 3 skips the backdrop and the two logos. Headings are centred at x 400 and
    // portraits at x 300, alternating.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(draws[i + 3].CenterX(), centres[i][0], 1.0f) << i;
        EXPECT_NEAR(draws[i + 3].CenterY(), centres[i][1], 1.0f) << i;
    }
    const std::vector<TextLine> lines = TextLines(Driver().Device());
    // Each entry's name line, then the lines of what it was made with under
    // it, 20 pixels apart; the attribution last.
    ASSERT_EQ(lines.size(), 8u);
    // The name lines are at 256, 372 and 475. The first two entries have one line beneath the name
    // and the third has two, which makes seven lines before the attribution at 580.
    const double tops[8] = {256, 276, 372, 392, 475, 495, 515, 580};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(lines[i].left, i < 7 ? 366 : 140) << i;
        EXPECT_EQ(lines[i].top, tops[i]) << i;
        EXPECT_FALSE(lines[i].text.empty()) << i;
    }
    EXPECT_EQ(lines[7].text, attribution);
    Press(DIK_RETURN);
    EXPECT_EQ(screens::g_screens.inCredits, 0);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
    EXPECT_EQ(MenuSounds(), sounds + 2);
}

TEST_F(MainMenuTest, ExitItemPostsTheQuitMessage)
{
    Select(screens::kExitItem);
    Press(DIK_RETURN);
    MSG message;
    // Removing the message keeps the quit request from staying in this thread's queue for later
    // tests. Just the first message is examined, so no other may be waiting ahead of it.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, 0u);
}

}  // namespace
}  // namespace screenstest
