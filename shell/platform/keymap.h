#pragma once

namespace platform {

// Private to the platform folder: SDL's scan codes (USB usage numbers, the key's
// physical position) to DirectInput's DIK_ codes (the PC keyboard's set 1).

// The DIK_ code of the key at that position; 0 for a scan code that is no PC key.
int DikCodeOfScancode(int scancode);

}  // namespace platform
