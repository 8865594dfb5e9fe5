// The forecast of burning cells: fuses, arms stopped by walls and crates,
// crates that are gone by the time an arm arrives, and chain reactions.
#include "cpu/Forecast.h"
#include "cpu/tests/CpuArena.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace cputest;
using cpu::kNever;

game::Bomb& BombIn(int row, int column)
{
    return game::g_gameWorld.bombs[size_t(game::g_gameWorld.FindBombAt(Cell(row, column)))];
}

float FirstBurn(const cpu::Forecast& forecast, int row, int column)
{
    return forecast.FirstBurn(cpu::CellAt(row, column));
}

TEST(Forecast, ArmsStopAtWallsAndAtTheFirstStandingCrate)
{
    LayOut({"o.x.", "#", "."});
    game::Bomb& bomb = BombIn(0, 0);
    bomb.range = 3;
    bomb.elapsedMs = 1000.0f;  // 2000 ms to go
    const cpu::Forecast forecast = cpu::Predict(cpu::LookAt(game::g_gameWorld, 0, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(FirstBurn(forecast, 0, 0), 2000.0f);
    EXPECT_FLOAT_EQ(FirstBurn(forecast, 0, 1), 2000.0f);
    EXPECT_FLOAT_EQ(FirstBurn(forecast, 0, 2), 2000.0f);  // the crate burns ...
    EXPECT_EQ(FirstBurn(forecast, 0, 3), kNever);         // ... and stops the arm
    EXPECT_EQ(FirstBurn(forecast, 1, 0), kNever);         // the wall stops the other arm
    EXPECT_EQ(FirstBurn(forecast, 2, 0), kNever);
    EXPECT_FLOAT_EQ(forecast.CrateHitMs(cpu::CellAt(0, 2)), 2000.0f);
    // The burn lasts as long as a blast cell does.
    EXPECT_FLOAT_EQ(forecast.SafeFrom(cpu::CellAt(0, 1)), 2000.0f + 580.0f);
}

TEST(Forecast, ACrateGoneBeforeTheBlastArrivesLetsTheArmThrough)
{
    // Row 0: a crate already fading, gone in under 70 ms. Row 2: a crate
    // that an earlier bomb's blast takes away (about 0.6 s after 100 ms)
    // before the later bomb goes off at 1000 ms.
    LayOut({"o.x..", "#####", "o.xo."});
    game::g_gameWorld.blocks[size_t(game::g_gameWorld.FindBlockAt(Cell(0, 2)))].fade = 0.1f;
    for (const auto [row, column] : {std::pair{0, 0}, std::pair{2, 0}}) {
        game::Bomb& bomb = BombIn(row, column);
        bomb.range = 4;
        bomb.elapsedMs = 2000.0f;
    }
    BombIn(2, 3).elapsedMs = 2900.0f;
    const cpu::Forecast forecast = cpu::Predict(cpu::LookAt(game::g_gameWorld, 0, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(FirstBurn(forecast, 0, 3), 1000.0f);
    EXPECT_FLOAT_EQ(FirstBurn(forecast, 0, 4), 1000.0f);
    EXPECT_FLOAT_EQ(forecast.CrateHitMs(cpu::CellAt(2, 2)), 100.0f);
    EXPECT_FLOAT_EQ(forecast.SafeFrom(cpu::CellAt(2, 4)), 1000.0f + 580.0f);
}

TEST(Forecast, ABombReachedByAnArmGoesOffWithIt)
{
    // The bomb at (2, 2) has almost burnt down; its arm reaches the fresh
    // bomb at (1, 2), whose cross covers the corridor cell (0, 2).
    LayOut({"A...", "##o#", "##o#"});
    BombIn(2, 2).elapsedMs = 2700.0f;
    const cpu::Forecast forecast = cpu::Predict(cpu::LookAt(game::g_gameWorld, 0, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(FirstBurn(forecast, 0, 2), 300.0f);
    EXPECT_EQ(FirstBurn(forecast, 0, 1), kNever);
}

TEST(Forecast, MarginWidensEveryBurnAndCellsBurningNowAreIncluded)
{
    LayOut({"A.*"});
    game::g_gameWorld.blasts[0].elapsedMs = 180.0f;  // 400 ms left
    const cpu::Forecast forecast = cpu::Predict(cpu::LookAt(game::g_gameWorld, 0, 0.0f), 50.0f);
    EXPECT_FLOAT_EQ(FirstBurn(forecast, 0, 2), 0.0f);
    EXPECT_FLOAT_EQ(forecast.SafeFrom(cpu::CellAt(0, 2)), 450.0f);
}

TEST(ArenaView, ABonusInsideAStandingCrateIsNotSeenUntilTheCrateIsHit)
{
    LayOut({"A.h.b"});
    cpu::ArenaView view = cpu::LookAt(game::g_gameWorld, 0, 0.0f);
    EXPECT_EQ(view.bonus[size_t(cpu::CellAt(0, 2))], -1);
    EXPECT_EQ(view.bonus[size_t(cpu::CellAt(0, 4))], game::kBonusFlame);
    game::g_gameWorld.blocks[size_t(game::g_gameWorld.FindBlockAt(Cell(0, 2)))].fade = 0.89f;
    view = cpu::LookAt(game::g_gameWorld, 0, 0.0f);
    EXPECT_EQ(view.bonus[size_t(cpu::CellAt(0, 2))], game::kBonusFlame);
}

TEST(ArenaView, TheOtherPlayersNewBombsAreSeenOnlyAfterTheNoticeTime)
{
    LayOut({"A.o"});
    EXPECT_EQ(cpu::LookAt(game::g_gameWorld, 0, 200.0f).bombCount, 0);
    EXPECT_EQ(cpu::LookAt(game::g_gameWorld, 1, 200.0f).bombCount, 1);  // its own bomb, always
    BombIn(0, 2).elapsedMs = 250.0f;
    EXPECT_EQ(cpu::LookAt(game::g_gameWorld, 0, 200.0f).bombCount, 1);
}

}  // namespace
