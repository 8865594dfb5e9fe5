// The real game binary under a private X server: it opens its window, presents
// frames cleared to the back colour, and ends with exit code 0 when the window
// manager asks its window to close.
#include "shell/Graphics.h"
#include "shell/Window.h"
#include "shell/loop/Entry.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include "testsupport/RealGame.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace realgame;

TEST(RealWindow, PresentsTheClearColourAndClosesWithExitCodeZero)
{
    testsupport::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";
    XClient x;
    ASSERT_TRUE(x.Connected());
    const unsigned long clearColour = shell::BackColorARGB(shell::FixedGraphicsSettings()) & 0xFFFFFF;
    constexpr int kSquare = 32;
    x.PaintDesktop(clearColour ^ 0xFFFFFF);  // anything but the clear colour
    ASSERT_FALSE(x.ScreenHasSquareOf(clearColour, kSquare));

    testsupport::TempDir game;
    CopyGameData(game.Path());
    const pid_t pid = StartGame(game.Path());
    ASSERT_GT(pid, 0);

    std::optional<Window> window;
    const bool opened = WaitFor(20s, [&] { return (window = x.FindWindow(shell::kWindowTitle)).has_value(); });
    const bool presented = opened && WaitFor(20s, [&] { return x.ScreenHasSquareOf(clearColour, kSquare); });
    if (opened) x.SendDeleteWindow(*window);
    const std::optional<int> status = WaitForExit(pid, 20s);

    EXPECT_TRUE(opened) << "no window titled " << shell::kWindowTitle;
    EXPECT_TRUE(presented) << "no frame of the clear colour on the screen";
    ASSERT_TRUE(status.has_value()) << "the game did not end after its window was closed";
    EXPECT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_NE(ReadText(game.Path() / "log.txt").find("inicializacia g_pD3D uspesna\n"), std::string::npos);
}

// The game started in `folder` with its standard error in "stderr.txt"
// there and `environment` ("NAME=value") added; with `withDisplay` false it
// is given no X or Wayland display.
pid_t StartGameLoggingErrors(const std::filesystem::path& folder, bool withDisplay, const char* environment)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int errors = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors >= 0) dup2(errors, STDERR_FILENO);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        if (!withDisplay) unsetenv("DISPLAY");
        if (environment) putenv(const_cast<char*>(environment));
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(FUSEWICK_EXECUTABLE, FUSEWICK_EXECUTABLE, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Without a window or a device nothing could be shown: the game logs the
// device's failure, says why on stderr and ends at once with its own exit
// code, never by a signal, and never runs on unseen.
TEST(RealWindow, WithoutAWindowOrADeviceTheGameEndsWithAMessage)
{
    struct Case {
        const char* name;
        std::vector<std::string> serverOptions;
        bool withDisplay;
        const char* environment;
        const char* errorSays;
        bool windowLogged;  // the window's failure line
    };
    const Case cases[] = {
        {"an X server without OpenGL", {"-extension", "GLX"}, true, nullptr,
         "no OpenGL window could be opened on this display", true},
        {"OpenGL older than 2.1", {}, true, "MESA_GL_VERSION_OVERRIDE=2.0", "no OpenGL device on this display", false},
        {"no display at all", {}, false, nullptr, "there is no display", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::XvfbServer xvfb("1024x768x24", c.serverOptions);
        ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";
        testsupport::TempDir game;
        CopyGameData(game.Path());
        const pid_t pid = StartGameLoggingErrors(game.Path(), c.withDisplay, c.environment);
        ASSERT_GT(pid, 0);
        const std::optional<int> status = WaitForExit(pid, 60s);
        ASSERT_TRUE(status.has_value()) << "the game kept running without a device";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
        EXPECT_EQ(WEXITSTATUS(*status), loop::kExitNoDevice);
        const std::string errors = ReadText(game.Path() / "stderr.txt");
        EXPECT_NE(errors.find(c.errorSays), std::string::npos) << errors;
        const std::string log = ReadText(game.Path() / "log.txt");
        EXPECT_NE(log.find("g_pD3D vytvorene\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("chyba: nepodarilo sa otvorit okno pre g_pD3D\n") != std::string::npos, c.windowLogged)
            << log;
        EXPECT_NE(log.find("chyba pri inicializacii g_pD3D\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("inicializacia g_pD3D uspesna"), std::string::npos) << log;
    }
}

}  // namespace
