// The status boxes, the round-end scoreboard, the winner screen and the exit
// prompt over a real match, run through the frame with scripted keys.
#include "screens/tests/ScreensFixtures.h"

#include <cmath>
#include <span>
#include <tuple>

namespace screenstest {
namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

class InGameTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        if (IsSkipped()) return;
        SkipIntro();
        StartMatch(3);
    }
    void StartMatch(int32_t winsNeeded)
    {
        screens::g_screens.winsOption = winsNeeded;
        screens::g_screens.bonusOption = 0;
        StartMatchFromMenu();
        ASSERT_EQ(screens::g_screens.inMenu, 0);
    }
    // A blast cell under each player given; the next frame's outcome catches
    // them, and the scoreboard starts fading in within that frame.
    void CatchPlayers(std::initializer_list<int> players, double frameMs = kFrameMs)
    {
        int slot = 0;
        for (int i : players) game::g_gameWorld.blasts[size_t(slot++)] = {game::g_gameWorld.players[size_t(i)].position, 0.0f, true};
        Driver().Frame({}, frameMs);
        ASSERT_EQ(game::g_match.roundOver, 1);
    }
    // Frames until the scoreboard holds; how many it took.
    int FadeIn()
    {
        int frames = 0;
        while (game::g_match.roundOver == 1 && screens::g_screens.roundEndTimer < 1.0f && frames < 1000) {
            Frame();
            ++frames;
        }
        return frames;
    }
    // A bomb far from both players, to see whether the world runs.
    game::Bomb& WatchedBomb()
    {
        game::g_gameWorld.bombs[199] = {{60.0f, 0.0f, 60.0f}, 0.0f, true, 1, 0};
        return game::g_gameWorld.bombs[199];
    }
};

TEST_F(InGameTest, StatusBoxesShowBothPlayersNumbersAndTheCameraHint)
{
    game::g_gameWorld.players[0].maxBombs = 2;
    game::g_gameWorld.players[0].range = 3;
    game::g_gameWorld.players[1].speedLevel = 7;
    RecordedFrame();
    std::vector<ScreenDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 6u);  // the background, two boxes, the hint's plate (rim and face), the text
    EXPECT_FALSE(draws[0].blending);
    for (size_t i : {1u, 2u}) {
        EXPECT_TRUE(draws[i].blending);
        EXPECT_NEAR(draws[i].CenterX(), i == 1 ? 70.0f : 730.0f, 1.0f);
        EXPECT_NEAR(draws[i].CenterY(), 40.0f, 1.0f);
        EXPECT_NEAR(draws[i].Width(), 120.0f, 0.01f);
    }
    // The plate lies translucent and untextured under the whole hint: its
    // glyphs cover x from 168 to 168 + 47 * 9.75 + 13 and y from 10 to 23.
    for (size_t i : {3u, 4u}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(draws[i].blending);
        EXPECT_EQ(draws[i].texture, nullptr);
        const auto [xs, ys] = std::minmax_element(draws[i].vertices.begin(), draws[i].vertices.end(),
                                                  [](const overlay::ScreenVertex& a, const overlay::ScreenVertex& b) { return a.x < b.x; });
        EXPECT_LT(xs->x, 168.0f);
        EXPECT_GT(ys->x, 168.0f + 47.0f * 9.75f + 13.0f);
        for (const overlay::ScreenVertex& v : std::span(draws[i].vertices).subspan(1)) {  // after the fan's middle
            EXPECT_LT(v.diffuse >> 24, 0xFFu);
            if (v.x > 168.0f && v.x < 640.0f) EXPECT_TRUE(v.y < 10.0f || v.y > 23.0f) << v.y;
        }
    }
    const ScreenDraw& text = draws[5];
    EXPECT_TRUE(text.blending);
    const std::string hint = "HINT: PRESS KEY 1,2,3,4,5,6,7  FOR CHANGE CAMERA";
    ASSERT_EQ(text.vertices.size(), (6 + hint.size()) * 6);
    const float numbers[6][2] = {{104, 13}, {104, 33}, {104, 51}, {686, 13}, {686, 33}, {686, 51}};
    const char digits[6] = {'2', '3', '1', '1', '1', '7'};
    for (size_t n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        const overlay::ScreenVertex& corner = text.vertices[n * 6];
        EXPECT_FLOAT_EQ(corner.x, numbers[n][0]);
        EXPECT_FLOAT_EQ(corner.y, numbers[n][1]);
        EXPECT_EQ(corner.diffuse, kOpaqueBlack);
        EXPECT_FLOAT_EQ(corner.u, float(digits[n] % 16) / 16.0f);
    }
    EXPECT_FLOAT_EQ(text.vertices[36].x, 168.0f);
    EXPECT_FLOAT_EQ(text.vertices[36].y, 10.0f);
    EXPECT_FLOAT_EQ(text.vertices[36 + 6].x, 168.0f + 13.0f * 0.75f);
    DWORD blending = 1;
    Driver().Device().GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
    EXPECT_EQ(blending, 0u);
}

