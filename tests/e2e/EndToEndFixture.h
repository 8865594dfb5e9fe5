#pragma once
// The real game under its own X server for the player's-eye tests: real key
// presses through xdotool, screenshots read back by their pixels and kept,
// the colours the art direction gives each thing on screen, the screen
// regions of the menu and the screens, --verify-replay, and the fixture that
// starts the game. Include it after nothing else: Xlib's macros come in
// through RealGame.h.
#include "game/ReplayFormat.h"
#include "shell/Window.h"
#include "shell/platform/dinput.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include "testsupport/RealGame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

using namespace realgame;

constexpr int kWidth = 800;  // the test's screen: the back buffer shown unscaled
constexpr int kHeight = 600;

// A key press is held for longer than the slowest frame, or it could fall
// between two keyboard reads; the sanitized game runs several times slower.
#ifdef FUSEWICK_SANITIZED
constexpr int kSlowdown = 3;
#else
constexpr int kSlowdown = 1;
#endif
constexpr double kTapSeconds = 0.3 * kSlowdown;

// Runs a program with its arguments and waits for it; its exit code, or -1.
inline int RunCommand(std::initializer_list<std::string> command)
{
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Region {
    int left, top, right, bottom;  // pixels, right and bottom excluded
};

// What the X server shows, saved as a PNG by ImageMagick's import and read back.
class Screenshot {
public:
    explicit Screenshot(const std::filesystem::path& png)
    {
        if (RunCommand({"import", "-window", "root", png.string()}) != 0) return;
        const std::string command = "convert '" + png.string() + "' -depth 8 ppm:-";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return;
        int width = 0, height = 0, maximum = 0;
        if (std::fscanf(pipe, "P6 %d %d %d", &width, &height, &maximum) == 3 && width == kWidth &&
            height == kHeight && maximum == 255) {
            std::fgetc(pipe);
            m_rgb.resize(size_t(width) * size_t(height) * 3);
            if (std::fread(m_rgb.data(), 1, m_rgb.size(), pipe) != m_rgb.size()) m_rgb.clear();
        }
        pclose(pipe);
    }
    bool Taken() const { return !m_rgb.empty(); }

    Rgb At(int x, int y) const
    {
        const size_t i = (size_t(y) * kWidth + size_t(x)) * 3;
        return {m_rgb[i], m_rgb[i + 1], m_rgb[i + 2]};
    }

    // The share (0 to 1) of the region's pixels for which `is` holds.
    double Share(Region region, const std::function<bool(Rgb)>& is) const
    {
        if (!Taken()) return 0.0;
        long hits = 0;
        for (int y = region.top; y < region.bottom; ++y)
            for (int x = region.left; x < region.right; ++x) hits += is(At(x, y)) ? 1 : 0;
        return double(hits) / double((region.right - region.left) * (region.bottom - region.top));
    }

    // The share of the region's pixels that differ from `other` by more than 40 in a channel.
    double ChangedShare(const Screenshot& other, Region region) const
    {
        if (!Taken() || !other.Taken()) return 0.0;
        long changed = 0;
        for (int y = region.top; y < region.bottom; ++y)
            for (int x = region.left; x < region.right; ++x) {
                const Rgb a = At(x, y), b = other.At(x, y);
                changed += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 40 ? 1 : 0;
            }
        return double(changed) / double((region.right - region.left) * (region.bottom - region.top));
    }

private:
    std::vector<unsigned char> m_rgb;
};

// Colours of the art direction, loosely: what a pixel of each thing looks like on screen.
inline bool Black(Rgb c) { return std::max({c.r, c.g, c.b}) < 24; }
inline bool Dark(Rgb c) { return std::max({c.r, c.g, c.b}) < 48; }
inline bool Bright(Rgb c) { return std::min({c.r, c.g, c.b}) > 170; }
inline bool CaptionRed(Rgb c) { return c.r > 120 && c.g < 50 && c.b < 50; }                          // a selected caption
inline bool Slate(Rgb c) { return c.r > 35 && c.b < 150 && c.b >= c.r && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 40; }
inline bool Wood(Rgb c) { return c.r > 80 && c.r > c.g && c.g > c.b && c.r - c.b > 50; }
inline bool Teal(Rgb c) { return c.b > 140 && c.g > 100 && c.r < 110; }                                // the first player
inline bool Crimson(Rgb c) { return c.r > 150 && c.g < 110 && c.b < 110 && c.r - c.g > 80; }          // the second player
inline bool Yellow(Rgb c) { return c.r > 200 && c.g > 200 && c.b < 90; }                               // the exit prompt
inline bool Warm(Rgb c) { return c.r > 190 && c.g > 70 && c.g < 220 && c.b < 130 && c.r - c.b > 90; }  // titles, flames

// Screen regions, in the 800 x 600 back buffer: the seven captions of the
// main menu (start, bonuses, wins, walls, help, credits, exit), ...
constexpr Region kCaptions[] = {{315, 224, 485, 256}, {263, 266, 537, 298}, {263, 308, 489, 340},
                                {259, 350, 501, 382}, {367, 392, 433, 424}, {343, 434, 457, 466},
                                {367, 482, 433, 514}};
constexpr int kStartItem = 0, kWinsItem = 2, kExitItem = 6;
// ... and what the other screens show.
constexpr Region kLogo{230, 250, 570, 340};
constexpr Region kArena{160, 110, 640, 560};
constexpr Region kStatus1{14, 4, 126, 76};
constexpr Region kStatus2{674, 4, 786, 76};
constexpr Region kPromptBand{120, 280, 700, 312};
constexpr Region kScoreboardFace{450, 425, 690, 500};  // the backdrop's black board, right of the marks
constexpr Region kScoreboardTitle{240, 355, 560, 400};
constexpr Region kFirstPlayerMark{284, 420, 310, 456};   // the first win mark of each player's row
constexpr Region kSecondPlayerMark{284, 462, 310, 498};
constexpr Region kWinnerTitle{220, 400, 580, 442};
constexpr Region kWinnerLabel{320, 466, 480, 496};
constexpr Region kCaptionBand{290, 98, 510, 122};  // the instant replay's caption

struct VerifyResult {
    int status = -1;
    std::string output;
};

// `fusewick --verify-replay FILE` in the game's folder.
inline VerifyResult Verify(const std::filesystem::path& folder, const std::filesystem::path& file)
{
    const std::string command =
        "cd '" + folder.string() + "' && '" FUSEWICK_EXECUTABLE "' --verify-replay '" + file.string() + "' 2>&1";
    VerifyResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class EndToEnd : public ::testing::Test {
protected:
    // Screenshots and the log are kept under build/<artifacts>/.
    explicit EndToEnd(const char* artifacts = "e2e") : m_artifacts(std::filesystem::path(FUSEWICK_BINARY_DIR) / artifacts) {}

    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // A sanitized game runs several times slower than a player's, so the
        // timed key holds of a whole match say nothing there; the sanitized
        // start-ups of the robustness tests run the real game instead.
        GTEST_SKIP() << "the player's-eye match runs on the normal build";
#endif
        if (!std::filesystem::exists(std::filesystem::path(FUSEWICK_GAME_DIR) / "models/scene.geo"))
            GTEST_SKIP() << "no generated game data in " << FUSEWICK_GAME_DIR;
        ASSERT_EQ(RunCommand({"sh", "-c", "command -v xdotool import convert >/dev/null"}), 0)
            << "xdotool and ImageMagick are needed (scripts/setup.sh installs them)";
        ASSERT_TRUE(m_xvfb.Running()) << "Xvfb did not start";
        // The playback's screenshots go beside the match's, not over them.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (name.find("Damaged") != std::string::npos)
            m_artifacts += "-damaged-settings";
        else if (name.find("Settings") != std::string::npos)
            m_artifacts += "-settings";
        else if (name.find("Replay") != std::string::npos)
            m_artifacts += "-replay";
        std::filesystem::remove_all(m_artifacts);
        std::filesystem::create_directories(m_artifacts);
        CopyGameData(m_game.Path());
    }

    void TearDown() override
    {
        if (m_pid > 0) WaitForExit(m_pid, 0ms);  // still running after a failure: stopped
        std::error_code ignored;
        std::filesystem::copy_file(m_game.Path() / "log.txt", m_artifacts / "log.txt",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }

    // Starts the game with `arguments` and gives its window the keyboard
    // focus (there is no window manager to do it), once the window is mapped.
    void StartAndFocus(XClient& x, const std::vector<std::string>& arguments = {})
    {
        ASSERT_TRUE(x.Connected());
        m_pid = StartGame(m_game.Path(), arguments);
        ASSERT_GT(m_pid, 0);
        std::optional<Window> window;
        ASSERT_TRUE(WaitFor(30s * kSlowdown, [&] { return (window = x.FindWindow(shell::kWindowTitle)).has_value(); }))
            << "no window titled " << shell::kWindowTitle;
        ASSERT_TRUE(WaitFor(20s, [&] {
            return RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(*window)}) == 0;
        })) << "the window never took the keyboard focus";
    }

    // Holds a key (an X key symbol, or a key code) down for `seconds`, then
    // leaves it up for a tap's time, so that the next press is a new one.
    void Hold(const std::string& key, double seconds = kTapSeconds)
    {
        ASSERT_EQ(RunCommand({"xdotool", "keydown", key}), 0) << key;
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        ASSERT_EQ(RunCommand({"xdotool", "keyup", key}), 0) << key;
        std::this_thread::sleep_for(std::chrono::duration<double>(kTapSeconds));
    }

    // The screen now, kept as NN_name.png.
    Screenshot Shot(const std::string& name)
    {
        Screenshot shot(NextShotPath(name));
        EXPECT_TRUE(shot.Taken()) << name;
        return shot;
    }

    // Screenshots every 100 ms until `ready` holds for one or `limit` passes;
    // that one is kept under `name` and returned, or after the limit the
    // screen as it is then. The very picture that was judged is returned: the
    // screen may have moved on since (a blinking caption, a fade), and a new
    // picture would be checked for what it was never chosen for.
    Screenshot ShotWhen(const std::string& name, std::chrono::milliseconds limit,
                        const std::function<bool(const Screenshot&)>& ready)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        const std::filesystem::path probe = m_artifacts / "probe.png";
        while (std::chrono::steady_clock::now() < end) {
            Screenshot shot(probe);
            if (shot.Taken() && ready(shot)) {
                std::filesystem::rename(probe, NextShotPath(name));
                return shot;
            }
            std::this_thread::sleep_for(100ms);
        }
        std::filesystem::remove(probe);
        return Shot(name);
    }

    // Where the next screenshot is kept: NN_name.png, numbered in order.
    std::filesystem::path NextShotPath(const std::string& name)
    {
        std::string number = std::to_string(++m_shots);
        if (number.size() < 2) number.insert(0, 1, '0');
        return m_artifacts / (number + "_" + name + ".png");
    }

    // Every caption is there; the selected item's is red, every other one is not.
    static void ExpectSelected(const Screenshot& shot, int selected, const char* what)
    {
        for (int item = 0; item < int(std::size(kCaptions)); ++item) {
            const double red = shot.Share(kCaptions[item], CaptionRed);
            if (item == selected)
                EXPECT_GT(red, 0.15) << what << ": caption " << item << " is not red";
            else
                EXPECT_LT(red, 0.01) << what << ": caption " << item << " is red";
            EXPECT_GT(shot.Share(kCaptions[item], [](Rgb c) { return !Dark(c); }), 0.15)
                << what << ": no caption " << item;
        }
    }

    VerifyResult Verify(const std::filesystem::path& file) const { return e2e::Verify(m_game.Path(), file); }

    // Starts the game in its folder, gives its window the focus, skips the
    // opening and waits for the main menu, kept as `name`.
    Screenshot StartToMenu(XClient& x, const std::string& name)
    {
        m_pid = StartGame(m_game.Path());
        EXPECT_GT(m_pid, 0);
        std::optional<Window> window;
        EXPECT_TRUE(WaitFor(30s * kSlowdown, [&] { return (window = x.FindWindow(shell::kWindowTitle)).has_value(); }));
        EXPECT_TRUE(window && WaitFor(20s, [&] {
            return RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(*window)}) == 0;
        }));
        ShotWhen(name + "_opening", 10s * kSlowdown, [](const Screenshot& s) { return s.Share(kLogo, Bright) > 0.02; });
        Hold("space");
        return ShotWhen(name, 10s * kSlowdown, [](const Screenshot& s) {
            return s.Share(kCaptions[kStartItem], CaptionRed) > 0.15;
        });
    }

    // From the main menu: DOWN to the exit item, RETURN; the game must end with code 0.
    void ExitFromMenu()
    {
        for (int i = 0; i < 6; ++i) Hold("Down");
        Hold("Return");
        const std::optional<int> status = WaitForExit(m_pid, 20s * kSlowdown);
        m_pid = -1;
        ASSERT_TRUE(status.has_value()) << "the game did not end on the exit item";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    }

    std::filesystem::path SettingsFile() const { return m_game.Path() / "config/fusewick/settings.ini"; }

    testsupport::XvfbServer m_xvfb{"800x600x24"};
    testsupport::TempDir m_game;
    std::filesystem::path m_artifacts;
    pid_t m_pid = -1;
    int m_shots = 0;
};

}  // namespace e2e
