#pragma once
// The music track: an original piece composed in code.
#include "tools/datagen/sounds/Mixing.h"

namespace synth {

// About 101.5 s at 140 beats per minute in A minor, stereo, 44.1 kHz,
// mastered: even loudness, peaks at -1.5 dBFS so that the MP3 never clips,
// silent at both ends.
Stereo ComposeMusic();

}  // namespace synth