TEST_F(InGameTest, ScoreboardFadesTakeAboutTheSameTimeAtAnyFrameRate)
{
    game::g_gameWorld.winsNeeded = 10;
    for (double frameMs : {1000.0 / 30.0, 1000.0 / 60.0, 1000.0 / 15.0}) {
        SCOPED_TRACE(frameMs);
        Driver().Frame({}, frameMs);  // the clock measures this rate from here on
        CatchPlayers({0}, frameMs);
        int frames = 1;
        while (screens::g_screens.roundEndTimer < 1.0f && frames < 1000) {
            Driver().Frame({}, frameMs);
            ++frames;
        }
        EXPECT_NEAR(frames * frameMs, 1667.0, frameMs + 1.0);
        Driver().Frames(3, {}, frameMs);
        Driver().Frame({DIK_RETURN}, frameMs);
        frames = 0;
        while (game::g_match.roundOver == 1 && frames < 1000) {
            Driver().Frame({}, frameMs);
            ++frames;
        }
        EXPECT_NEAR(frames * frameMs, 1667.0, frameMs + 1.0);
        EXPECT_EQ(screens::g_screens.roundEndTimer, 0.0f);
    }
    EXPECT_EQ(game::g_match.roundWins[1], 3);
}

TEST_F(InGameTest, ScoreboardFadesInOverTheRunningGameAndIgnoresReturnUntilItHolds)
{
    game::Bomb& bomb = WatchedBomb();
    CatchPlayers({0});
    EXPECT_EQ(game::g_match.roundWins, (std::array<int32_t, 2>{0, 1}));
    RecordedFrame({DIK_RETURN});
    // Only the backdrop, half-transparent, over the game and its status boxes.
    std::vector<ScreenDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 7u);
    EXPECT_TRUE(draws[6].blending);
    EXPECT_EQ(draws[6].Diffuse() >> 24, uint32_t(std::lround(255 * screens::g_screens.roundEndTimer)));
    EXPECT_NEAR(draws[6].Width(), 900.0f, 0.01f);
    Frames(10, {DIK_RETURN});
    Press(DIK_RETURN);
    EXPECT_TRUE(game::g_gameWorld.players[0].dead);  // no next round yet
    EXPECT_GT(bomb.elapsedMs, 400.0f);
    FadeIn();

    // Holding: the title, both names and the winner's one mark.
    RecordedFrame();
    draws = Draws();
    ASSERT_EQ(draws.size(), 6u + 5u);
    EXPECT_EQ(draws[6].Diffuse(), 0xFFFFFFFFu);
    const float centres[4][2] = {{400, 378}, {188, 438}, {188, 480}, {296, 480}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(draws[7 + i].CenterX(), centres[i][0], 1.0f) << i;
        EXPECT_NEAR(draws[7 + i].CenterY(), centres[i][1], 1.0f) << i;
        EXPECT_TRUE(draws[7 + i].blending) << i;
    }

    // RETURN sets up the next round at once; the scoreboard is still whole in that frame.
    RecordedFrame({DIK_RETURN});
    EXPECT_FALSE(game::g_gameWorld.players[0].dead);
    EXPECT_FLOAT_EQ(screens::g_screens.roundEndTimer, 2.005f);
    EXPECT_EQ(Draws().size(), 11u);
    game::g_gameWorld.players[0].maxBombs = 9;  // a second set-up would put it back to 1
    Frames(10);
    Press(DIK_RETURN);
    EXPECT_EQ(game::g_gameWorld.players[0].maxBombs, 9);
    while (game::g_match.roundOver == 1) Frame();
    EXPECT_EQ(game::g_match.matchOver, 0);
    // The new round can be lost again.
    CatchPlayers({1});
    EXPECT_EQ(game::g_match.roundWins, (std::array<int32_t, 2>{1, 1}));
}

