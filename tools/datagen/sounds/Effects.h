#pragma once
// The game's four sound effects, mono, 44.1 kHz, each finished: no offset,
// soft edges, peaks at -1 dBFS.
#include "tools/datagen/sounds/Mixing.h"

namespace synth {

Mono MakeExplosion();  // a bomb going off: thump, crack and a rumble with crackling embers, 1.3 s
Mono MakeDeath();      // a player caught by the blast: a tritone stab, then a long wobbling fall, 1 s
Mono MakeBonus();      // a bonus picked up: a quick rising major arpeggio that rings out, 0.42 s
Mono MakeMenuBlip();   // a menu key: a short, soft sine blip, 75 ms

}  // namespace synth
