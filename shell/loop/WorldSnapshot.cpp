#include "shell/loop/WorldSnapshot.h"

#include "game/GameAssets.h"
#include "math/MathUtil.h"
#include "screens/Screens.h"

Emitter& EffectEmitter(size_t k) { return k == 0 ? g_gameAssets.burstEmitter : g_gameAssets.flameEmitter; }

void WorldSnapshot::Capture(uint64_t roundNumber, uint32_t next)
{
    world = g_gameWorld;
    roundWins = g_match.roundWins;
    roundOver = g_match.roundOver;
    roundEndTimer = g_screens.roundEndTimer;
    matchOver = g_match.matchOver;
    exitPrompt = g_screens.exitPrompt;
    inMenu = g_screens.inMenu;
    random = RandomState();
    seeds = SaveRoundSeedCursor();
    for (size_t k = 0; k < effects.size(); ++k) {
        const Emitter& emitter = EffectEmitter(k);
        // assign() reuses the vector's storage: a snapshot taken again allocates nothing.
        effects[k].particles.assign(emitter.Particles().begin(), emitter.Particles().end());
        effects[k].nextSlot = emitter.NextSlot();
    }
    round = roundNumber;
    nextFrame = next;
    taken = true;
}

void WorldSnapshot::Restore() const
{
    const int32_t camera = g_gameWorld.cameraPreset;
    g_gameWorld = world;
    g_gameWorld.cameraPreset = camera;
    g_match.roundWins = roundWins;
    g_match.roundOver = roundOver;
    g_screens.roundEndTimer = roundEndTimer;
    g_match.matchOver = matchOver;
    g_screens.exitPrompt = exitPrompt;
    g_screens.inMenu = inMenu;
    RandomSeed(random);
    RestoreRoundSeedCursor(seeds);
    for (size_t k = 0; k < effects.size(); ++k) EffectEmitter(k).RestoreParticles(effects[k].particles, effects[k].nextSlot);
}
