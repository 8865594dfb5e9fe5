// Dropping bombs, the fuse, the cross of burning cells with its chain
// reactions, blast lifetime and the fading of hit blocks, in real frames.
#include "game/tests/GameTestSupport.h"

#include "scene/Camera.h"

using namespace math;

namespace {

using namespace gametest;

constexpr float kAboutToExplode = 2990.0f;  // explodes in the next frame of 30 ms or more

class BombsTest : public ::testing::Test {
protected:
    void StartRound(const std::string& level = LevelText(), double frameMs = kFrameMs30)
    {
        round.Setup(level);
        round.Measure(frameMs);
    }
    game::Player& First() { return game::g_gameWorld.players[0]; }
    Round round;
};

TEST_F(BombsTest, DropsOnTheCentreOfTheNearestCell)
{
    struct Case {
        Vector3 standing;
        float x, z;
    };
    // Cells lie 10 units apart, and each axis rounds by itself: 14.9 is nearer to 10 than to 20,
    // 25.1 is nearer to 30, and -0.4 goes to cell 0.
    const Case cases[] = {
        {{14.9f, 0, 25.1f}, 10, 30},
        {{15.0f, 0, 0}, 20, 0},  // halves round up
        {{0.3f, 0, 119.6f}, 0, 120},
        {{-0.4f, 0, 4.9f}, 0, 0},
    };
    for (const Case& c : cases) {
        // Every case starts a new round, so the bomb lands in slot 0 and the counts below start
        // from zero.
        StartRound();
        PlayerAt(0, c.standing);
        round.Frame({DIK_RCONTROL});
        const game::Bomb& bomb = game::g_gameWorld.bombs[0];
        EXPECT_TRUE(bomb.active);
        EXPECT_EQ(bomb.position.x, c.x) << c.standing.x << ", " << c.standing.z;
        EXPECT_EQ(bomb.position.z, c.z) << c.standing.x << ", " << c.standing.z;
        EXPECT_EQ(bomb.elapsedMs, 0.0f);  // a bomb first ages in the frame after its drop
        EXPECT_EQ(bomb.owner, 0);
        EXPECT_EQ(First().bombsPlaced, 1);
        EXPECT_EQ(game::g_gameWorld.nextBomb, 1);
    }
}

TEST_F(BombsTest, OneBombPerCellAndNoMoreThanMaxBombs)
{
    StartRound();
    First().maxBombs = 2;
    First().range = 3;
    // The frame without the key makes the next press a fresh one. With maxBombs at 2 the limit
    // cannot refuse it, so only the occupied cell can.
    round.Frame({DIK_RCONTROL});
    round.Frame();
    round.Frame({DIK_RCONTROL});  // still standing on its own bomb
    EXPECT_EQ(First().bombsPlaced, 1);
    EXPECT_EQ(game::g_gameWorld.bombs[0].range, 3);

    // Now the limit is what refuses: one bomb is ticking and one is allowed, so a press on another
    // cell leaves slot 1 empty.
    First().maxBombs = 1;
    round.Frames(15, {DIK_DOWN});
    round.Frame({DIK_RCONTROL});  // off the bomb, but it is still ticking
    EXPECT_EQ(First().bombsPlaced, 1);
    EXPECT_FALSE(game::g_gameWorld.bombs[1].active);

    PlayerAt(0, {60, 0, 60});  // out of the blast's reach
    // The bomb has already aged for 18 frames since its drop; with 90 more that makes 108 frames
    // of 33.3 ms, or 3600 ms, well past the fuse.
    round.Frames(90);          // the explosion gives the bomb back
    EXPECT_FALSE(game::g_gameWorld.bombs[0].active);
    EXPECT_EQ(First().bombsPlaced, 0);
    // Slot 0 is free again, yet the new bomb goes to slot 1: the ring moves on instead of looking
    // for the first free slot.
    round.Frame({DIK_RCONTROL});
    EXPECT_EQ(First().bombsPlaced, 1);
    EXPECT_TRUE(game::g_gameWorld.bombs[1].active);
}

TEST_F(BombsTest, ExplodesInTheFirstUpdatePastThreeSeconds)
{
    // Frames of 40 ms hit the fuse exactly: 75 x 40 = 3000, which must not explode yet, and the
    // 76th frame reaches 3040. Frames of 33.3 ms could not show that the comparison is strict.
    StartRound(LevelText(), 40.0);
    PlayerAt(0, {60, 0, 60});
    round.Frame({DIK_RCONTROL}, 40.0);
    PlayerAt(0, {0, 0, 120});
    round.Frames(75, {}, 40.0);
    EXPECT_TRUE(game::g_gameWorld.bombs[0].active);
    EXPECT_EQ(game::g_gameWorld.bombs[0].elapsedMs, 3000.0f);  // not more than the fuse
    EXPECT_EQ(game::g_gameAssets.soundPlays.explosion, 0);
    round.Frame({}, 40.0);
    EXPECT_FALSE(game::g_gameWorld.bombs[0].active);
    EXPECT_EQ(game::g_gameWorld.bombs[0].elapsedMs, 0.0f);
    EXPECT_EQ(game::g_gameAssets.soundPlays.explosion, 1);
}

TEST_F(BombsTest, ExplosionLightsTheCrossInArmOrderWithOneFlameEachAndOneBurst)
{
    StartRound();
    BombAt(0, {60, 0, 60}, 2, 1, kAboutToExplode);
    round.Frame();
    // The order is the centre, then the +x, -x, +z and -z arms, each from the bomb outwards. Range
    // 2 gives 1 + 4 x 2 = 9 cells and so nine flames, while the 50 sparks come once for the whole
    // explosion.
    EXPECT_EQ(BurningCells(), (std::vector<CellXZ>{
                                  {60, 60}, {70, 60}, {80, 60}, {50, 60}, {40, 60}, {60, 70}, {60, 80}, {60, 50}, {60, 40}}));
    EXPECT_EQ(LiveParticles(game::g_gameAssets.flameEmitter), 9);
    EXPECT_EQ(LiveParticles(game::g_gameAssets.burstEmitter), 50);
    EXPECT_EQ(game::g_gameAssets.soundPlays.explosion, 1);
    EXPECT_EQ(game::g_gameWorld.players[1].bombsPlaced, 0);
    EXPECT_EQ(scene::g_camera.shakeAmplitude.y, 2.0f);
    EXPECT_EQ(scene::g_camera.shakeAmplitude.x, 0.3f);
    EXPECT_EQ(scene::g_camera.shakeAmplitude.z, 0.3f);
}

TEST_F(BombsTest, ArmsEndAtTheBorderAndAtBlocks)
{
    struct Case {
        const char* name;
        Vector3 bomb;
        int range;
        std::string level;
        std::vector<CellXZ> burning;
    };
    // The field runs from 0 to 120, so a corner bomb of range 3 lights only 1 + 2 x 3 = 7 cells. A
    // crate ends its arm but burns itself: (70, 60) is in the list. A pillar ends the arm one cell
    // earlier: (50, 60) and, in the next case, (60, 80) are not.
    const Case cases[] = {
        {"corner", {0, 0, 0}, 3, LevelText(), {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {0, 10}, {0, 20}, {0, 30}}},
        {"far corner", {120, 0, 120}, 2, LevelText(), {{120, 120}, {110, 120}, {100, 120}, {120, 110}, {120, 100}}},
        {"crate and pillar at distance 1", {60, 0, 60}, 5, LevelText({{7, 6, '1'}, {5, 6, '0'}}),
         {{60, 60}, {70, 60}, {60, 70}, {60, 80}, {60, 90}, {60, 100}, {60, 110}, {60, 50}, {60, 40}, {60, 30},
          {60, 20}, {60, 10}}},
        {"pillar at distance 2", {60, 0, 60}, 3, LevelText({{6, 8, '0'}}),
         {{60, 60}, {70, 60}, {80, 60}, {90, 60}, {50, 60}, {40, 60}, {30, 60}, {60, 70}, {60, 50}, {60, 40}, {60, 30}}},
        {"no range", {60, 0, 60}, 0, LevelText(), {{60, 60}}},
    };
    for (const Case& c : cases) {
        StartRound(c.level);
        // Both players stand on the line between cells 0 and 10 on both axes, where even the
        // corner case's fire does not catch them.
        PlayerAt(0, {5, 0, 5});
        PlayerAt(1, {5, 0, 5});
        BombAt(0, c.bomb, c.range, 0, kAboutToExplode);
        // Read before the frame, so that only the flames lit in this case are counted, not those
        // an earlier case may have left.
        const int flameSlot = game::g_gameAssets.flameEmitter.NextSlot();
        round.Frame();
        EXPECT_EQ(BurningCells(), c.burning) << c.name;
        EXPECT_EQ(SpawnedSince(game::g_gameAssets.flameEmitter, flameSlot), int(c.burning.size())) << c.name;
    }
    // The crate burns and starts to fade; the pillar does not.
    StartRound(cases[2].level);
    BombAt(0, {60, 0, 60}, 5, 0, kAboutToExplode);
    round.Frame();
    const game::Block& crate = game::g_gameWorld.blocks[size_t(game::g_gameWorld.FindBlockAt({70, 0, 60}))];
    const game::Block& pillar = game::g_gameWorld.blocks[size_t(game::g_gameWorld.FindBlockAt({50, 0, 60}))];
    EXPECT_FLOAT_EQ(crate.fade, 0.89f);
    EXPECT_EQ(pillar.fade, 1.0f);
}

TEST_F(BombsTest, ChainReactionInTheSameFrameOrTheNextBySlotOrder)
{
    struct Case {
        int firstSlot, secondSlot;
        bool sameFrame;
    };
    // Bombs are updated in slot order. When slot 0 explodes, the bomb in slot 1 still has its turn
    // in this frame and goes off too; when slot 1 explodes, slot 0 has had its turn and must wait
    // for the next frame.
    for (const Case& c : {Case{0, 1, true}, Case{1, 0, false}}) {
        StartRound();
        const int explosions = game::g_gameAssets.soundPlays.explosion;
        PlayerAt(0, {5, 0, 5});
        PlayerAt(1, {5, 0, 5});
        BombAt(c.firstSlot, {60, 0, 60}, 3, 0, kAboutToExplode);
        game::Bomb& reached = BombAt(c.secondSlot, {80, 0, 60}, 1, 1, 0.0f);
        round.Frame();
        // The arm goes on past the bomb it sets off.
        EXPECT_GE(game::g_gameWorld.FindBlastAt({90, 0, 60}), 0) << c.firstSlot;
        EXPECT_EQ(!reached.active, c.sameFrame) << c.firstSlot;
        // Cell (80, 70) lies off the first bomb's cross, so only the second explosion can light
        // it.
        EXPECT_EQ(game::g_gameWorld.FindBlastAt({80, 0, 70}) >= 0, c.sameFrame) << c.firstSlot;
        if (!c.sameFrame) {
            // The blast sets off a bomb by putting its age far past the 3000 ms fuse; the bomb's
            // own next update then explodes it.
            EXPECT_EQ(reached.elapsedMs, 10000.0f);
        }
        round.Frame();
        EXPECT_FALSE(reached.active) << c.firstSlot;
        EXPECT_GE(game::g_gameWorld.FindBlastAt({80, 0, 70}), 0) << c.firstSlot;
        EXPECT_EQ(game::g_gameAssets.soundPlays.explosion - explosions, 2) << c.firstSlot;
        EXPECT_EQ(game::g_gameWorld.players[1].bombsPlaced, 0) << c.firstSlot;
    }
}

TEST_F(BombsTest, HitCrateFadesBlocksTheWayAndIsRemovedBelowZero)
{
    StartRound(LevelText({{7, 6, '1'}}));  // a crate at (70, 0, 60)
    BombAt(0, {60, 0, 60}, 1, 1, kAboutToExplode);
    // The arm stops at the crate on (70, 60), so the player one cell behind it is out of the fire.
    PlayerAt(0, {80, 0, 60});
    round.Frame();
    const game::Block& crate = game::g_gameWorld.blocks[0];
    EXPECT_FLOAT_EQ(crate.fade, 0.89f);
    // After the first frame's 0.89 the fade falls by 0.05 a frame. After 17 more frames it is 0.04
    // and the crate still stands; the 18th takes it to -0.01 and removes it.
    for (int frame = 1; frame < 18; ++frame) {
        round.Frame({DIK_RIGHT});  // toward the crate: blocked while it stands
        ASSERT_TRUE(crate.active) << frame;
        EXPECT_NEAR(crate.fade, 0.89f - 0.05f * float(frame), 1e-4) << frame;
        EXPECT_EQ(First().position.x, 80.0f) << frame;
    }
    round.Frame({DIK_RIGHT});
    EXPECT_FALSE(crate.active);  // 0.89 - 18 x 0.05 is below 0
    // Walking in is harmless by now: 18 frames of 33.3 ms are 600 ms, and the next test shows a
    // cell out after 560 ms.
    round.Frames(5, {DIK_RIGHT});
    EXPECT_LT(First().position.x, 78.0f);
    EXPECT_FALSE(First().dead);
}

TEST_F(BombsTest, ABlastCellBurnsFourteenFramesOfFortyMilliseconds)
{
    struct Case {
        int enteringFrame;  // frames after the one the cell was lit in
        bool caught;
    };
    for (const Case& c : {Case{13, true}, Case{14, false}}) {
        StartRound(LevelText(), 40.0);
        BombAt(0, {60, 0, 60}, 0, 1, kAboutToExplode);
        round.Frame({}, 40.0);
        // The player steps in just before the last frame of the count. In the 13th frame after
        // lighting the cell still catches him. Before the 14th it is still burning, but it goes
        // out in that frame ahead of the check on players, so he lives.
        round.Frames(c.enteringFrame - 1, {}, 40.0);
        EXPECT_GE(game::g_gameWorld.FindBlastAt({60, 0, 60}), 0) << c.enteringFrame;
        PlayerAt(0, {60, 0, 62});
        round.Frame({}, 40.0);
        EXPECT_EQ(First().dead, c.caught) << c.enteringFrame;
        EXPECT_EQ(game::g_gameWorld.FindBlastAt({60, 0, 60}) >= 0, c.caught) << c.enteringFrame;
    }
}

TEST_F(BombsTest, RingsReuseTheirSlotsInTurn)
{
    StartRound();
    // Both rings start at their last slot, so that the first bomb and the first blast cell each
    // force a wrap to 0.
    game::g_gameWorld.nextBomb = game::kBombCapacity - 1;
    game::g_gameWorld.nextBlast = game::kBlastCapacity - 1;
    PlayerAt(0, {60, 0, 60});
    round.Frame({DIK_RCONTROL});
    EXPECT_TRUE(game::g_gameWorld.bombs[game::kBombCapacity - 1].active);
    EXPECT_EQ(game::g_gameWorld.nextBomb, 0);
    game::g_gameWorld.bombs[game::kBombCapacity - 1].elapsedMs = kAboutToExplode;
    PlayerAt(0, {0, 0, 0});
    round.Frame();
    EXPECT_EQ(game::g_gameWorld.blasts[game::kBlastCapacity - 1].position.x, 60.0f);  // the centre cell
    EXPECT_EQ(game::g_gameWorld.blasts[0].position.x, 70.0f);                         // then the +x arm
    // Range 1 lights five cells: the centre took the last slot and the four arms took slots 0 to
    // 3.
    EXPECT_EQ(game::g_gameWorld.nextBlast, 4);
}

}  // namespace
