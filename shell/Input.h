#pragma once
// The keyboard and the mouse, read once at the start of every frame. Keys are
// DIK_ scan codes; for each, whether it is held and whether it went down in
// this frame. Both players share the one keyboard.
#include "shell/platform/dinput.h"

#include <array>
#include <cstdint>

namespace shell {

class InputState {
public:
    // Creates the input object and both devices, logging each step; a failed
    // step is logged and the rest go on.
    void InitInput();
    // The whole keyboard into rawKeys (with the keys game controllers hold),
    // then keyDown and keyPressed; a controller taken up, dropped or ignored
    // since the last read is logged. A failed read keeps the previous raw
    // state: keys stay held, none is newly pressed.
    void ReadKeyboard();
    void ReadMouse();
    // Unacquires and releases the keyboard, the mouse, then the input object.
    void ReleaseInput();

    IDirectInput8A* m_pDirectInput = nullptr;
    IDirectInputDevice8A* keyboard = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
    std::array<uint8_t, 256> rawKeys{};     // last state read; bit 7 = down
    std::array<uint8_t, 256> keyDown{};     // 1 while held
    std::array<uint8_t, 256> keyPressed{};  // 1 only in the frame the key went down
    uint8_t mouseLeft = 0;                  // 1 while the first button is held
    uint8_t mouseRight = 0;                 // 1 while the second button is held
    float cursorX = 0.0f;                   // client area, back-buffer pixels
    float cursorY = 0.0f;
    float cursorZ = 0.0f;                   // always 0
    float mouseDX = 0.0f;                   // movement since the last read, device units
    float mouseDY = 0.0f;
    float mouseDZ = 0.0f;                   // wheel
};

extern InputState g_input;

}  // namespace shell
