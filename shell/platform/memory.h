#pragma once

namespace platform {

// How the process's heap holds on to memory (glibc's allocator).

// Caps the heap at two arenas: the main thread's and one that every other
// thread shares. The renderer's worker threads would each get an arena of
// their own, and memory freed in one is never reused by another. Call it
// first thing, before any thread starts.
void LimitHeapArenas();

// Hands the pages of freed memory back to the system, as after start-up,
// whose decoded pictures, file contents and scratch lists are gone by then.
void ReturnFreedMemory();

}  // namespace platform
