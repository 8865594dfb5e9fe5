#pragma once

namespace loop {

// Watching a recorded match in the window: the match as it was played, at
// its own pace. Keys 1-7 choose the camera, SPACE pauses, RIGHT and LEFT play
// faster and slower (0.25x to 4x), ESC stops.

// Plays frames of the session's playback, paced by the recorded frame
// durations, until ESC or the window closes. Returns false when the window closed.
bool RunPlaybackLoop();
// `fusewick --replay FILE`: starts the game, plays the file, shuts down.
// Returns 0, or 2 (with a "replay refused" line) when the file can't be played.
int PlayReplayInWindow(const char* path);
// Watches the match chosen on the replays page, if one was, then goes back
// to the page with the menu's options as they were.
void WatchChosenReplay();
// The speed a step from `speed` gives: one of 0.25, 0.5, 1, 2, 4.
float StepPlaybackSpeed(float speed, int step);

}  // namespace loop
