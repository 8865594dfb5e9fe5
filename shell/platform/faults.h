#pragma once

namespace platform {

// For tests only: makes chosen platform calls report failure, as on a machine
// that lacks what they need, so that the program's failure paths can be seen.
// Nothing but tests sets it; every call works until one does. A test that
// runs the real program names the faults it wants in the environment
// variable FUSEWICK_TEST_FAULTS (comma separated; only the ones marked so).
enum PlatformFault : unsigned {
    kFailDirect3D = 1u << 0,          // Direct3DCreate9 returns no object
    kFailDevice = 1u << 1,            // IDirect3D9::CreateDevice fails
    kFailDirectInput = 1u << 2,       // DirectInput8Create fails
    kFailInputDevice = 1u << 3,       // IDirectInput8A::CreateDevice fails
    kFailDataFormat = 1u << 4,        // IDirectInputDevice8A::SetDataFormat fails
    kFailCooperativeLevel = 1u << 5,  // IDirectInputDevice8A::SetCooperativeLevel fails
    kFailTextWriter = 1u << 6,        // D3DXCreateFont fails, as when its font file can't be opened
    // "online-desync": an online match starts from a world that differs from
    // the other machine's (its first player a tenth of a cell aside), as a
    // fault in the rules or a damaged data file would make it.
    kFaultOnlineDesync = 1u << 7,
};

// The faults to inject from now on, a combination of PlatformFault bits; 0 for
// none. Those the environment names stay set.
void SetPlatformFaults(unsigned faults);
bool PlatformFaultSet(PlatformFault fault);

}  // namespace platform
