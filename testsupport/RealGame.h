#pragma once
// The real game binary run as a player runs it, for the tests that need the
// whole program under a private X server: its window found, closed the way a
// window manager closes it, its data copied into a folder of its own, and its
// exit awaited. Header only: the tests that include it link Xlib and define
// FUSEWICK_GAME_DIR and FUSEWICK_EXECUTABLE. Include it after GoogleTest:
// Xlib's macros (None, Bool, ...) would break GoogleTest's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace realgame {

using namespace std::chrono_literals;

// Polls `ready` every 50 ms until it holds or `limit` passes.
inline bool WaitFor(std::chrono::milliseconds limit, const std::function<bool()>& ready)
{
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (ready()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return ready();
}

// A connection to the test's X server: finds windows, reads pixels, closes windows.
class XClient {
public:
    // Errors are ignored: a window the game makes and drops during its start
    // (SDL probes the display) may go while the tree is walked, and Xlib's
    // own handler would end the test process.
    XClient() : m_display(XOpenDisplay(nullptr)) { XSetErrorHandler(IgnoreError); }
    ~XClient()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool Connected() const { return m_display != nullptr; }

    std::optional<Window> FindWindow(const char* title) { return Find(DefaultRootWindow(m_display), title); }

    // Paints the desktop behind every window in one colour (0xRRGGBB).
    void PaintDesktop(unsigned long rgb)
    {
        const Window root = DefaultRootWindow(m_display);
        XSetWindowBackground(m_display, root, rgb);
        XClearWindow(m_display, root);
        XSync(m_display, False);
    }

    // True when the screen holds a square of `size` pixels all of `rgb` (0xRRGGBB).
    bool ScreenHasSquareOf(unsigned long rgb, int size)
    {
        const Window root = DefaultRootWindow(m_display);
        XWindowAttributes attributes;
        XGetWindowAttributes(m_display, root, &attributes);
        XImage* image = XGetImage(m_display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!image) return false;
        bool found = false;
        for (int top = 0; top + size <= attributes.height && !found; top += size)
            for (int left = 0; left + size <= attributes.width && !found; left += size)
                found = SquareIs(image, left, top, size, rgb);
        XDestroyImage(image);
        return found;
    }

    // What a window manager sends when the user closes a window: SDL turns it into its quit event.
    void SendDeleteWindow(Window window)
    {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

private:
    static int IgnoreError(Display*, XErrorEvent*) { return 0; }

    static bool SquareIs(XImage* image, int left, int top, int size, unsigned long rgb)
    {
        for (int y = top; y < top + size; ++y)
            for (int x = left; x < left + size; ++x)
                if ((XGetPixel(image, x, y) & 0xFFFFFF) != rgb) return false;
        return true;
    }

    std::optional<Window> Find(Window window, const char* title)
    {
        char* name = nullptr;
        const bool match = XFetchName(m_display, window, &name) && name && std::strcmp(name, title) == 0;
        if (name) XFree(name);
        if (match) return window;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count)) return std::nullopt;
        std::optional<Window> found;
        for (unsigned int i = 0; i < count && !found; ++i) found = Find(children[i], title);
        if (children) XFree(children);
        return found;
    }

    Display* m_display;
};

// The game's data folders copied into a fresh folder, so the run writes its log there.
inline void CopyGameData(const std::filesystem::path& to)
{
    const std::filesystem::path from = FUSEWICK_GAME_DIR;
    for (const char* folder : {"models", "textures", "sounds"})
        if (std::filesystem::exists(from / folder))
            std::filesystem::copy(from / folder, to / folder, std::filesystem::copy_options::recursive);
}

// The game, started in `workingDirectory` on the test's X server, with silent
// sound, its matches saved under data/ there and its settings under config/
// (no frame cap), given these arguments; its standard output goes to `output` when one is given.
inline pid_t StartGame(const std::filesystem::path& workingDirectory, const std::vector<std::string>& arguments = {},
                       const std::filesystem::path& output = {})
{
    std::vector<char*> argv{const_cast<char*>(FUSEWICK_EXECUTABLE)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workingDirectory.c_str()) != 0) _exit(126);
        if (!output.empty() && !std::freopen(output.c_str(), "w", stdout)) _exit(126);
        unsetenv("SDL_VIDEODRIVER");  // the X server of the test, not an offscreen surface
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_DATA_HOME", (std::filesystem::current_path() / "data").c_str(), 1);  // saved matches stay here
        setenv("XDG_CONFIG_HOME", (std::filesystem::current_path() / "config").c_str(), 1);  // and the settings
        setenv("FUSEWICK_UNCAPPED", "1", 1);
        execv(FUSEWICK_EXECUTABLE, argv.data());
        _exit(127);
    }
    return pid;
}

// The exit status once the process has ended within `limit`; killed and empty otherwise.
inline std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit)
{
    int status = 0;
    if (WaitFor(limit, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) return status;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace realgame
