#pragma once
// The program: start-up, the message loop, shutdown.
#include "shell/platform/win.h"

namespace loop {

// The exit code when no window or no graphics device could be made (the
// message on stderr and the lines in the log say which).
constexpr int kExitNoDevice = 3;

// What the command line asks of this run on top of the settings file (never written into it).
struct LaunchSwitches {
    int fullScreen = -1;   // -1: as the settings say; 0: a window; 1: full screen
    bool noVsync = false;  // no vertical sync
};
extern LaunchSwitches g_launchSwitches;

// Reads the settings file, which StartUp then applies: the real program does
// this first; tests that start the game in their own process don't, and run
// with the defaults the game always had.
void LoadSettings();
// The frames per second the frame loop holds to when Present does not wait
// for the display; 0 for none. None without settings, and none when
// FUSEWICK_UNCAPPED=1 is in the environment (the benchmarks and the tests
// set it: their frames run as fast as they can).
int FrameCap();

// The window, the log, the device and its default states, input, and every
// object the frames need, in their order, with the settings applied when they
// were loaded. Failures are logged; start-up goes on.
void StartUp(HINSTANCE instance);
// Releases what StartUp created, in reverse; the global objects go after WinMain returns.
void ShutDown();

}  // namespace loop

// Takes the instance handle; the other arguments are ignored. Returns 0, or
// loop::kExitNoDevice right after start-up when there is no device to draw
// with. Windows-shaped, it keeps the global name the engine always had.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
