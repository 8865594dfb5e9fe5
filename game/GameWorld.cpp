/*
 * Runs the frame's steps in a fixed order and looks after the tables they work on. Adding fills
 * the next slot, clearing switches entries off, and the searches turn a point into a table index.
 */
#include "game/GameWorld.h"

#include "game/CellSquare.h"

#include <cassert>

using namespace math;

namespace game {

GameWorld g_gameWorld;
shell::KeyTable g_playerKeys = shell::DefaultKeyTable();
MatchState g_match;

// A cell lit by UpdateBombs is already aged by UpdateBlasts in the same frame. The outcome comes
// last, so it judges both players where they stand after moving.
void GameWorld::UpdateWorld()
{
    UpdateBlocks();
    UpdateBombs();
    UpdateBlasts();
    DrawBonuses();
    for (int i = 0; i < kPlayerCount; ++i) UpdatePlayer(i);
    CheckOutcome();
}

// Old positions and kinds remain in the switched-off entries, and the players are not touched.
void GameWorld::ClearTables()
{
    blockCount = 0;
    nextBomb = 0;
    nextBlast = 0;
    bonusCount = 0;
    for (Block& block : blocks) block.active = false;
    for (Bomb& bomb : bombs) bomb.active = false;
    for (Blast& blast : blasts) blast.active = false;
    for (Bonus& bonus : bonuses) bonus.active = false;
}

// Leaves the counts and ring positions alone; ClearTables resets those during set-up.
void GameWorld::ForgetEarlierMatches()
{
    blocks.fill(Block{});
    bombs.fill(Bomb{});
    blasts.fill(Blast{});
    bonuses.fill(Bonus{});
    players.fill(Player{});
}

void GameWorld::AddBlock(Vector3 position, int kind)
{
    assert(blockCount < kBlockCapacity && "A set-up adds at most one block per cell: is the level read twice?");
    Block& block = blocks[blockCount++];
    block.active = true;
    block.fade = 1.0f;
    block.position = position;
    block.kind = kind;
}

void GameWorld::AddBonus(Vector3 position, int kind)
{
    assert(bonusCount < kBonusCapacity && "The bonus table is full: the placement must stop at its capacity");
    Bonus& bonus = bonuses[bonusCount++];
    bonus.active = true;
    bonus.position = position;
    bonus.kind = kind;
}

// If several entries share a cell, the lowest slot wins, which in a ring need not be the oldest.
int GameWorld::FindBlockAt(Vector3 point) const { return FindFirstAt(blocks, point); }
int GameWorld::FindBombAt(Vector3 point) const { return FindFirstAt(bombs, point); }
int GameWorld::FindBlastAt(Vector3 point) const { return FindFirstAt(blasts, point); }
int GameWorld::FindBonusAt(Vector3 point) const { return FindFirstAt(bonuses, point); }

}  // namespace game
