#include "fuzz/FuzzSupport.h"

#include "shell/Graphics.h"
#include "shell/Log.h"
#include "shell/platform/d3d9.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace fuzz {

namespace {

std::filesystem::path MakeWorkingFolder()
{
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "fusewick-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

// Removes the working folder when the process ends normally.
struct WorkingFolder {
    std::filesystem::path path;
    ~WorkingFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

WorkingFolder g_folder;

void CreateHeadlessDevice()
{
    SetDeviceMode(DeviceMode::Headless);
    g_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 800;
    params.BackBufferHeight = 600;
    g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                         &g_pD3DDevice);
    Require(g_pD3DDevice != nullptr, "no headless device");
}

}  // namespace

void SetUp()
{
    g_folder.path = MakeWorkingFolder();
    std::filesystem::current_path(g_folder.path);
    g_graphicsSettings = FixedGraphicsSettings();
    g_graphicsSettings.textureMipLevels = 8;
    CreateHeadlessDevice();
}

void WriteInput(const char* path, std::span<const uint8_t> bytes)
{
    const std::filesystem::path file = path;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    Require(out.good(), "could not write the input file");
    LogStart();
    g_pD3DDevice->ClearCalls();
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
    std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace fuzz
