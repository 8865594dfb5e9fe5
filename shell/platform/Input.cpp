// DirectInput over SDL: the keyboard by physical key position, with the keys
// the game controllers hold on top, the mouse by buttons, relative motion and
// wheel. Headless (no SDL video) nothing is down and no controller is opened.
#include "shell/platform/controller_input.h"
#include "shell/platform/dinput.h"
#include "shell/platform/faults.h"
#include "shell/platform/keymap.h"
#include "shell/platform/test_hooks.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <utility>

// The size is the whole check SetDataFormat makes: 256 bytes, one for each possible DIK code, for
// the keyboard, and one DIMOUSESTATE for the mouse.
const DIDATAFORMAT c_dfDIKeyboard{256};
const DIDATAFORMAT c_dfDIMouse{sizeof(DIMOUSESTATE)};

namespace {
// While set, GetDeviceState copies g_scriptedKeys and leaves SDL's keyboard unread; controller
// keys may still be added on top.
bool g_scriptedKeyboard = false;
std::array<BYTE, 256> g_scriptedKeys{};

constexpr LONG kWheelNotch = 120;  // DirectInput's wheel units per notch
LONG g_wheel = 0;                  // turned since the last mouse read
// Set when RETURN goes down with Alt held and cleared only when RETURN comes up, so letting go of
// Alt first does not turn the rest of the hold into a plain RETURN.
bool g_returnHeldForAltEnter = false;

// The whole PC keyboard. ISO keyboards' extra keys share a DIK_ code with their
// US neighbours where DirectInput does (the key beside RETURN is DIK_BACKSLASH).
constexpr std::pair<SDL_Scancode, BYTE> kKeyTable[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE}, {SDL_SCANCODE_1, DIK_1}, {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3}, {SDL_SCANCODE_4, DIK_4}, {SDL_SCANCODE_5, DIK_5}, {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7}, {SDL_SCANCODE_8, DIK_8}, {SDL_SCANCODE_9, DIK_9}, {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_MINUS, DIK_MINUS}, {SDL_SCANCODE_EQUALS, DIK_EQUALS}, {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB}, {SDL_SCANCODE_Q, DIK_Q}, {SDL_SCANCODE_W, DIK_W}, {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R}, {SDL_SCANCODE_T, DIK_T}, {SDL_SCANCODE_Y, DIK_Y}, {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I}, {SDL_SCANCODE_O, DIK_O}, {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET}, {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
    {SDL_SCANCODE_RETURN, DIK_RETURN}, {SDL_SCANCODE_LCTRL, DIK_LCONTROL}, {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S}, {SDL_SCANCODE_D, DIK_D}, {SDL_SCANCODE_F, DIK_F}, {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H}, {SDL_SCANCODE_J, DIK_J}, {SDL_SCANCODE_K, DIK_K}, {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON}, {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE}, {SDL_SCANCODE_LSHIFT, DIK_LSHIFT}, {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH}, {SDL_SCANCODE_Z, DIK_Z}, {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C}, {SDL_SCANCODE_V, DIK_V}, {SDL_SCANCODE_B, DIK_B}, {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M}, {SDL_SCANCODE_COMMA, DIK_COMMA}, {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH}, {SDL_SCANCODE_RSHIFT, DIK_RSHIFT}, {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU}, {SDL_SCANCODE_SPACE, DIK_SPACE}, {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1}, {SDL_SCANCODE_F2, DIK_F2}, {SDL_SCANCODE_F3, DIK_F3}, {SDL_SCANCODE_F4, DIK_F4},
    {SDL_SCANCODE_F5, DIK_F5}, {SDL_SCANCODE_F6, DIK_F6}, {SDL_SCANCODE_F7, DIK_F7}, {SDL_SCANCODE_F8, DIK_F8},
    {SDL_SCANCODE_F9, DIK_F9}, {SDL_SCANCODE_F10, DIK_F10}, {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL}, {SDL_SCANCODE_KP_7, DIK_NUMPAD7}, {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9}, {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT}, {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5}, {SDL_SCANCODE_KP_6, DIK_NUMPAD6}, {SDL_SCANCODE_KP_PLUS, DIK_ADD},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1}, {SDL_SCANCODE_KP_2, DIK_NUMPAD2}, {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0}, {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102}, {SDL_SCANCODE_F11, DIK_F11}, {SDL_SCANCODE_F12, DIK_F12},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER}, {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE}, {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ}, {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE}, {SDL_SCANCODE_HOME, DIK_HOME}, {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR}, {SDL_SCANCODE_LEFT, DIK_LEFT}, {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END}, {SDL_SCANCODE_DOWN, DIK_DOWN}, {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT}, {SDL_SCANCODE_DELETE, DIK_DELETE}, {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RGUI, DIK_RWIN}, {SDL_SCANCODE_APPLICATION, DIK_APPS},
};

