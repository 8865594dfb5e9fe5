/*
 * Gives each fuzz input a fresh log and an empty call record in one process-wide folder and
 * device. SetUp builds both once; each InputRun then enters the folder, the target writes its
 * input there and runs a reader, and Require aborts on a broken rule.
 */
#include "fuzz/FuzzSupport.h"

#include "shell/Graphics.h"
#include "shell/Log.h"
#include "shell/platform/d3d9.h"
#include "testsupport/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {

namespace {

// Held for the whole process: the folder (removed when the process ends
// normally) and the device.
struct Process {
    testsupport::TempDir folder;
    testsupport::HeadlessDevice device;
};

// Built by the first call, which SetUp makes; later calls return the same one.
Process& TheProcess()
{
    static Process process;
    return process;
}

}  // namespace

void SetUp()
{
    TheProcess();
    g_graphicsSettings = FixedGraphicsSettings();
    g_graphicsSettings.textureMipLevels = 8;
}

InputRun::InputRun()
    : m_inFolder(std::make_unique<testsupport::ScopedWorkingDirectory>(TheProcess().folder.Path()))
{
    // The folder must be current by now, since the log is found by a relative path.
    LogStart();
    g_pD3DDevice->ClearCalls();
}

InputRun::~InputRun() = default;

void InputRun::Write(const char* path, std::span<const uint8_t> bytes)
{
    const std::filesystem::path file = path;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails this late still shows in the check below.
    out.close();
    Require(out.good(), "could not write the input file");
}

std::string Log()
{
    std::ifstream in("log.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool LogReportsFailure()
{
    const std::string log = Log();
    return log.find("chyba") != std::string::npos || log.find("CHYBA") != std::string::npos;
}

void Require(bool holds, std::string_view what)
{
    if (holds) return;
    // The length goes along because a string_view need not end in a zero byte.
    std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace fuzz
