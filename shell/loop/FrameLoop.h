#pragma once
// The message loop and the frame: one frame runs whenever no window message
// waits, back to back, with no pause of the program's own.
#include "shell/platform/win.h"

#include <cstdint>
#include <functional>
#include <string>

namespace loop {

// Milliseconds of frame time accumulated since the music was last started.
extern double g_musicTimer;

// Handles every waiting message and otherwise runs a frame, until the quit
// message arrives.
void RunMessageLoop();
// One frame: clear, input, music timer, then the menu or the game, present,
// and measure the frame's duration for the next one.
void RunFrame();
// Quits when the window is destroyed; everything else goes to the default handling.
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Adds one frame's milliseconds to the timer, or, once it has passed 105000
// ms, sets it back to 0 without adding and returns true: the music is due to
// start again from its beginning.
bool AdvanceMusicTimer(double& timer, float frameMs);

// Runs inside RunFrame just before the frame's duration is measured (none by
// default). The test driver moves its scripted clock here.
void SetFrameEndHook(std::function<void()> hook);

// Runs after the keyboard is read and again right before the rules run (none
// by default): an online match writes the game keys and the step's rate there.
void SetGameKeysHook(std::function<void()> hook);
// A line drawn over every game frame that is shown while it is set (none by
// default): an online match waiting for the other machine says so.
void SetGameNote(std::string note);
// The rules' part of a game frame, shown and heard nowhere: the game frame
// runs as in RunFrame with the game keys hook's keys, its draws discarded and
// its sounds muted. Does nothing while the menu is up. An online match steps
// forward and rolls back through it.
void RunUnseenGameFrame();

// The main menu's three options, kept while a match of other options (a
// replay watched, an online match) plays.
struct MenuOptions {
    int32_t bonuses = 0;
    int32_t walls = 0;
    int32_t wins = 0;
};
MenuOptions KeepMenuOptions();
// Back to the menu after such a match: the options put back, no scoreboard,
// winner screen or exit prompt left up, and the keys down now read, so that
// the key that ended the match is not a press on the menu.
void ReturnToMenu(const MenuOptions& options);

}  // namespace loop