// Counts the wheel and follows Alt+Enter as SDL's events arrive, whoever pumps them.
int WatchEvents(void*, SDL_Event* event)
{
    if (event->type == SDL_MOUSEWHEEL) {
        // SDL reports a flipped wheel with its sign reversed, so it is turned back here: y = -1 on
        // a flipped wheel counts as one notch, 120 units.
        const LONG notches = event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.y : event->wheel.y;
        g_wheel += notches * kWheelNotch;
    } else if ((event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) &&
               event->key.keysym.scancode == SDL_SCANCODE_RETURN) {
        // The release is handled before Alt is looked at, since Alt may already be up by then.
        if (event->type == SDL_KEYUP)
            g_returnHeldForAltEnter = false;
        else if (event->key.keysym.mod & KMOD_ALT)
            g_returnHeldForAltEnter = true;
    }
    // SDL ignores what an event watch returns; the event reaches the queue either way.
    return 1;
}

bool HasWindowSystem() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

int g_watchingDevices = 0;  // acquired devices that need WatchEvents

void StartWatching()
{
    // Only the first device adds the watch. With keyboard and mouse both acquired, a second watch
    // would count each wheel notch twice.
    if (g_watchingDevices++ == 0) SDL_AddEventWatch(WatchEvents, nullptr);
}

void StopWatching()
{
    // Each call must pair with one StartWatching; the watch goes when the last watching device
    // stops.
    if (--g_watchingDevices == 0) SDL_DelEventWatch(WatchEvents, nullptr);
}

void ReadSystemKeyboard(BYTE* keys)
{
    // Cleared before the window check, so a headless caller reads every key as up instead of its
    // old buffer.
    std::memset(keys, 0, 256);
    if (!HasWindowSystem()) return;
    int count = 0;
    const Uint8* held = SDL_GetKeyboardState(&count);
    // Keys are only ever set in this loop, never cleared, so where two scancodes share a code, as
    // for DIK_BACKSLASH, holding either one is enough.
    for (const auto& [scancode, dik] : kKeyTable)
        if (scancode < count && held[scancode]) keys[dik] = 0x80;
    // Must follow the loop, which would set RETURN again. The numeric pad's ENTER has its own code
    // and is not hidden.
    if (g_returnHeldForAltEnter) keys[DIK_RETURN] = 0;
}

void ReadSystemMouse(DIMOUSESTATE* state)
{
    *state = DIMOUSESTATE{};
    if (!HasWindowSystem()) return;
    int dx = 0, dy = 0;
    // SDL gives the motion since the previous call, so each read uses it up: two readers in one
    // frame would split the movement between them.
    const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
    state->lX = dx;
    state->lY = dy;
    // Takes the total and resets it in one go: three notches since the last read give 360, and the
    // next read gives 0.
    state->lZ = std::exchange(g_wheel, 0);
    // In rgbButtons order: left, right, middle, first extra. SDL numbers the middle button before
    // the right one, so its bits cannot be copied across in sequence.
    const Uint32 masks[4] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK, SDL_BUTTON_X1MASK};
    for (int button = 0; button < 4; ++button) state->rgbButtons[button] = (buttons & masks[button]) ? 0x80 : 0;
}
}  // namespace

int platform::DikCodeOfScancode(int scancode)
{
    // A linear search in table order; a scancode the table lacks gives 0.
    for (const auto& [sdl, dik] : kKeyTable)
        if (sdl == scancode) return dik;
    return 0;
}

void platform::SetScriptedKeyboard(bool enabled)
{
    // Switching in either direction also lets go of every scripted key, so none stays held from an
    // earlier script.
    g_scriptedKeyboard = enabled;
    g_scriptedKeys.fill(0);
}

