#pragma once
// What every fuzz target shares. The readers open their files by path and
// write the log into the working folder, so each process works in a private
// folder: the input is written to a file there, the log starts afresh for
// every input, and a finding is reported by aborting, which libFuzzer keeps
// as a crash input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

// Once per process: a fresh working folder (under /dev/shm when it exists, so
// the many small writes stay in memory), the fixed graphics settings and a
// headless device in g_pD3D and g_pD3DDevice.
void SetUp();

// Writes `bytes` to `path` below the working folder (creating its folders)
// and starts a new log.txt, so the log holds what this input wrote. Also
// clears the device's recorded calls, which would otherwise grow without end.
void WriteInput(const char* path, std::span<const uint8_t> bytes);

// log.txt as it stands.
std::string Log();

// A refusal is never silent: the log has a line marked "chyba".
bool LogReportsFailure();

// Stops the run with `what` on stderr when `holds` is false.
void Require(bool holds, std::string_view what);

}  // namespace fuzz
