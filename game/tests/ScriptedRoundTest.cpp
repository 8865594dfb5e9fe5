// One round played through the real frame loop with the game's data: a bomb
// next to a crate, the crate burning away to show a bonus, the pick-up, and
// the player's own bomb ending the round.
#include "game/tests/GameTestSupport.h"

#include <functional>

using namespace math;

namespace {

using namespace gametest;

// Runs frames with the keys held until the condition holds; false if it
// did not within `limit` frames.
bool FramesUntil(Round& round, std::initializer_list<int> held, const std::function<bool()>& condition, int limit)
{
    for (int frame = 0; frame < limit; ++frame) {
        if (condition()) return true;
        round.Driver().Frame(held);
    }
    return condition();
}

bool DrawsWith(const IDirect3DDevice9& device, const IDirect3DTexture9* texture)
{
    for (const platform::DeviceCall& call : testsupport::RecordedCalls(device))
        if (call.textures[0] == texture &&
            ((call.name == "DrawPrimitive" && call.args[2] > 0) || call.name == "DrawIndexedPrimitive"))
            return true;
    return false;
}

TEST(ScriptedRound, BombCrateBonusPickUpAndCaughtByOwnBomb)
{
    Round round(Round::Data::Game);
    // Three crates, one bonus of each kind under them; the first crate is
    // next to the first player's start.
    round.Setup(LevelText({{1, 0, '1'}, {12, 6, '1'}, {6, 12, '1'}}), 0, 1);
    const Vector3 crateCell{10, 0, 0};
    const int bonus = game::g_gameWorld.FindBonusAt(crateCell);
    ASSERT_GE(bonus, 0);
    const int kind = game::g_gameWorld.bonuses[size_t(bonus)].kind;
    const game::Player& player = game::g_gameWorld.players[0];
    const game::Block& crate = game::g_gameWorld.blocks[size_t(game::g_gameWorld.FindBlockAt(crateCell))];
    TestDriver& driver = round.Driver();

    driver.Press(DIK_RCONTROL);
    ASSERT_GE(game::g_gameWorld.FindBombAt({0, 0, 0}), 0);
    driver.Frames(45, {DIK_DOWN});  // out of the blast's reach
    EXPECT_GT(player.position.z, 20.0f);

    ASSERT_TRUE(FramesUntil(round, {}, [&] { return crate.fade < 1.0f; }, 200));
    EXPECT_EQ(game::g_gameAssets.soundPlays.explosion, 1);
    EXPECT_GT(LiveParticles(game::g_gameAssets.burstEmitter), 0);
    ASSERT_TRUE(FramesUntil(round, {}, [&] { return !crate.active; }, 60));
    EXPECT_FALSE(player.dead);

    // The bonus lies open and is drawn.
    testsupport::ClearRecordedCalls(driver.Device());
    driver.Frame();
    EXPECT_TRUE(DrawsWith(driver.Device(), game::g_gameAssets.bonusSprites.FrameTexture(kind)));

    ASSERT_TRUE(FramesUntil(round, {DIK_UP}, [&] { return player.position.z < 1.0f; }, 80));
    ASSERT_TRUE(FramesUntil(round, {DIK_LEFT}, [&] { return !game::g_gameWorld.bonuses[size_t(bonus)].active; }, 40));
    EXPECT_EQ(game::g_gameAssets.soundPlays.bonus, 1);
    EXPECT_EQ(player.maxBombs, kind == game::kBonusBomb ? 2 : 1);
    EXPECT_EQ(player.range, kind == game::kBonusFlame ? 2 : 1);
    EXPECT_EQ(player.speedLevel, kind == game::kBonusSpeed ? 2 : 1);

    driver.Press(DIK_RCONTROL);  // and stays on it
    ASSERT_TRUE(FramesUntil(round, {}, [&] { return game::g_match.roundOver == 1; }, 200));
    EXPECT_TRUE(player.dead);
    EXPECT_FALSE(game::g_gameWorld.players[1].dead);
    EXPECT_EQ(game::g_match.roundWins[0], 0);
    EXPECT_EQ(game::g_match.roundWins[1], 1);
    EXPECT_EQ(game::g_gameAssets.soundPlays.death, 1);

    testsupport::ClearRecordedCalls(driver.Device());
    driver.Frame();
    EXPECT_FALSE(DrawsWith(driver.Device(), game::g_gameAssets.playerFigures[0].texture.get()));
    EXPECT_TRUE(DrawsWith(driver.Device(), game::g_gameAssets.playerFigures[1].texture.get()));
}

}  // namespace
