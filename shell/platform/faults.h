#pragma once

namespace platform {

// For tests only: makes chosen platform calls report failure, as on a machine
// that lacks what they need, so that the program's failure paths can be seen.
// Nothing but tests sets it; every call works until one does.
enum PlatformFault : unsigned {
    kFailDirect3D = 1u << 0,          // Direct3DCreate9 returns no object
    kFailDevice = 1u << 1,            // IDirect3D9::CreateDevice fails
    kFailDirectInput = 1u << 2,       // DirectInput8Create fails
    kFailInputDevice = 1u << 3,       // IDirectInput8A::CreateDevice fails
    kFailDataFormat = 1u << 4,        // IDirectInputDevice8A::SetDataFormat fails
    kFailCooperativeLevel = 1u << 5,  // IDirectInputDevice8A::SetCooperativeLevel fails
    kFailTextWriter = 1u << 6,        // D3DXCreateFont fails, as when its font file can't be opened
};

// The faults to inject from now on, a combination of PlatformFault bits; 0 for none.
void SetPlatformFaults(unsigned faults);
bool PlatformFaultSet(PlatformFault fault);

}  // namespace platform