void platform::SetScriptedKey(int dikCode, bool down)
{
    // Codes outside 0 to 255 are ignored, which keeps the write inside the array. 0x80 is the same
    // pressed bit that ReadSystemKeyboard sets.
    if (dikCode >= 0 && dikCode < 256) g_scriptedKeys[dikCode] = down ? 0x80 : 0;
}

void platform::ClearScriptedKeys() { g_scriptedKeys.fill(0); }

HRESULT DirectInput8Create(HINSTANCE, DWORD version, IID interfaceId, void** object, void*)
{
    // Everything is checked before the object is made, so on failure the caller's pointer is left
    // as it was.
    if (!object || version != DIRECTINPUT_VERSION || interfaceId != IID_IDirectInput8A) return DIERR_GENERIC;
    if (platform::PlatformFaultSet(platform::kFailDirectInput)) return DIERR_GENERIC;
    *object = new IDirectInput8A();
    return DI_OK;
}

HRESULT IDirectInput8A::CreateDevice(GUID device, IDirectInputDevice8A** created, void*)
{
    if (!created || platform::PlatformFaultSet(platform::kFailInputDevice)) return DIERR_GENERIC;
    auto* input = new IDirectInputDevice8A();
    // The kind steers every later choice: GUID_SysKeyboard is handled as the keyboard and anything
    // else as the mouse.
    input->m_kind = device;
    *created = input;
    return DI_OK;
}

ULONG IDirectInput8A::Release()
{
    // No references are counted: the first Release destroys the object, and the pointer must not
    // be used again.
    delete this;
    return 0;
}

HRESULT IDirectInputDevice8A::SetDataFormat(const DIDATAFORMAT* format)
{
    if (!format || platform::PlatformFaultSet(platform::kFailDataFormat)) return DIERR_GENERIC;
    const DWORD expected = m_kind == GUID_SysKeyboard ? c_dfDIKeyboard.size : c_dfDIMouse.size;
    if (format->size != expected) return DIERR_GENERIC;
    // A nonzero size is what lets Acquire succeed, so the format must be set first; GetDeviceState
    // then insists on this same size.
    m_formatSize = format->size;
    return DI_OK;
}

HRESULT IDirectInputDevice8A::SetCooperativeLevel(HWND, DWORD flags)
{
    if (platform::PlatformFaultSet(platform::kFailCooperativeLevel)) return DIERR_GENERIC;
    // Exactly one of the two flags must be given: both together or neither fails.
    const bool oneMode = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
    return oneMode ? DI_OK : DIERR_GENERIC;
}

HRESULT IDirectInputDevice8A::Acquire()
{
    if (m_formatSize == 0) return DIERR_GENERIC;
    // Acquiring again while acquired changes nothing, so one device never counts twice in
    // g_watchingDevices.
    if (!m_acquired && HasWindowSystem()) {
        StartWatching();
        m_watching = true;
        if (m_kind == GUID_SysKeyboard) platform::StartControllers();
    }
    m_acquired = true;
    return DI_OK;
}

HRESULT IDirectInputDevice8A::Unacquire()
{
    // Tests what Acquire really started, not whether video is up now, so the counts still balance
    // if SDL's video has ended since.
    if (m_watching) {
        StopWatching();
        if (m_kind == GUID_SysKeyboard) platform::StopControllers();
    }
    m_watching = false;
    m_acquired = false;
    return DI_OK;
}

HRESULT IDirectInputDevice8A::GetDeviceState(DWORD size, void* data)
{
    // The size match guards the fixed-size writes below: 256 bytes for a keyboard, one
    // DIMOUSESTATE for a mouse.
    if (!m_acquired || !data || size != m_formatSize) return DIERR_GENERIC;
    if (m_kind == GUID_SysKeyboard) {
        if (g_scriptedKeyboard)
            std::memcpy(data, g_scriptedKeys.data(), 256);
        else
            ReadSystemKeyboard(static_cast<BYTE*>(data));
        // Comes last because both sources above overwrite all 256 bytes. m_watching is true for a
        // keyboard only after StartControllers was called.
        if (m_watching) platform::PressControllerKeys(static_cast<BYTE*>(data));
    } else {
        ReadSystemMouse(static_cast<DIMOUSESTATE*>(data));
    }
    return DI_OK;
}

ULONG IDirectInputDevice8A::Release()
{
    // Gives back the event watch and the controllers before the object goes; it does nothing for a
    // device that was never acquired.
    Unacquire();
    delete this;
    return 0;
}