// The scoreboard and the winner screen draw without depth; the next frame's
// arena depth-tests and writes as before.
TEST_F(InGameTest, ScoreboardAndWinnerScreenLeaveTheDepthStatesOn)
{
    const auto depthOn = [&] {
        DWORD test = 0, writes = 0;
        Driver().Device().GetRenderState(D3DRS_ZENABLE, &test);
        Driver().Device().GetRenderState(D3DRS_ZWRITEENABLE, &writes);
        return test == TRUE && writes == TRUE;
    };
    CatchPlayers({0});
    EXPECT_TRUE(depthOn()) << "fading in";
    FadeIn();
    Frame();
    EXPECT_TRUE(depthOn()) << "holding";
    game::g_match.roundOver = 0;
    game::g_match.matchOver = 1;
    Frame();
    EXPECT_TRUE(depthOn()) << "winner screen";
}

TEST_F(InGameTest, DrawGivesNoMarkAndTheNextRoundFollows)
{
    CatchPlayers({0, 1});
    EXPECT_EQ(game::g_match.roundWins, (std::array<int32_t, 2>{0, 0}));
    FadeIn();
    RecordedFrame();
    EXPECT_EQ(Draws().size(), 6u + 4u);  // title and names, no mark
    Press(DIK_RETURN);
    EXPECT_EQ(game::g_match.matchOver, 0);
    EXPECT_FALSE(game::g_gameWorld.players[0].dead);
    EXPECT_FALSE(game::g_gameWorld.players[1].dead);
}

TEST_F(InGameTest, OneWinNeededEndsTheMatchAtTheFirstReturnAndTheWinnerScreenFollows)
{
    Press(DIK_ESCAPE);
    Press(DIK_RETURN);  // through the exit prompt, back to the menu
    StartMatch(1);
    game::Bomb& bomb = WatchedBomb();
    CatchPlayers({1});
    FadeIn();
    RecordedFrame({DIK_RETURN});
    EXPECT_EQ(game::g_match.matchOver, 1);
    EXPECT_EQ(game::g_match.roundOver, 0);
    EXPECT_EQ(Draws().size(), 6u + 5u);  // the status display, then the scoreboard in full, for the last time

    const float frozenAt = bomb.elapsedMs;
    RecordedFrame();
    // Backdrop, title and the first player's name; no background, game or status boxes.
    const std::vector<ScreenDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_NEAR(draws[0].Width(), 900.0f, 0.01f);
    EXPECT_EQ(draws[0].Diffuse(), 0xFFFFFFFFu);
    EXPECT_NEAR(draws[1].CenterY(), 420.0f, 1.0f);
    EXPECT_NEAR(draws[2].CenterX(), 400.0f, 1.0f);
    EXPECT_NEAR(draws[2].CenterY(), 480.0f, 1.0f);
    for (const ScreenDraw& draw : draws) EXPECT_FALSE(draw.blending);
    Frames(5);
    Press(DIK_ESCAPE);
    EXPECT_EQ(screens::g_screens.exitPrompt, 0);
    EXPECT_EQ(bomb.elapsedMs, frozenAt);

    Press(DIK_RETURN);
    EXPECT_EQ(screens::g_screens.inMenu, 1);
    EXPECT_EQ(game::g_match.matchOver, 0);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
}

