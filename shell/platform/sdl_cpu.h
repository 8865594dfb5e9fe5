#pragma once
// SDL finds out the processor's features (SSE2 and the like) the first time
// one of its functions asks, and that first look is not safe from two threads
// at once: a thread that asks while another is still looking sees no features
// at all. Asked that way, SDL's audio finds no sample converter ("No
// conversion from source format to float available") and every sound effect
// fails to load while picture workers convert their first surfaces. Every
// file whose code calls SDL from more than one thread includes this header,
// which asks once while the program loads, before any thread exists.
#include <SDL_cpuinfo.h>

namespace platform {

inline const bool g_sdlCpuFeaturesKnown = SDL_HasSSE2() || true;

}  // namespace platform
