#pragma once
// Runs the real program headless for tests: start-up in a working folder of
// its own, real frames of RunFrame with scripted keys and a fixed duration,
// the globals readable in between, shutdown at the end.
//
//     TestDriver driver;                 // started up in a fresh temporary folder
//     driver.Frame({DIK_RETURN});        // one 20 ms frame with RETURN held
//     driver.Frames(30, {DIK_UP});       // UP held for 30 frames
//     driver.Press(DIK_ESCAPE);          // down for one frame, then up for one
//     EXPECT_EQ(*g_modeFlags.exitPrompt, 1);
//
// Header only: it builds on testsupport, which only the tests link.
#include "cpu/Opponents.h"
#include "game/GameWorld.h"
#include "scene/Camera.h"
#include "screens/Screens.h"
#include "shell/FrameClock.h"
#include "shell/Graphics.h"
#include "shell/Input.h"
#include "shell/Lights.h"
#include "shell/loop/Entry.h"
#include "shell/loop/FrameLoop.h"
#include "shell/loop/ModeFlags.h"
#include "shell/platform/dinput.h"
#include "shell/platform/test_hooks.h"
#include "testsupport/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

class TestDriver {
public:
    static constexpr double kFrameMs = 20.0;  // a 50-frames-per-second machine

    // Starts the program in a fresh temporary folder, removed afterwards.
    TestDriver() : m_tempDir(std::make_unique<testsupport::TempDir>()) { Start(m_tempDir->Path(), DeviceMode::Headless); }
    // Starts the program in the given folder (it reads its data from there
    // and writes log.txt), on the headless device or, under an X server, on OpenGL.
    explicit TestDriver(const std::filesystem::path& workingDirectory, DeviceMode mode = DeviceMode::Headless)
    {
        Start(workingDirectory, mode);
    }
    ~TestDriver() { ShutDown(); }
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    // One frame of RunFrame with exactly these keys held (DIK_ codes), measured at frameMs.
    void Frame(std::initializer_list<int> held = {}, double frameMs = kFrameMs)
    {
        platform::ClearScriptedKeys();
        for (int key : held) platform::SetScriptedKey(key, true);
        m_frameMs = frameMs;
        loop::RunFrame();
    }
    void Frames(int count, std::initializer_list<int> held = {}, double frameMs = kFrameMs)
    {
        for (int i = 0; i < count; ++i) Frame(held, frameMs);
    }
    // The key goes down in one frame and up in the next: newly pressed exactly once.
    void Press(int key, double frameMs = kFrameMs)
    {
        Frame({key}, frameMs);
        Frame({}, frameMs);
    }

    // Shuts the program down now (the destructor then does nothing more).
    void ShutDown()
    {
        if (!m_running) return;
        m_running = false;
        loop::ShutDown();
        loop::SetFrameEndHook(nullptr);
        DrainMessages();
        platform::SetScriptedKeyboard(false);
        platform::SetScriptedClock(false);
        platform::SetVirtualControllersOnly(false);
        SetDeviceMode(m_previousMode);
        m_workingDirectory.reset();
    }

    // The duration the next frames are measured at.
    void SetFrameMs(double frameMs) { m_frameMs = frameMs; }

    const std::filesystem::path& WorkingDirectory() const { return m_path; }
    std::string Log() const
    {
        std::ifstream file(m_path / "log.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The device: headless, its recorded calls and its current states.
    IDirect3DDevice9& Device() const { return *g_pD3DDevice; }

private:
    void Start(const std::filesystem::path& workingDirectory, DeviceMode mode)
    {
        m_path = workingDirectory;
        m_workingDirectory = std::make_unique<testsupport::ScopedWorkingDirectory>(workingDirectory);
        m_previousMode = GetDeviceMode();
        SetDeviceMode(mode);
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // never a real sound card or server
        setenv("XDG_DATA_HOME", (workingDirectory / "data").c_str(), 1);  // saved matches stay in the folder
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);  // no game controller of the machine is opened ...
        platform::SetVirtualControllersOnly(true);         // ... nor taken up: only those a test attaches
        platform::SetScriptedClock(true);
        platform::SetScriptedKeyboard(true);
        DrainMessages();
        ResetShellState();
        loop::SetFrameEndHook([this] { platform::AdvanceScriptedClock(m_frameMs); });
        loop::StartUp(nullptr);
        m_running = true;
    }

    // A test process may start the program more than once: begin each run
    // from the state a fresh process has.
    static void ResetShellState()
    {
        shell::g_frameClock = shell::FrameClock{};
        scene::g_camera = scene::Camera{};
        shell::g_input = shell::InputState{};
        loop::g_musicTimer = 0.0;
        screens::g_screens = screens::Screens{};
        game::g_match = game::MatchState{};
        game::g_gameWorld = game::GameWorld{};
        cpu::g_opponents = cpu::Opponents{};
    }

    // Drops messages a previous run left behind (a quit posted by a closed window).
    static void DrainMessages()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    std::unique_ptr<testsupport::TempDir> m_tempDir;
    std::unique_ptr<testsupport::ScopedWorkingDirectory> m_workingDirectory;
    std::filesystem::path m_path;
    DeviceMode m_previousMode = DeviceMode::OpenGL;
    double m_frameMs = kFrameMs;
    bool m_running = false;
};
