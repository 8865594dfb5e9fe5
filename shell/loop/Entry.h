#pragma once
#include "shell/platform/win.h"

// The program: start-up, the message loop, shutdown. Returns the exit code.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
