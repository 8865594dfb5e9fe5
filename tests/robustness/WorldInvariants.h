/*
 * Tests a const world against range and finiteness limits and returns at the first failure, as
 * text carrying the offending values. Counts and slot positions come first, then players, active
 * bombs and blasts, and last the bonuses, whose loop is bounded by a count tested at the start.
 * Nothing is kept between calls, so a caller can run it after any frame.
 */
#pragma once
// What must hold of the game world after every set-up and every frame,
// whatever the level file, the keys or the frame durations were. Shared by
// the level fuzz target and the soak.
#include "game/GameWorld.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace robust {

inline bool IsFinite(math::Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The first rule the world breaks, in words; empty when it keeps them all.
inline std::string BrokenWorldRule(const game::GameWorld& world)
{
    char text[160];
    // Formats into the shared buffer, cutting longer text to 159 characters, and returns a copy
    // that outlives it. Float arguments are promoted to double, which %g expects.
    const auto broken = [&](const char* format, auto... values) {
        std::snprintf(text, sizeof text, format, values...);
        return std::string(text);
    };
    if (world.blockCount < 0 || world.blockCount > game::kBlockCapacity) return broken("blockCount %d", world.blockCount);
    if (world.bonusCount < 0 || world.bonusCount > game::kBonusCapacity) return broken("bonusCount %d", world.bonusCount);
    // A count may equal its capacity, but a next position must stay below it.
    if (world.nextBomb < 0 || world.nextBomb >= game::kBombCapacity) return broken("nextBomb %d", world.nextBomb);
    if (world.nextBlast < 0 || world.nextBlast >= game::kBlastCapacity) return broken("nextBlast %d", world.nextBlast);
    for (int i = 0; i < game::kPlayerCount; ++i) {
        const game::Player& player = world.players[static_cast<size_t>(i)];
        const math::Vector3 p = player.position;
        // Must come before the arena test: NaN makes ordered comparisons false, so a range check
        // alone could miss it.
        if (!IsFinite(p)) return broken("player %d at (%g, %g, %g)", i, p.x, p.y, p.z);
        if (game::GameWorld::IsOutsideArena(p)) return broken("player %d outside the arena at (%g, %g)", i, p.x, p.z);
        // Both ends are allowed: with maxBombs 2, placing 0 to 2 passes and 3 is reported.
        if (player.bombsPlaced < 0 || player.bombsPlaced > player.maxBombs)
            return broken("player %d has %d of %d bombs out", i, player.bombsPlaced, player.maxBombs);
        if (!std::isfinite(player.speed) || !std::isfinite(player.animFrame) || !std::isfinite(player.heading))
            return broken("player %d speed %g animFrame %g heading %g", i, player.speed, player.animFrame,
                          player.heading);
    }
    // Inactive slots are skipped, so their leftover values don't matter.
    for (const game::Bomb& bomb : world.bombs)
        if (bomb.active && (!IsFinite(bomb.position) || !std::isfinite(bomb.elapsedMs)))
            return broken("a bomb at (%g, %g) after %g ms", bomb.position.x, bomb.position.z, bomb.elapsedMs);
    for (const game::Blast& blast : world.blasts)
        if (blast.active && (!IsFinite(blast.position) || !std::isfinite(blast.elapsedMs)))
            return broken("a blast at (%g, %g) after %g ms", blast.position.x, blast.position.z, blast.elapsedMs);
    for (int b = 0; b < world.bonusCount; ++b) {
        const game::Bonus& bonus = world.bonuses[static_cast<size_t>(b)];
        if (bonus.kind < 0 || bonus.kind > game::kBonusSpeed) return broken("bonus %d of kind %d", b, bonus.kind);
    }
    return {};
}

}  // namespace robust
