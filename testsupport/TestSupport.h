#pragma once
#include "shell/platform/d3d9.h"
#include "shell/platform/recorded_call.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary directory, removed on destruction.
// While it lives, the process's working directory can be switched into it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    // Writes `content` to a file below the folder (creating sub-folders) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& content) const;
    std::filesystem::path Write(const std::string& relative, const std::vector<uint8_t>& content) const;
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path m_path;
};

// A UDP port no socket on this machine holds, for IPv4 and IPv6 alike, as
// the system hands out to a socket bound to port 0. Tests that run side by
// side each get their own this way (a port worked out from the process
// number can meet another test's). Each call gives another port.
uint16_t FreeUdpPort();
// A free port kept under the name `which` for the rest of the process: the
// same number each time it is asked, so that a test's host and guest meet.
uint16_t TestPort(int which = 0);

// Changes the working directory for its lifetime.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& dir);
    ~ScopedWorkingDirectory();

private:
    std::filesystem::path m_previous;
};

// The calls a headless device made since it was created or since
// ClearRecordedCalls, in order. The test side keeps them: a program that links
// this library is the sink of every headless device's recording backend.
const std::vector<platform::DeviceCall>& RecordedCalls(const IDirect3DDevice9& device);
void ClearRecordedCalls(const IDirect3DDevice9& device);

// A headless device in g_pD3DDevice (and g_pD3D) for the test's lifetime.
class HeadlessDevice {
public:
    HeadlessDevice();
    ~HeadlessDevice();
    IDirect3DDevice9& Device() { return *m_device; }
    const std::vector<platform::DeviceCall>& Calls() const { return RecordedCalls(*m_device); }
    void ClearCalls() { ClearRecordedCalls(*m_device); }
    // The recorded calls of one name, in order.
    std::vector<platform::DeviceCall> CallsNamed(const std::string& name) const;

private:
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    IDirect3D9* m_previousD3D = nullptr;
    IDirect3DDevice9* m_previousDevice = nullptr;
};

// A private X server (Xvfb) on a free display, for tests that draw real
// frames; its screen is "1024x768x24" unless given ("WIDTHxHEIGHTxDEPTH").
// DISPLAY points at it while it lives. `options` go to Xvfb as they are
// (for example {"-extension", "GLX"} for a server without OpenGL).
class XvfbServer {
public:
    explicit XvfbServer(const char* screen = "1024x768x24", const std::vector<std::string>& options = {});
    ~XvfbServer();
    bool Running() const { return m_pid > 0; }
    std::string Display() const;
    // Ends the server now, as a display that goes away under its clients.
    void Stop();

private:
    int m_pid = -1;
    int m_display = -1;
    std::string m_previousDisplay;
    bool m_hadDisplay = false;
};

}  // namespace testsupport
