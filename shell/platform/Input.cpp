#include "shell/platform/dinput.h"

#include <array>
#include <cstring>

const DIDATAFORMAT c_dfDIKeyboard{256};
const DIDATAFORMAT c_dfDIMouse{sizeof(DIMOUSESTATE)};

namespace {
bool g_scriptedKeyboard = false;
std::array<BYTE, 256> g_scriptedKeys{};

// Fills the 256 DIK-indexed bytes from the window system (placeholder: nothing down).
void ReadSystemKeyboard(BYTE* keys) { std::memset(keys, 0, 256); }
void ReadSystemMouse(DIMOUSESTATE* state) { *state = DIMOUSESTATE{}; }
}  // namespace

void SetScriptedKeyboard(bool enabled)
{
    g_scriptedKeyboard = enabled;
    g_scriptedKeys.fill(0);
}

void SetScriptedKey(int dikCode, bool down)
{
    if (dikCode >= 0 && dikCode < 256) g_scriptedKeys[dikCode] = down ? 0x80 : 0;
}

void ClearScriptedKeys() { g_scriptedKeys.fill(0); }

HRESULT DirectInput8Create(HINSTANCE, DWORD version, IID interfaceId, void** object, void*)
{
    if (!object || version != DIRECTINPUT_VERSION || interfaceId != IID_IDirectInput8A) return DIERR_GENERIC;
    *object = new IDirectInput8A();
    return DI_OK;
}

HRESULT IDirectInput8A::CreateDevice(GUID device, IDirectInputDevice8A** created, void*)
{
    if (!created) return DIERR_GENERIC;
    auto* input = new IDirectInputDevice8A();
    input->m_kind = device;
    *created = input;
    return DI_OK;
}

ULONG IDirectInput8A::Release()
{
    delete this;
    return 0;
}

HRESULT IDirectInputDevice8A::SetDataFormat(const DIDATAFORMAT* format)
{
    if (!format) return DIERR_GENERIC;
    const DWORD expected = m_kind == GUID_SysKeyboard ? c_dfDIKeyboard.size : c_dfDIMouse.size;
    if (format->size != expected) return DIERR_GENERIC;
    m_formatSize = format->size;
    return DI_OK;
}

HRESULT IDirectInputDevice8A::SetCooperativeLevel(HWND, DWORD flags)
{
    const bool oneMode = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
    return oneMode ? DI_OK : DIERR_GENERIC;
}

HRESULT IDirectInputDevice8A::Acquire()
{
    if (m_formatSize == 0) return DIERR_GENERIC;
    m_acquired = true;
    return DI_OK;
}

HRESULT IDirectInputDevice8A::Unacquire()
{
    m_acquired = false;
    return DI_OK;
}

HRESULT IDirectInputDevice8A::GetDeviceState(DWORD size, void* data)
{
    if (!m_acquired || !data || size != m_formatSize) return DIERR_GENERIC;
    if (m_kind == GUID_SysKeyboard) {
        if (g_scriptedKeyboard)
            std::memcpy(data, g_scriptedKeys.data(), 256);
        else
            ReadSystemKeyboard(static_cast<BYTE*>(data));
    } else {
        ReadSystemMouse(static_cast<DIMOUSESTATE*>(data));
    }
    return DI_OK;
}

ULONG IDirectInputDevice8A::Release()
{
    delete this;
    return 0;
}
