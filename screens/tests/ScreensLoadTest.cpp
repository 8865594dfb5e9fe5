// Loading the screens' pictures and fonts, and what a missing picture leaves.
#include "screens/tests/ScreensFixtures.h"

#include <algorithm>

namespace screenstest {
namespace {

using LoadTest = ScreensTest;

TEST_F(LoadTest, EveryPictureAndFontLoadsAndTheStateStartsFresh)
{
    const std::string log = Driver().Log();
    EXPECT_EQ(log.find("chyba"), std::string::npos) << log;
    // 25 panels, then the small font, the text writer and the large font.
    const size_t firstPanel = log.find("  AddFrame: 0 textures/menu/logotessly.jpg");
    const size_t lastPanel = log.find("  AddFrame: 0 textures/statuspl2.bmp");
    const size_t fonts = log.find("Vytvaram 2D Font", lastPanel);
    ASSERT_NE(firstPanel, std::string::npos);
    ASSERT_NE(fonts, std::string::npos);
    EXPECT_EQ(std::count(log.begin() + long(firstPanel), log.begin() + long(fonts), '\n'), 25 * 3 - 1);
    EXPECT_NE(log.find("Vytvaram 2D Font", fonts + 1), std::string::npos);
    EXPECT_NE(g_screens.textFont, nullptr);

    EXPECT_EQ(g_screens.inMenu, 1);
    EXPECT_EQ(g_screens.inIntro, 1);
    EXPECT_EQ(g_screens.inMainMenu, 0);
    EXPECT_EQ(std::make_tuple(g_screens.bonusOption, g_screens.wallsOption, g_screens.winsOption),
              std::make_tuple(5, 65, 3));
    EXPECT_EQ(std::make_tuple(g_screens.textRect.left, g_screens.textRect.top, g_screens.textRect.right,
                              g_screens.textRect.bottom),
              std::make_tuple(0, 0, 800, 600));
}

TEST_F(LoadTest, StatusBoxesKeepTheirMagentaWhileMenuPicturesLoseIt)
{
    // The boxes' key has alpha 0, so no opaque texel matches it.
    SkipIntro();
    g_screens.selectedItem = kStartItem;
    Press(DIK_RETURN);
    RecordedFrame();
    const std::vector<ScreenDraw> draws = Draws();
    ASSERT_GE(draws.size(), 3u);
    for (const ScreenDraw* box : {&draws[1], &draws[2]}) {
        ASSERT_NE(box->texture, nullptr);
        const auto& texels = box->texture->Texels();
        EXPECT_TRUE(std::all_of(texels.begin(), texels.end(), [](uint32_t t) { return t >> 24 == 0xFF; }));
    }
}

TEST_F(LoadTest, ReleaseLetsEveryTextureGo)
{
    const int before = Driver().Device().LiveTextures();
    g_screens.Release();
    EXPECT_EQ(Driver().Device().LiveTextures(), before - 27);  // 25 panels and two font grids
    EXPECT_EQ(g_screens.textFont, nullptr);
}

TEST(LoadMissing, AMissingPictureLeavesItsPanelBlankAndTheRestLoads)
{
    if (!GameDataFolder::Generated()) GTEST_SKIP();
    // The game's pictures without the help caption.
    testsupport::TempDir dir;
    const std::filesystem::path game(FUSEWICK_GAME_DIR);
    std::filesystem::create_directories(dir.Path() / "textures/menu");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(game / "textures")) {
        if (!entry.is_regular_file() || entry.path().filename() == "help.jpg") continue;
        const std::filesystem::path target = dir.Path() / std::filesystem::relative(entry.path(), game);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::create_symlink(entry.path(), target);
    }
    TestDriver driver(dir.Path());
    EXPECT_NE(driver.Log().find("  chyba pri vytvarani textury: textures/menu/help.jpg"), std::string::npos);
    driver.Press(DIK_SPACE);
    testsupport::ClearRecordedCalls(driver.Device());
    driver.Frame();
    const std::vector<ScreenDraw> draws = ScreenDraws(driver.Device());
    ASSERT_EQ(draws.size(), 10u);
    for (size_t i = 0; i < draws.size(); ++i) EXPECT_EQ(draws[i].texture == nullptr, i == 7) << i;
}

}  // namespace
}  // namespace screenstest
