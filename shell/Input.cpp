/*
 * Turns DirectInput's raw device state into the per-frame key and mouse values of g_input.
 * InitInput logs its steps and binds both devices to g_hWnd, so the log must be started and the
 * window made before it runs. ReadKeyboard and ReadMouse then refresh the fields once a frame. A
 * device that could not be created stays null, and the reads and the release skip it, so the
 * program carries on without it.
 */
#include "shell/Input.h"

#include "shell/Log.h"
#include "shell/Window.h"
#include "shell/platform/controllers.h"

#include <string>

namespace shell {

InputState g_input;

namespace {
// Non-exclusive leaves the devices usable by other programs; foreground means they are lost
// whenever g_hWnd stops being the active window.
constexpr DWORD kCooperation = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

// Logs one start-up step by its outcome.
void LogStep(bool succeeded, const char* failure, const char* success) { LogWrite(succeeded ? success : failure); }

// The log lines of one device's set-up: failure, then success, per step.
struct DeviceSetUpLines {
    const char* createFailed;
    const char* created;
    const char* formatFailed;
    const char* formatSet;
    const char* cooperationFailed;
    const char* cooperationSet;
    const char* acquiring;
};

constexpr DeviceSetUpLines kKeyboardLines = {
    "   Nepodarilo sa nastavit klavesnicu",
    "   Klavesnica nastavena",
    "   Nepodarilo sa nastavit format klavesnice",
    "   Format klavesnice nastaveny",
    "   nepodarilo sa nastavit ccoperative level pre klavesnicu",
    "   cooperative level pre klavesnicu nastaveny",
    "   Acquire klavesnica",
};

constexpr DeviceSetUpLines kMouseLines = {
    "   Nepodarilo sa nastavit mys ",
    "   Mys nastavena",
    "   Nepodarilo sa nastavit formaty mysi",
    "   Format myse nastavena",
    "   nepodarilo sa nastavit ccoperative level pre mys",
    "   cooperative level pre mys nastaveny",
    "   Acquire mys",
};

// Creates one device, sets its data format and cooperative level and acquires
// it, logging each step. A step on a device that was never created counts as
// failed, as the call itself would.
IDirectInputDevice8A* SetUpDevice(IDirectInput8A* input, GUID kind, const DIDATAFORMAT& format,
                                  const DeviceSetUpLines& lines)
{
    // The order of the steps is DirectInput's own: Acquire needs the data format set first, and
    // the cooperative level can't be changed while the device is acquired.
    IDirectInputDevice8A* device = nullptr;
    if (input && FAILED(input->CreateDevice(kind, &device, nullptr))) device = nullptr;
    LogStep(device, lines.createFailed, lines.created);
    LogStep(device && SUCCEEDED(device->SetDataFormat(&format)), lines.formatFailed, lines.formatSet);
    LogStep(device && SUCCEEDED(device->SetCooperativeLevel(g_hWnd, kCooperation)), lines.cooperationFailed,
            lines.cooperationSet);
    if (device) {
        LogWrite(lines.acquiring);
        device->Acquire();
    }
    return device;
}

// Takes the pointer by reference to null it, so a second ReleaseInput, or a read after the first,
// skips the device.
void Release(IDirectInputDevice8A*& device)
{
    if (!device) return;
    device->Unacquire();
    device->Release();
    device = nullptr;
}
}  // namespace

void InputState::InitInput()
{
    LogWrite("Nastavujem Direct Input");
    void* created = nullptr;
    const HRESULT result = DirectInput8Create(g_hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr);
    m_pDirectInput = SUCCEEDED(result) ? static_cast<IDirectInput8A*>(created) : nullptr;
    LogStep(m_pDirectInput, "   Nepodarilo sa vytvori\x9D m_pDirectInput", "   m_pDirectInput vytvoreny");

    keyboard = SetUpDevice(m_pDirectInput, GUID_SysKeyboard, c_dfDIKeyboard, kKeyboardLines);
    mouse = SetUpDevice(m_pDirectInput, GUID_SysMouse, c_dfDIMouse, kMouseLines);
}

void InputState::ReadKeyboard()
{
    if (keyboard) keyboard->GetDeviceState(static_cast<DWORD>(rawKeys.size()), rawKeys.data());
    std::string report;
    while (platform::TakeControllerReport(report)) LogWrite(report);
    // keyDown still holds the previous read here, so the press must be worked out before it is
    // overwritten. A key found down in two reads running gives keyPressed 1, then 0, with keyDown
    // 1 both times; a second call within one frame would therefore wipe the presses.
    for (size_t k = 0; k < rawKeys.size(); ++k) {
        const uint8_t down = (rawKeys[k] & 0x80) ? 1 : 0;
        keyPressed[k] = keyDown[k] == 0 ? down : 0;
        keyDown[k] = down;
    }
}

void InputState::ReadMouse()
{
    DIMOUSESTATE state;  // a failed read leaves it still: no buttons, no movement
    if (mouse) mouse->GetDeviceState(sizeof state, &state);
    mouseLeft = (state.rgbButtons[0] & 0x80) ? 1 : 0;
    mouseRight = (state.rgbButtons[1] & 0x80) ? 1 : 0;

    // The cursor arrives in screen pixels. With the client area's corner at (100, 50), a cursor at
    // (110, 70) becomes (10, 20), and one to the left of the area gets a negative x.
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(g_hWnd, &cursor);
    cursorX = static_cast<float>(cursor.x);
    cursorY = static_cast<float>(cursor.y);
    cursorZ = 0.0f;

    mouseDX = static_cast<float>(state.lX);
    mouseDY = static_cast<float>(state.lY);
    mouseDZ = static_cast<float>(state.lZ);
}

void InputState::ReleaseInput()
{
    Release(keyboard);
    Release(mouse);
    if (m_pDirectInput) {
        m_pDirectInput->Release();
        m_pDirectInput = nullptr;
    }
}

}  // namespace shell
