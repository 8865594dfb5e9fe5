#pragma once
// What every fuzz target shares. The readers open their files by path and
// write the log into the working folder, so each input runs in a private
// folder: its bytes are written to a file there, the log starts afresh, and a
// finding is reported by aborting, which libFuzzer keeps as a crash input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace testsupport {
class ScopedWorkingDirectory;
}

namespace fuzz {

// Once per process: a fresh folder under the temporary directory (fuzz/run.sh
// points TMPDIR at /dev/shm, so the many small writes stay in memory), the
// fixed graphics settings and a headless device in g_pD3D and g_pD3DDevice.
void SetUp();

// One input's run: the working directory is the private folder while it
// lives (libFuzzer's own paths stay relative to where it was started), the
// log has just its banner, and the device's recorded calls are cleared.
class InputRun {
public:
    InputRun();
    ~InputRun();
    InputRun(const InputRun&) = delete;
    InputRun& operator=(const InputRun&) = delete;

    // Writes `bytes` to `path` below the folder, creating its folders.
    void Write(const char* path, std::span<const uint8_t> bytes);

private:
    std::unique_ptr<testsupport::ScopedWorkingDirectory> m_inFolder;
};

// log.txt as it stands.
std::string Log();

// A refusal is never silent: the log has a line marked "chyba".
bool LogReportsFailure();

// Stops the run with `what` on stderr when `holds` is false.
void Require(bool holds, std::string_view what);

}  // namespace fuzz
