// Bonuses: drawn wherever they lie (inside their wall until it burns away)
// and picked up by the first player whose centre reaches them.
#include "game/GameWorld.h"

#include "game/GameAssets.h"

namespace game {

namespace {
constexpr float kSpeedBonus = 0.08f;  // walking speed gained per speed bonus, per 1/30 s
}  // namespace

void GameWorld::DrawBonuses()
{
    for (const Bonus& bonus : bonuses)
        if (bonus.active) g_gameAssets.QueueBonus(bonus.kind, bonus.position);
    g_gameAssets.DrawQueuedBonuses();
}

// A new range applies to bombs dropped afterwards, a new bomb count at the
// next press of the bomb key.
void GameWorld::PickUpBonus(int i)
{
    Player& player = players[static_cast<size_t>(i)];
    const int found = FindBonusAt(player.position);
    if (found < 0) return;
    Bonus& bonus = bonuses[static_cast<size_t>(found)];
    g_gameAssets.PlayBonusSound();
    if (bonus.kind == kBonusBomb) ++player.maxBombs;
    if (bonus.kind == kBonusFlame) ++player.range;
    if (bonus.kind == kBonusSpeed) {
        player.speed += kSpeedBonus;
        ++player.speedLevel;
    }
    bonus.active = false;
}

}  // namespace game
