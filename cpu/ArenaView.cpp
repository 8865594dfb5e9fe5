/*
 * Reduces the live world to a grid snapshot: positions become cell indices, and what stands, burns
 * or ticks there goes into per-cell arrays. LookAt reads the blocks before the bonuses, because
 * whether a bonus shows depends on the terrain and crate times already filled in. Bombs go through
 * AddBomb, which keeps the per-cell index and the bomb table in step.
 */
#include "cpu/ArenaView.h"

#include <algorithm>
#include <cmath>

using namespace math;

namespace cpu {

namespace {
constexpr float kFadingBelow = 0.95f;  // a crate below this fade has been hit and is going

int GridIndex(float coordinate)
{
    // Adding half a cell rounds to the nearest centre: 1.4 cells gives index 1, and exactly 1.5
    // gives 2.
    const int index = static_cast<int>(std::floor(coordinate / game::kCellSize + 0.5f));
    return std::clamp(index, 0, kGrid - 1);
}
}  // namespace

int CellOf(Vector3 point) { return CellAt(GridIndex(point.x), GridIndex(point.z)); }

// The speed must be above zero, since it ends up in the divisor.
float MsPerCell(float speed) { return game::kCellSize / (speed * 30.0f / 1000.0f); }

bool ArenaView::AddBomb(int cell, float fuseLeftMs, int range, int owner)
{
    // A refusal changes nothing, so of two bombs in one cell the first added stays.
    if (bomb[size_t(cell)] >= 0 || bombCount >= kMaxBombs) return false;
    bombs[size_t(bombCount)] = {cell, fuseLeftMs, range, owner};
    bomb[size_t(cell)] = static_cast<int8_t>(bombCount++);
    return true;
}

ArenaView LookAt(const game::GameWorld& world, int self, float noticeMs)
{
    ArenaView view;
    view.crateGoneMs.fill(kNever);
    view.bomb.fill(-1);
    view.bonus.fill(-1);
    for (const game::Block& block : world.blocks) {
        if (!block.active) continue;
        const size_t cell = size_t(CellOf(block.position));
        if (block.kind == game::kSolidBlock) {
            view.terrain[cell] = kWall;
            continue;
        }
        // A wall wins in either order, as one met later overwrites the crate.
        if (view.terrain[cell] == kWall) continue;
        view.terrain[cell] = kCrate;
        // The fade falls by 0.05 per 1/30 s and the crate goes once it is below 0.
        if (block.fade < kFadingBelow)
            view.crateGoneMs[cell] = std::min(view.crateGoneMs[cell], block.fade / 0.05f * (1000.0f / 30.0f));
    }
    for (const game::Bonus& bonus : world.bonuses) {
        if (!bonus.active) continue;
        const size_t cell = size_t(CellOf(bonus.position));
        // A bonus under a crate that is already fading counts as visible.
        const bool hidden = view.terrain[cell] != kOpen && view.crateGoneMs[cell] == kNever;
        if (!hidden) view.bonus[cell] = static_cast<int8_t>(bonus.kind);
    }
    for (const game::Blast& blast : world.blasts)
        if (blast.active) {
            const size_t cell = size_t(CellOf(blast.position));
            // Where blasts overlap the longest burn counts: ages of 100 and 400 ms leave 480.
            view.burningMs[cell] = std::max(view.burningMs[cell], kBurnMs - blast.elapsedMs);
        }
    for (const game::Bomb& bomb : world.bombs) {
        if (!bomb.active) continue;
        if (bomb.owner != self && bomb.elapsedMs < noticeMs) continue;
        // An overdue fuse is held at 0.
        view.AddBomb(CellOf(bomb.position), std::max(0.0f, kFuseMs - bomb.elapsedMs), bomb.range, bomb.owner);
    }
    for (int i = 0; i < game::kPlayerCount; ++i) {
        const game::Player& player = world.players[size_t(i)];
        PlayerSighting& seen = view.players[size_t(i)];
        seen.position = player.position;
        seen.cell = CellOf(player.position);
        seen.msPerCell = MsPerCell(player.speed > 0.0f ? player.speed : 0.82f);
        seen.range = player.range;
        seen.bombsLeft = std::max(0, player.maxBombs - player.bombsPlaced);
        seen.dead = player.dead;
    }
    return view;
}

}  // namespace cpu
