/*
 * Prints debug text to stderr with a wall-clock stamp, if tracing is on.
 */
#include "shell/platform/win.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

void OutputDebugStringA(const char* text)
{
    // Looked up once, at the first call; later environment changes have no effect.
    static const bool listening = std::getenv("FUSEWICK_TRACE") != nullptr;
    if (!listening || !text) return;
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    std::fprintf(stderr, "trace %lld.%06lld %s\n", static_cast<long long>(now / 1000000),
                 static_cast<long long>(now % 1000000), text);
}
