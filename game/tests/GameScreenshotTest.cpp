// A round in progress drawn for real (OpenGL under a private X server) from
// every camera preset: crates and pillars, ticking bombs, flames, sparks,
// open bonuses and both figures. The frames are saved for looking at.
#include "game/tests/GameTestSupport.h"

#include "scene/tests/SceneFixtures.h"

#include <fstream>
#include <set>

using namespace math;

namespace {

using namespace gametest;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::string GameLevel()
{
    std::ifstream in(std::filesystem::path(FUSEWICK_GAME_DIR) / "models/level.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bombs on free cells, their fuses set so that some explode before the
// pictures are taken (flames, sparks, burning crates) and others still tick.
void PlaceBombs()
{
    struct Fuse {
        Vector3 cell;
        float elapsedMs;
    };
    const Fuse fuses[] = {
        {{20, 0, 40}, 2950}, {{60, 0, 20}, 2600}, {{40, 0, 80}, 2100}, {{80, 0, 60}, 1950},
        {{100, 0, 100}, 1900}, {{60, 0, 60}, 900}, {{100, 0, 40}, 400}, {{20, 0, 100}, 100},
    };
    int slot = 0;
    for (const Fuse& fuse : fuses) {
        if (game::g_gameWorld.FindBlockAt(fuse.cell) >= 0) continue;
        BombAt(slot, fuse.cell, 2, slot % 2, fuse.elapsedMs);
        ++slot;
    }
    game::g_gameWorld.nextBomb = slot;
}

// One bonus of each kind lying open near the players' corners, where a
// crate has burnt away.
void OpenBonuses()
{
    const Vector3 cells[] = {{40, 0, 0}, {0, 0, 40}, {120, 0, 80}};
    for (int kind = 0; kind < 3; ++kind) {
        const int crate = game::g_gameWorld.FindBlockAt(cells[kind]);
        if (crate >= 0) game::g_gameWorld.blocks[size_t(crate)].active = false;
        game::g_gameWorld.AddBonus(cells[kind], kind);
    }
}

TEST(GameScreenshots, RoundInProgressFromEveryCameraPreset)
{
    const std::string level = GameLevel();
    if (level.empty()) GTEST_SKIP() << "no generated level in " << FUSEWICK_GAME_DIR;
    testsupport::XvfbServer display;
    ASSERT_TRUE(display.Running());
    Round round(Round::Data::Game, DeviceMode::OpenGL);
    if (!g_pD3DDevice || g_pD3DDevice->IsHeadless()) GTEST_SKIP() << "no OpenGL device";

    round.Setup(level, 65, 5);
    PlaceBombs();
    OpenBonuses();
    round.Measure(20.0);
    round.Frames(30, {DIK_DOWN, DIK_W}, 20.0);
    round.Frames(28, {DIK_LEFT, DIK_D}, 20.0);
    EXPECT_EQ(round.Driver().Log().find("chyba"), std::string::npos) << round.Driver().Log();
    EXPECT_FALSE(game::g_gameWorld.players[0].dead);
    EXPECT_GT(LiveParticles(game::g_gameAssets.burstEmitter), 0);
    EXPECT_GT(LiveParticles(game::g_gameAssets.flameEmitter), 0);
    for (int kind = 0; kind < 3; ++kind) EXPECT_TRUE(game::g_gameWorld.bonuses[size_t(game::g_gameWorld.bonusCount - 3 + kind)].active);

    const std::filesystem::path shots = std::filesystem::path(FUSEWICK_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    const int keys[] = {DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7};
    for (int preset = 0; preset < 7; ++preset) {
        SCOPED_TRACE(preset + 1);
        round.Frame({keys[preset], DIK_LEFT}, 20.0);
        const std::vector<uint32_t> pixels = g_pD3DDevice->ReadBackBuffer();
        ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
        const std::vector<uint8_t> bmp = scenetest::Bmp(kWidth, kHeight, pixels);
        std::ofstream(shots / ("game_preset_" + std::to_string(preset + 1) + ".bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
        std::set<uint32_t> colours;
        for (size_t p = 0; p < pixels.size(); p += 97) colours.insert(pixels[p] & 0xFFFFFF);
        EXPECT_GT(colours.size(), 200u);
    }
}

}  // namespace
