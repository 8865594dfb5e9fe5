#include "shell/Input.h"

#include "shell/Log.h"
#include "shell/Window.h"

namespace {
constexpr DWORD kCooperation = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

// Logs one start-up step by its outcome.
void LogStep(bool succeeded, const char* failure, const char* success) { LogWrite(succeeded ? success : failure); }

// A step on a device that was never created fails like the call itself would.
bool SetFormat(IDirectInputDevice8A* device, const DIDATAFORMAT& format)
{
    return device && SUCCEEDED(device->SetDataFormat(&format));
}

bool SetCooperation(IDirectInputDevice8A* device)
{
    return device && SUCCEEDED(device->SetCooperativeLevel(g_hWnd, kCooperation));
}

IDirectInputDevice8A* CreateDevice(IDirectInput8A* input, GUID kind)
{
    IDirectInputDevice8A* device = nullptr;
    if (!input || FAILED(input->CreateDevice(kind, &device, nullptr))) return nullptr;
    return device;
}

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

    keyboard = CreateDevice(m_pDirectInput, GUID_SysKeyboard);
    LogStep(keyboard, "   Nepodarilo sa nastavit klavesnicu", "   Klavesnica nastavena");
    LogStep(SetFormat(keyboard, c_dfDIKeyboard),
            "   Nepodarilo sa nastavit format klavesnice", "   Format klavesnice nastaveny");
    LogStep(SetCooperation(keyboard), "   nepodarilo sa nastavit ccoperative level pre klavesnicu",
            "   cooperative level pre klavesnicu nastaveny");
    if (keyboard) {
        LogWrite("   Acquire klavesnica");
        keyboard->Acquire();
    }

    mouse = CreateDevice(m_pDirectInput, GUID_SysMouse);
    LogStep(mouse, "   Nepodarilo sa nastavit mys ", "   Mys nastavena");
    LogStep(SetFormat(mouse, c_dfDIMouse),
            "   Nepodarilo sa nastavit formaty mysi", "   Format myse nastavena");
    LogStep(SetCooperation(mouse), "   nepodarilo sa nastavit ccoperative level pre mys",
            "   cooperative level pre mys nastaveny");
    if (mouse) {
        LogWrite("   Acquire mys");
        mouse->Acquire();
    }
}

void InputState::ReadKeyboard()
{
    if (keyboard) keyboard->GetDeviceState(static_cast<DWORD>(rawKeys.size()), rawKeys.data());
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
