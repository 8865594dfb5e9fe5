// Loading the screens' pictures and fonts, and what a missing picture leaves.
#include "screens/tests/ScreensFixtures.h"

#include "shell/platform/faults.h"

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
    const size_t largeFont = log.find("Vytvaram 2D Font", fonts + 1);
    EXPECT_NE(largeFont, std::string::npos);
    // The credits' backdrop after them all.
    EXPECT_GT(log.find("  AddFrame: 0 textures/menu/creditsback.jpg"), largeFont);
    EXPECT_NE(screens::g_screens.textFont, nullptr);

    EXPECT_EQ(screens::g_screens.inMenu, 1);
    EXPECT_EQ(screens::g_screens.inIntro, 1);
    EXPECT_EQ(screens::g_screens.inMainMenu, 0);
    EXPECT_EQ(std::make_tuple(screens::g_screens.bonusOption, screens::g_screens.wallsOption, screens::g_screens.winsOption),
              std::make_tuple(5, 65, 3));
    EXPECT_EQ(std::make_tuple(screens::g_screens.textRect.left, screens::g_screens.textRect.top, screens::g_screens.textRect.right,
                              screens::g_screens.textRect.bottom),
              std::make_tuple(0, 0, 800, 600));
}

TEST_F(LoadTest, StatusBoxesKeepTheirMagentaWhileMenuPicturesLoseIt)
{
    // The boxes' key has alpha 0, so no opaque texel matches it.
    SkipIntro();
    screens::g_screens.selectedItem = screens::kStartItem;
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
    screens::g_screens.Release();
    EXPECT_EQ(Driver().Device().LiveTextures(), before - 28);  // 25 panels, two font grids, the credits' backdrop
    EXPECT_EQ(screens::g_screens.textFont, nullptr);
}

// A game folder whose pictures are the generated ones but for one file.
class WithoutOnePicture {
public:
    explicit WithoutOnePicture(const std::string& missing)
    {
        const std::filesystem::path game(FUSEWICK_GAME_DIR);
        std::filesystem::create_directories(m_dir.Path() / "textures/menu");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(game / "textures")) {
            if (!entry.is_regular_file() || entry.path().filename() == missing) continue;
            const std::filesystem::path target = m_dir.Path() / std::filesystem::relative(entry.path(), game);
            std::filesystem::create_directories(target.parent_path());
            std::filesystem::create_symlink(entry.path(), target);
        }
    }
    std::filesystem::path Path() const { return m_dir.Path(); }

private:
    testsupport::TempDir m_dir;
};

// Past the opening to the credits page, then one frame with a fresh call record.
bool OpenCreditsAndDrawAFrame(TestDriver& driver)
{
    driver.Press(DIK_SPACE);
    screens::g_screens.selectedItem = screens::kCreditsItem;
    driver.Press(DIK_RETURN);
    if (screens::g_screens.inCredits != 1) return false;
    testsupport::ClearRecordedCalls(driver.Device());
    driver.Frame();
    return true;
}

TEST(LoadMissing, AMissingPictureLeavesItsPanelBlankAndTheRestLoads)
{
    if (!GameDataFolder::Generated()) GTEST_SKIP();
    const WithoutOnePicture folder("help.jpg");
    TestDriver driver(folder.Path());
    EXPECT_NE(driver.Log().find("  chyba pri vytvarani textury: textures/menu/help.jpg"), std::string::npos);
    driver.Press(DIK_SPACE);
    testsupport::ClearRecordedCalls(driver.Device());
    driver.Frame();
    const std::vector<ScreenDraw> draws = ScreenDraws(driver.Device());
    ASSERT_EQ(draws.size(), 10u);
    for (size_t i = 0; i < draws.size(); ++i) EXPECT_EQ(draws[i].texture == nullptr, i == 7) << i;
}

TEST(LoadMissing, ATextWriterThatFailsIsLoggedWithTheFontFileTriedAndTheCreditsStillDraw)
{
    if (!GameDataFolder::Generated()) GTEST_SKIP();
    const GameDataFolder data;
    platform::SetPlatformFaults(platform::kFailTextWriter);
    TestDriver driver(data.Path());
    platform::SetPlatformFaults(0);
    // The normal weight of the system's sans-serif face is the one asked for.
    EXPECT_NE(driver.Log().find("  chyba pri vytvarani fontu: Arial "
                                "(subor /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf)\n"),
              std::string::npos)
        << driver.Log();
    EXPECT_EQ(screens::g_screens.textFont, nullptr);
    // The credits page writes its names with the text writer: without one it
    // draws its pictures alone.
    ASSERT_TRUE(OpenCreditsAndDrawAFrame(driver));
    EXPECT_FALSE(ScreenDraws(driver.Device()).empty());
}

TEST(LoadMissing, WithoutItsBackdropTheCreditsStandOnBlack)
{
    // Not a white sheet under white lines: the backdrop is left out.
    if (!GameDataFolder::Generated()) GTEST_SKIP();
    const WithoutOnePicture folder("creditsback.jpg");
    TestDriver driver(folder.Path());
    EXPECT_NE(driver.Log().find("  chyba pri vytvarani textury: textures/menu/creditsback.jpg"), std::string::npos);
    ASSERT_TRUE(OpenCreditsAndDrawAFrame(driver));
    const std::vector<ScreenDraw> draws = ScreenDraws(driver.Device());
    ASSERT_EQ(draws.size(), 8u);  // the logos, three headings and three portraits
    for (const ScreenDraw& draw : draws) EXPECT_NE(draw.texture, nullptr);
}

}  // namespace
}  // namespace screenstest
