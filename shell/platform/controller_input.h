#pragma once
// Private to the platform folder: the keyboard device's side of the game
// controllers (controllers.h).
#include "shell/platform/win.h"

namespace platform {

// Opens SDL's game controller subsystem and starts following devices as
// they come and go; StopControllers closes them all, silently.
void StartControllers();
void StopControllers();

// Sets bit 7 of every key the assigned controllers hold now, in a keyboard
// state of 256 DIK_ bytes; keys already down stay down.
void PressControllerKeys(BYTE* keys);

}  // namespace platform
