#pragma once
// A round kept busy for benchmarks: both players with eleven bombs each at
// staggered fuses and a blast range of 2, so that bombs go off and set each
// other off every few frames and flames burn on every lit cell; 2500 sparks
// alive and bouncing; both players walking along the arena's side columns
// (holding kWalkKeys), out of every blast's reach, so the round never ends.
// Call Refill between frames to keep it so. The game's programs of the
// benchmarks (game_frames, frame_shots, game_bench) all run this round, in
// the GameFolder below.
#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "shell/platform/dinput.h"
#include "testsupport/TestSupport.h"

#include <filesystem>

namespace bench {

// The game's data (FUSEWICK_GAME_DIR) linked into a fresh folder, the working
// folder while this lives: the program reads its data there and writes its log.txt there.
struct GameFolder {
    GameFolder()
    {
        const std::filesystem::path game = FUSEWICK_GAME_DIR;
        for (const char* folder : {"models", "textures", "sounds"})
            std::filesystem::create_directory_symlink(game / folder, dir.Path() / folder);
    }
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
};

class BusyRound {
public:
    static constexpr int kBombsPerPlayer = 11;
    static constexpr int kSparks = 2500;
    static constexpr float kFuseMs = 3000.0f;
    static constexpr int kFewestCrates = 20;  // a new round starts once this few are left
    static constexpr int kRange = 2;          // cells
    // Bombs lie in the columns from kRange + 1 to 11 - kRange, so no blast
    // reaches the side columns (0 and 12) the players walk along.
    static constexpr int kFirstColumn = kRange + 1;
    static constexpr int kColumns = game::kArenaCells - 2 * kFirstColumn;
    // The first player walks down the column at x = 0, the second up the one at x = 120.
    static constexpr int kWalkKeys[2] = {DIK_DOWN, DIK_W};

    // Starts a fresh round in the game world (the game assets must be loaded).
    void Start()
    {
        game::g_gameAssets.burstEmitter.lifetime = 1e30f;  // the sparks stay alive for the whole run
        for (int burst = 0; burst < kSparks / kSparksPerBurst; ++burst)
            game::g_gameAssets.EmitBurst({10.0f * float(burst % game::kArenaCells), 0, 10.0f * float(burst / game::kArenaCells % game::kArenaCells)});
        Reset();
    }

    // Every bomb that went off is dropped again, a new round starts once most
    // crates have burnt, and both players stay alive and walking.
    void Refill()
    {
        int crates = 0;
        for (const game::Block& block : game::g_gameWorld.blocks) crates += block.active && block.kind == game::kBreakableBlock ? 1 : 0;
        if (crates < kFewestCrates) Reset();
        for (int i = 0; i < game::kPlayerCount; ++i)
            while (game::g_gameWorld.players[size_t(i)].bombsPlaced < kBombsPerPlayer && DropOnFreeCell(i, NextFuseStart())) {}
    }

private:
    static constexpr int kSparksPerBurst = 50;

    void Reset()
    {
        game::g_gameWorld.SetupLevel();
        for (game::Player& player : game::g_gameWorld.players) {
            player.maxBombs = kBombsPerPlayer;
            player.range = kRange;
        }
        for (int k = 0; k < 2 * kBombsPerPlayer; ++k) DropOnFreeCell(k % 2, NextFuseStart());
    }

    // Milliseconds a new bomb's fuse has already burnt: each next bomb a
    // further step through the fuse, so that chains never gather every bomb
    // into one burst and explosions keep coming.
    float NextFuseStart()
    {
        constexpr int kSteps = 2 * kBombsPerPlayer;
        m_fuseStep = (m_fuseStep + 1) % kSteps;
        return kFuseMs * float(m_fuseStep) / float(kSteps);
    }

    // The next free cell after the last one used, for player i's next bomb;
    // false when every cell of the bombs' columns is taken.
    bool DropOnFreeCell(int i, float elapsedMs)
    {
        constexpr int kCells = kColumns * game::kArenaCells;
        constexpr int kStep = 11;  // shares no factor with kCells (7 x 13): every cell comes in turn
        for (int tries = 0; tries < kCells; ++tries) {
            m_cursor = (m_cursor + kStep) % kCells;
            const math::Vector3 cell{10.0f * float(kFirstColumn + m_cursor % kColumns), 0,
                               10.0f * float(m_cursor / kColumns)};
            if (game::g_gameWorld.FindBlockAt(cell) >= 0 || game::g_gameWorld.FindBombAt(cell) >= 0) continue;
            game::Player& player = game::g_gameWorld.players[size_t(i)];
            game::g_gameWorld.bombs[size_t(game::g_gameWorld.nextBomb)] = {cell, elapsedMs, true, player.range, i};
            ++player.bombsPlaced;
            game::g_gameWorld.nextBomb = (game::g_gameWorld.nextBomb + 1) % game::kBombCapacity;
            return true;
        }
        return false;
    }

    int m_cursor = 0;
    int m_fuseStep = 0;
};

}  // namespace bench
