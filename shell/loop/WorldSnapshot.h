#pragma once
// A copy of everything a match's course depends on, to put back later bit for
// bit: the world, the score and the round-end, winner and exit screens'
// state, the shared random generator, where the round seeds stand, and the
// two effects (which the rules feed and which draw from the generator). The
// instant replay rewinds through it; an online match rolls back through it.
#include "game/GameWorld.h"
#include "game/ReplayFormat.h"
#include "game/RoundSeed.h"

#include <array>
#include <cstdint>

namespace effects {
class Emitter;
}

namespace loop {

struct WorldSnapshot {
    game::GameWorld world;
    std::array<int32_t, 2> roundWins{};
    uint8_t roundOver = 0;
    float roundEndTimer = 0.0f;
    uint8_t matchOver = 0;
    uint8_t exitPrompt = 0;
    uint8_t inMenu = 0;
    unsigned int random = 0;
    game::RoundSeedCursor seeds;
    std::array<game::EffectRing, 2> effects;
    uint64_t round = 0;      // RoundSeedsTaken() when it was taken
    uint32_t nextFrame = 0;  // the recorded frame that follows it
    bool taken = false;

    void Capture(uint64_t roundNumber, uint32_t next);
    // Puts it back; the camera choice stays the live one.
    void Restore() const;
};

// The burst (0) and the flame (1) effect.
effects::Emitter& EffectEmitter(size_t k);

}  // namespace loop
