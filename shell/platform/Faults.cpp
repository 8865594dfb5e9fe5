#include "shell/platform/faults.h"

#include <cstdlib>
#include <string_view>

namespace platform {

namespace {
unsigned g_faults = 0;

// The faults FUSEWICK_TEST_FAULTS names; a name it does not know is ignored.
unsigned FaultsFromEnvironment()
{
    const char* names = std::getenv("FUSEWICK_TEST_FAULTS");
    if (!names) return 0;
    unsigned faults = 0;
    std::string_view rest = names;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (name == "online-desync") faults |= kFaultOnlineDesync;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return faults;
}
}  // namespace

void SetPlatformFaults(unsigned faults) { g_faults = faults; }
bool PlatformFaultSet(PlatformFault fault)
{
    // Read once: the environment of a run does not change.
    static const unsigned fromEnvironment = FaultsFromEnvironment();
    return ((g_faults | fromEnvironment) & fault) != 0;
}

}  // namespace platform
