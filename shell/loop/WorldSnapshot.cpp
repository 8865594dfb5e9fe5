/*
 * Copies the state of a running match out of the game's globals and writes it back later. Capture
 * and Restore must cover the same fields: one missing from either would keep its later value after
 * a restore, and the match could run differently.
 */
#include "shell/loop/WorldSnapshot.h"

#include "game/GameAssets.h"
#include "math/MathUtil.h"
#include "screens/Screens.h"

using namespace math;

namespace loop {

// Replays store their effects in this same order, so swapping the two would give recorded
// particles to the wrong emitter.
effects::Emitter& EffectEmitter(size_t k) { return k == 0 ? game::g_gameAssets.burstEmitter : game::g_gameAssets.flameEmitter; }

void WorldSnapshot::Capture(uint64_t roundNumber, uint32_t next)
{
    world = game::g_gameWorld;
    roundWins = game::g_match.roundWins;
    roundOver = game::g_match.roundOver;
    roundEndTimer = screens::g_screens.roundEndTimer;
    matchOver = game::g_match.matchOver;
    exitPrompt = screens::g_screens.exitPrompt;
    inMenu = screens::g_screens.inMenu;
    random = RandomState();
    seeds = game::SaveRoundSeedCursor();
    for (size_t k = 0; k < effects.size(); ++k) {
        const effects::Emitter& emitter = EffectEmitter(k);
        // assign() reuses the vector's storage: a snapshot taken again allocates nothing.
        effects[k].particles.assign(emitter.Particles().begin(), emitter.Particles().end());
        effects[k].nextSlot = emitter.NextSlot();
    }
    // The round and frame numbers are for the snapshot's user; Restore does not write them
    // anywhere.
    round = roundNumber;
    nextFrame = next;
    taken = true;
}

void WorldSnapshot::Restore() const
{
    // The camera is the viewer's choice, so the present one survives the copy of the whole world.
    const int32_t camera = game::g_gameWorld.cameraPreset;
    game::g_gameWorld = world;
    game::g_gameWorld.cameraPreset = camera;
    game::g_match.roundWins = roundWins;
    game::g_match.roundOver = roundOver;
    screens::g_screens.roundEndTimer = roundEndTimer;
    game::g_match.matchOver = matchOver;
    screens::g_screens.exitPrompt = exitPrompt;
    screens::g_screens.inMenu = inMenu;
    RandomSeed(random);
    RestoreRoundSeedCursor(seeds);
    for (size_t k = 0; k < effects.size(); ++k) EffectEmitter(k).RestoreParticles(effects[k].particles, effects[k].nextSlot);
}

}  // namespace loop