TEST_F(InGameTest, WinnerScreenNamesThePlayerWhoseWinsEqualTheWinsNeeded)
{
    // The names' pictures, as the scoreboard draws them.
    CatchPlayers({0});
    FadeIn();
    RecordedFrame();
    const IDirect3DTexture9* names[2] = {Draws()[8].texture, Draws()[9].texture};
    ASSERT_NE(names[0], names[1]);

    struct Case {
        std::array<int32_t, 2> wins;
        std::vector<const IDirect3DTexture9*> shown;
    };
    const Case cases[] = {{{3, 1}, {names[0]}}, {{2, 3}, {names[1]}}, {{4, 3}, {names[1]}}, {{4, 2}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wins[0] << ":" << c.wins[1]);
        game::g_match.roundOver = 0;
        game::g_match.matchOver = 1;
        game::g_match.roundWins = c.wins;
        RecordedFrame();
        std::vector<const IDirect3DTexture9*> shown;
        for (size_t i = 2; i < Draws().size(); ++i) shown.push_back(Draws()[i].texture);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(InGameTest, ExitPromptShowsOverTheRunningGameAndEscapeClosesIt)
{
    game::Bomb& bomb = WatchedBomb();
    Press(DIK_ESCAPE);
    ASSERT_EQ(screens::g_screens.exitPrompt, 1);
    const float before = bomb.elapsedMs;
    RecordedFrame();
    EXPECT_GT(bomb.elapsedMs, before);
    // Game, status display, the prompt's plate (rim, face and four rivets),
    // then the prompt: red, and yellow two pixels lower right.
    const std::vector<ScreenDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 13u);
    for (size_t i = 6; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(draws[i].blending);
        EXPECT_EQ(draws[i].texture, nullptr);
    }
    // The plate's face reaches past the whole prompt on every side: the
    // glyphs cover x from 130 to 132 + 34 * 16.5 + 22 and y from 285 to 309.
    for (const overlay::ScreenVertex& v : std::span(draws[7].vertices).subspan(1)) {
        if (v.x > 130.0f && v.x < 715.0f) EXPECT_TRUE(v.y < 285.0f || v.y > 309.0f) << v.x << ", " << v.y;
        if (v.y > 285.0f && v.y < 309.0f) EXPECT_TRUE(v.x < 130.0f || v.x > 715.0f) << v.x << ", " << v.y;
    }
    const ScreenDraw& prompt = draws[12];
    const std::string text = "Press ENTER to exit ESC to continue";
    ASSERT_EQ(prompt.vertices.size(), 2 * text.size() * 6);
    EXPECT_TRUE(prompt.blending);
    const overlay::ScreenVertex& red = prompt.vertices[0];
    const overlay::ScreenVertex& yellow = prompt.vertices[text.size() * 6];
    EXPECT_EQ(std::make_tuple(red.x, red.y, red.diffuse), std::make_tuple(130.0f, 285.0f, 0xFFFF0000u));
    EXPECT_EQ(std::make_tuple(yellow.x, yellow.y, yellow.diffuse), std::make_tuple(132.0f, 287.0f, 0xFFFFFF00u));

    Press(DIK_ESCAPE);
    EXPECT_EQ(screens::g_screens.exitPrompt, 0);
    Press(DIK_ESCAPE);
    const float leftAt = bomb.elapsedMs;
    Press(DIK_RETURN);
    EXPECT_EQ(screens::g_screens.inMenu, 1);
    EXPECT_EQ(screens::g_screens.exitPrompt, 0);
    Frames(3);
    EXPECT_NEAR(bomb.elapsedMs, leftAt + kFrameMs, 0.01);  // not reset, and frozen in the menu
    EXPECT_TRUE(bomb.active);
}

TEST_F(InGameTest, ReturnActsOnTheScoreboardAndTheExitPromptInOneFrame)
{
    struct Case {
        int32_t winsBefore;
        uint8_t matchOver;
    };
    for (const Case c : {Case{0, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.winsBefore);
        if (screens::g_screens.inMenu) StartMatch(3);
        game::g_match.roundWins = {c.winsBefore, 0};
        Press(DIK_ESCAPE);
        CatchPlayers({1});
        FadeIn();
        ASSERT_EQ(screens::g_screens.exitPrompt, 1);
        Frame({DIK_RETURN});
        EXPECT_EQ(screens::g_screens.inMenu, 1);
        EXPECT_EQ(screens::g_screens.exitPrompt, 0);
        EXPECT_EQ(game::g_match.matchOver, c.matchOver);
        EXPECT_EQ(screens::g_screens.roundEndTimer, c.matchOver ? 0.0f : 2.005f);
        if (!c.matchOver) {
            EXPECT_FALSE(game::g_gameWorld.players[1].dead);  // the next round was set up
        }
        Frame();
    }
}

TEST_F(InGameTest, MatchLeftDuringTheScoreboardStartsTheNextOneWithoutIt)
{
    Press(DIK_ESCAPE);
    CatchPlayers({0});
    Frames(5);
    Press(DIK_RETURN);  // fading in: only the prompt takes it
    ASSERT_EQ(screens::g_screens.inMenu, 1);
    ASSERT_EQ(game::g_match.roundOver, 1);
    StartMatch(3);
    EXPECT_EQ(game::g_match.roundOver, 0);
    EXPECT_EQ(screens::g_screens.roundEndTimer, 0.0f);
    RecordedFrame();
    EXPECT_EQ(Draws().size(), 6u);  // background, boxes, hint plate, text: no scoreboard
    CatchPlayers({0});
    EXPECT_EQ(game::g_match.roundWins, (std::array<int32_t, 2>{0, 1}));
}

}  // namespace
}  // namespace screenstest
