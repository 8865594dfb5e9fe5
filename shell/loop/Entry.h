#pragma once
// The program: start-up, the message loop, shutdown.
#include "shell/platform/win.h"

// The exit code when no window or no graphics device could be made (the
// message on stderr and the lines in the log say which).
constexpr int kExitNoDevice = 3;

// Takes the instance handle; the other arguments are ignored. Returns 0, or
// kExitNoDevice right after start-up when there is no device to draw with.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);

// The window, the log, the device and its default states, input, and every
// object the frames need, in their order. Failures are logged; start-up goes on.
void StartUp(HINSTANCE instance);
// Releases what StartUp created, in reverse; the global objects go after WinMain returns.
void ShutDown();
