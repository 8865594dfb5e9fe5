#pragma once
// The music's instruments: drums and synthesizer voices for the sequencer.
// Each voice adds a note into a mono bus; velocity scales loudness and, for
// the bass and the arpeggio, brightness.
#include "tools/datagen/sounds/Sequencer.h"

#include <span>

namespace synth::instruments {

Voice Kick();       // a round, punchy kick: falling sine and a soft click
Voice Snare();      // tuned body and bright noise
Voice Clap();       // three quick noise bursts and a short tail
Voice ClosedHat();  // metallic and short
Voice OpenHat();    // metallic, ringing
Voice Crash();      // a long wash for the start of a section
Voice SubDrop();    // a deep falling boom under a crash

Voice Bass();       // two detuned saws and a sub, plucked through a resonant low-pass
Voice Lead();       // detuned saws with delayed vibrato: the melody
Voice Bell();       // a soft sine-and-triangle bell: the melody where it is quiet
// Five detuned saws per note, slow attack, long release. Two pads with
// different `seed`s sound apart: one for each side.
Voice Pad(unsigned seed);
Voice Pluck();      // short, resonant pulse: the arpeggio

// A noise sweep rising in pitch and loudness over the whole of `out`, added into it.
void AddRiser(std::span<float> out);

}  // namespace synth::instruments
