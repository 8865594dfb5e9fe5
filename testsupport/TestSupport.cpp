#include "testsupport/TestSupport.h"

#include "shell/Graphics.h"
#include "shell/platform/test_hooks.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {

namespace {
// Binds a UDP socket of `family` to `port` (0: any) and returns it, or -1.
int BoundUdpSocket(int family, uint16_t port)
{
    const int socket = ::socket(family, SOCK_DGRAM, 0);
    if (socket < 0) return -1;
    int bound = -1;
    if (family == AF_INET) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        bound = bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } else {
        const int only = 1;
        setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        bound = bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    if (bound == 0) return socket;
    close(socket);
    return -1;
}
}  // namespace

uint16_t FreeUdpPort()
{
    static std::set<uint16_t> given;  // a port just closed may be handed out again
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int v4 = BoundUdpSocket(AF_INET, 0);
        if (v4 < 0) continue;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(v4, reinterpret_cast<sockaddr*>(&address), &length);
        const uint16_t port = ntohs(address.sin_port);
        // A host listens on the port over IPv6 as well.
        const int v6 = BoundUdpSocket(AF_INET6, port);
        close(v4);
        if (v6 < 0) continue;
        close(v6);
        if (!given.insert(port).second) continue;
        return port;
    }
    ADD_FAILURE() << "no free UDP port";
    return 0;
}

uint16_t TestPort(int which)
{
    static std::map<int, uint16_t> ports;
    auto [slot, fresh] = ports.try_emplace(which, 0);
    if (fresh) slot->second = FreeUdpPort();
    return slot->second;
}

namespace {
// No test reads or writes the developer's own settings file: every test
// program looks for it in a folder of its own that does not exist (a test
// that keeps settings names a folder of its own; the real game's runs get
// theirs from StartGame), and its frames are never held to a frame cap.
const bool g_privateSettings = [] {
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("fusewick-test-config-" + std::to_string(getpid()))).string();
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("FUSEWICK_UNCAPPED", "1", 1);
    return true;
}();
}  // namespace

TempDir::TempDir()
{
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        m_path = base / ("fusewick-test-" + std::to_string(getpid()) + "-" + std::to_string(seed()));
        // create_directory returns false when the folder already exists, so a name clash draws
        // another number; other errors throw and end the loop.
        if (std::filesystem::create_directory(m_path)) break;
    }
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& content) const
{
    return Write(relative, std::vector<uint8_t>(content.begin(), content.end()));
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::vector<uint8_t>& content) const
{
    const auto path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    return path;
}

std::string TempDir::Read(const std::string& relative) const
{
    std::ifstream in(m_path / relative, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::filesystem::path& dir)
    : m_previous(std::filesystem::current_path())
{
    // If this throws, the destructor does not run, and the directory is still the previous one.
    std::filesystem::current_path(dir);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() { std::filesystem::current_path(m_previous); }

namespace {
class CallLog final : public platform::DeviceCallSink {
public:
    void Record(const IDirect3DDevice9& device, platform::DeviceCall call) override { m_calls[&device].push_back(std::move(call)); }
    void Released(const IDirect3DDevice9& device) override { m_calls.erase(&device); }
    const std::vector<platform::DeviceCall>& Of(const IDirect3DDevice9& device)
    {
        static const std::vector<platform::DeviceCall> none;
        const auto found = m_calls.find(&device);
        return found == m_calls.end() ? none : found->second;
    }
    void Clear(const IDirect3DDevice9& device) { m_calls.erase(&device); }

private:
    std::map<const IDirect3DDevice9*, std::vector<platform::DeviceCall>> m_calls;
};

// Never destroyed: a device may be released while the program exits.
CallLog& TheCallLog()
{
    static CallLog* const log = [] {
        auto* made = new CallLog;
        platform::SetDeviceCallSink(made);
        return made;
    }();
    return *log;
}
// Set as the sink before any test makes a device.
[[maybe_unused]] const CallLog& g_installedLog = TheCallLog();
}  // namespace

const std::vector<platform::DeviceCall>& RecordedCalls(const IDirect3DDevice9& device) { return TheCallLog().Of(device); }

void ClearRecordedCalls(const IDirect3DDevice9& device) { TheCallLog().Clear(device); }

HeadlessDevice::HeadlessDevice() : m_previousD3D(g_pD3D), m_previousDevice(g_pD3DDevice)
{
    // The headless mode is needed just while the device is created; the caller's mode returns
    // right after.
    const DeviceMode previousMode = GetDeviceMode();
    SetDeviceMode(DeviceMode::Headless);
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 800;
    params.BackBufferHeight = 600;
    m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                        &m_device);
    SetDeviceMode(previousMode);
    g_pD3D = m_d3d;
    g_pD3DDevice = m_device;
}

HeadlessDevice::~HeadlessDevice()
{
    // The globals go back first, so they never point at a released device.
    g_pD3DDevice = m_previousDevice;
    g_pD3D = m_previousD3D;
    if (m_device) m_device->Release();
    if (m_d3d) m_d3d->Release();
}

std::vector<platform::DeviceCall> HeadlessDevice::CallsNamed(const std::string& name) const
{
    std::vector<platform::DeviceCall> out;
    for (const auto& call : Calls())
        if (call.name == name) out.push_back(call);
    return out;
}

XvfbServer::XvfbServer(const char* screen, const std::vector<std::string>& options)
{
    if (const char* previous = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_previousDisplay = previous;
    }
    // Xvfb picks a free display number itself (-displayfd), so that tests
    // running side by side never share one, and writes it to the pipe once
    // it accepts connections.
    int ready[2];
    // Close-on-exec keeps other programs started meanwhile from holding the write end open, which
    // would hide the end of file from the reader below.
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test that was killed
        // Quiet: it reports every display number it finds taken on its way to a free one.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDERR_FILENO);
        const int writeEnd = dup(ready[1]);  // without O_CLOEXEC
        const std::string fd = std::to_string(writeEnd);
        std::vector<const char*> arguments = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen,
                                              "-nolisten",  "tcp",   "-noreset"};
        for (const std::string& option : options) arguments.push_back(option.c_str());
        arguments.push_back(nullptr);
        execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        // Reached when execvp fails; _exit skips the exit handlers and buffered output copied from
        // the parent.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early gives end of file at once
    // instead of using up the time limit.
    close(ready[1]);
    std::string number;
    pollfd readable{ready[0], POLLIN, 0};
    constexpr int kStartLimitMs = 10000;
    // Reads byte by byte up to the newline, waiting up to ten seconds for each: "99\n" yields
    // "99", and DISPLAY becomes ":99".
    for (char c = 0; poll(&readable, 1, kStartLimitMs) == 1 && read(ready[0], &c, 1) == 1 && c != '\n';) number += c;
    close(ready[0]);
    if (pid < 0) return;
    // No number means a failed or late start: the child is stopped and reaped, m_pid stays -1 and
    // DISPLAY is untouched.
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return;
    }
    m_pid = pid;
    m_display = std::stoi(number);
    setenv("DISPLAY", Display().c_str(), 1);
}

std::string XvfbServer::Display() const
{
    std::string name(1, ':');
    name += std::to_string(m_display);
    return name;
}

void XvfbServer::Stop()
{
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

XvfbServer::~XvfbServer()
{
    Stop();
    if (m_hadDisplay)
        setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace testsupport
