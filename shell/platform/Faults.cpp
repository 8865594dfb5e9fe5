#include "shell/platform/faults.h"

namespace platform {

namespace {
unsigned g_faults = 0;
}  // namespace

void SetPlatformFaults(unsigned faults) { g_faults = faults; }
bool PlatformFaultSet(PlatformFault fault) { return (g_faults & fault) != 0; }

}  // namespace platform
