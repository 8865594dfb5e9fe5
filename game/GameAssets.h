#pragma once
// Everything the game draws or plays besides the scene and the screens: the
// two meshes of each block type, the bomb and the two player figures, the
// bonus sprites, the spark and flame effects and the game's sound effects.
// The rules never touch a model, texture or sound: they call the operations
// here, which place the one shared instance of a model and draw it at once.
#include "effects/Emitter.h"
#include "effects/ParticleSystem.h"
#include "math/Types.h"
#include "model/Model.h"
#include "sound/Sound.h"

#include <array>
#include <cstdint>

namespace game {

// How often each game sound was started since the assets were loaded.
struct SoundPlayCounts {
    int32_t explosion = 0;
    int32_t death = 0;
    int32_t bonus = 0;
    int32_t menu = 0;
};

class GameAssets {
public:
    // Loads every model, sprite, effect and sound, once at start-up, after
    // the scene (the sparks bounce off it). Each load logs its own outcome; a
    // failed one leaves its member empty and loading goes on.
    void LoadGameAssets();
    // Releases the device resources; called before the device goes. The
    // sounds stay until the assets are destroyed.
    void Release();

    // All drawing happens inside the device's scene pass.
    // Kind 0 solid, 1 breakable, other kinds nothing; `fade` (0-1) is the opacity.
    void DrawBlock(int kind, math::Vector3 position, float fade);
    // `pulse` (-1 to 1) swells the bomb to 1 + 0.1 pulse of its size.
    void DrawBomb(math::Vector3 position, float pulse);
    // Queues a camera-facing sprite one cell wide, 5 units above the cell.
    void QueueBonus(int kind, math::Vector3 position);
    // Draws the sprites queued since the last call, blended and alpha tested,
    // in the order queued: one draw for each run of one kind, the same pixels
    // as a draw for each sprite.
    void DrawQueuedBonuses();
    // `animFrame` is the walking animation's keyframe position; values above
    // 35.9 or below 0 show keyframe 0. `heading` in radians.
    void DrawPlayer(int figure, math::Vector3 position, float animFrame, float heading);
    // Gives both emitters their rings and settings (LoadGameAssets does it;
    // a headless replay check needs the same effects without any picture).
    void AttachEmitters();
    // Updates and draws the sparks (blended) and the flames (added).
    void DrawEffects();
    // Whether a spark or a flame is alive (one to move or draw this frame).
    bool EffectsAlive() const;

    // 50 sparks thrown up from 5 units above the point.
    void EmitBurst(math::Vector3 position);
    // One flame 5 units above the point.
    void EmitBlastFlame(math::Vector3 position);

    // Each plays its effect once from the beginning, cutting off its own
    // previous playback; different effects sound together.
    void PlayExplosionSound();
    void PlayDeathSound();
    void PlayBonusSound();
    void PlayMenuSound();

    model::Model solidBlockA;
    model::Model solidBlockB;
    model::Model breakableBlockA;
    model::Model breakableBlockB;
    model::Model bombModel;
    std::array<model::Model, 2> playerFigures;
    effects::ParticleSystem bonusSprites;     // texture frame = bonus kind
    sound::Sound explosionSound;
    sound::Sound deathSound;
    sound::Sound bonusSound;
    sound::Sound menuSound;                 // played by the menu, not by the game
    effects::ParticleSystem burstParticles;
    effects::ParticleSystem flameParticles;   // eight frames of a flame's life
    effects::Emitter burstEmitter;            // sparks that bounce off the scene
    effects::Emitter flameEmitter;            // flames that stay where they appear
    SoundPlayCounts soundPlays;
    // While set, nothing is drawn and the sounds are neither played nor
    // counted (the effects still move): frames the rules run unseen, a
    // catch-up or a run again after a rollback, show and sound nowhere.
    bool unseen = false;
    // While set, the sounds are neither played nor counted, and everything is
    // drawn: a frame shown again as it was, which was heard the first time.
    bool unheard = false;
};

extern GameAssets g_gameAssets;

}  // namespace game
