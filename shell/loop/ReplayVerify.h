#pragma once
// Plays a replay file without a window as fast as the rules run, through the
// frame loop's own frames on a headless device, and prints one line:
//   replay ok: F frames, R rounds, score A-B, state HEX     (returns 0)
//   replay desync at frame N                                (returns 1)
//   replay refused: REASON                                  (returns 2)
// The arena file is read from the working folder, as the game reads it.
#include <cstdio>

namespace loop {

int VerifyReplayFile(const char* path, std::FILE* out = stdout);

}  // namespace loop
