/*
 * Caps glibc's malloc arenas at two and returns freed heap memory.
 */
#include "shell/platform/memory.h"

#include <malloc.h>

namespace platform {

void LimitHeapArenas() { mallopt(M_ARENA_MAX, 2); }

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace platform
