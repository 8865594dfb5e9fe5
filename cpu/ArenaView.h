#pragma once
// What a person watching the arena knows, on the grid: walls and crates (and
// how long a fading crate still stands), bombs with their fuses and ranges,
// the burning cells, the bonuses lying in the open, and both players. A bonus
// still hidden inside a standing crate is not in the view.
#include "game/GameWorld.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace cpu {

inline constexpr int kGrid = game::kArenaCells;
inline constexpr int kGridCells = kGrid * kGrid;
inline constexpr float kNever = 1e9f;       // milliseconds: not within any forecast
inline constexpr float kFuseMs = 3000.0f;
inline constexpr float kBurnMs = 580.0f;
inline constexpr float kCrateFadeMs = 0.89f / 0.05f * (1000.0f / 30.0f);  // a hit crate stands this long
inline constexpr int kMaxBombs = 64;

enum Terrain : uint8_t { kOpen = 0, kWall = 1, kCrate = 2 };

inline int RowOf(int cell) { return cell / kGrid; }
inline int ColumnOf(int cell) { return cell % kGrid; }
inline int CellAt(int row, int column) { return row * kGrid + column; }
inline bool OnGrid(int row, int column) { return row >= 0 && row < kGrid && column >= 0 && column < kGrid; }
// The cell whose centre is nearest (x is the row, z the column).
int CellOf(math::Vector3 point);
inline math::Vector3 CenterOf(int cell)
{
    return {game::kCellSize * static_cast<float>(RowOf(cell)), 0.0f, game::kCellSize * static_cast<float>(ColumnOf(cell))};
}

// The four neighbours as (row, column) steps: +x, -x, +z, -z.
inline constexpr int kStepRow[4] = {1, -1, 0, 0};
inline constexpr int kStepColumn[4] = {0, 0, 1, -1};

struct BombSighting {
    int cell = 0;
    float fuseLeftMs = 0.0f;  // until it goes off by itself; 0 when a blast has set it off
    int range = 1;
    int owner = 0;
};

struct PlayerSighting {
    math::Vector3 position;
    int cell = 0;
    float msPerCell = 0.0f;  // walking one cell at the player's speed
    int range = 1;
    int bombsLeft = 0;       // bombs it may still drop now
    bool dead = false;
};

struct ArenaView {
    std::array<uint8_t, kGridCells> terrain{};
    std::array<float, kGridCells> crateGoneMs{};  // a fading crate is removed after this; kNever while it stands
    std::array<int8_t, kGridCells> bomb{};        // index into bombs, or -1
    std::array<int8_t, kGridCells> bonus{};       // kind of an open bonus, or -1
    std::array<float, kGridCells> burningMs{};    // how long the cell keeps burning; 0 when it does not burn
    std::array<BombSighting, kMaxBombs> bombs{};
    int bombCount = 0;
    std::array<PlayerSighting, game::kPlayerCount> players{};

    bool Passable(int cell) const { return terrain[size_t(cell)] == kOpen && bomb[size_t(cell)] < 0; }
    // Adds a bomb as if just dropped; false when the cell holds one or the table is full.
    bool AddBomb(int cell, float fuseLeftMs, int range, int owner);
};

// Walking time of one cell at a player's speed (distance per 1/30 s).
float MsPerCell(float speed);

// The arena as player `self` sees it. Bombs of the other player younger than
// `noticeMs` have not caught its eye yet.
ArenaView LookAt(const game::GameWorld& world, int self, float noticeMs);

}  // namespace cpu
