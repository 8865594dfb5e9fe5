#pragma once
// The music restarts every 105000 ms of frame time, in the menu and in the
// game alike; the track itself ends a little before, so it is never cut.
#include "sound/Sound.h"

// Milliseconds of frame time between two starts of the music.
inline constexpr double kMusicRestartMs = 105000.0;

// Once per frame: in the first frame in which `musicTimer` (ms since the music
// last started) is past kMusicRestartMs, plays `music` from its beginning and
// sets the timer to 0, adding nothing for that frame; otherwise adds
// `frameMs`, the last frame's milliseconds.
void AdvanceMusicTimer(double& musicTimer, Sound& music, float frameMs);

// The frame's music timer: ms of frame time since the music last started.
extern double g_musicTimer;
