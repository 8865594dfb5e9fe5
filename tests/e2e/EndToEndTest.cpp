// A whole match of the real game under its own X server, played with real key
// presses (XTEST through xdotool), as a player plays it: the opening logo, the
// options in the main menu, the replays page (the instant replay is on by default),
// a round in which both players walk and drop bombs and one stays in its own
// blast, the cameras, the exit prompt, the instant replay of the catch, the
// scoreboard, the winner screen, and the exit item, which ends the process
// with code 0. The match the game saved is then checked with --verify-replay,
// and a recorded match is watched with --replay. Each checkpoint's screenshot
// is checked by its pixels and kept under build/e2e/ (the playback's under
// build/e2e-replay/); so is the log, which must show the start-up in order and
// no failure.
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

namespace {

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
int RunCommand(std::initializer_list<std::string> command)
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
bool Black(Rgb c) { return std::max({c.r, c.g, c.b}) < 24; }
bool Dark(Rgb c) { return std::max({c.r, c.g, c.b}) < 48; }
bool Bright(Rgb c) { return std::min({c.r, c.g, c.b}) > 170; }
bool CaptionRed(Rgb c) { return c.r > 120 && c.g < 50 && c.b < 50; }                          // a selected caption
bool Slate(Rgb c) { return c.r > 35 && c.b < 150 && c.b >= c.r && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 40; }
bool Wood(Rgb c) { return c.r > 80 && c.r > c.g && c.g > c.b && c.r - c.b > 50; }
bool Teal(Rgb c) { return c.b > 140 && c.g > 100 && c.r < 110; }                                // the first player
bool Crimson(Rgb c) { return c.r > 150 && c.g < 110 && c.b < 110 && c.r - c.g > 80; }          // the second player
bool Yellow(Rgb c) { return c.r > 200 && c.g > 200 && c.b < 90; }                               // the exit prompt
bool Warm(Rgb c) { return c.r > 190 && c.g > 70 && c.g < 220 && c.b < 130 && c.r - c.b > 90; }  // titles, flames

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
VerifyResult Verify(const std::filesystem::path& folder, const std::filesystem::path& file)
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

    VerifyResult Verify(const std::filesystem::path& file) const { return ::Verify(m_game.Path(), file); }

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
    std::filesystem::path m_artifacts = std::filesystem::path(FUSEWICK_BINARY_DIR) / "e2e";
    pid_t m_pid = -1;
    int m_shots = 0;
};

// The lines start-up writes, in this order, with others between them.
const std::vector<std::string> kStartUpLines = {
    "Fusewick v1.1",
    "inicializacia g_pD3D uspesna",
    "Nastavujem Direct Input",
    "   Acquire mys",
    "Inicializujem Zvuk",
    "  AddFrame: 0 textures/menu/logotessly.jpg",
    "  Font: textures/font.bmp",
    "Vytvaram OCTree",
    " Subor: models/scene.geo",
    " Vytvaram strom",
    "  AddFrame: 0 textures/background.jpg",
    "Inicializujem ASE model",
    "  Subor: models/bomba.md2",
    "Vytvaram Particle",
    "  Zvuk: sounds/explode.wav",
    "  Subor: models/player1.md2",
    "Vytvaram zvuk MP3",
    "  Zvuk: sounds/music.mp3",
};

void ExpectCleanStartUpLog(const std::string& log)
{
    std::istringstream lines(log);
    auto expected = kStartUpLines.begin();
    for (std::string line; std::getline(lines, line) && expected != kStartUpLines.end();)
        if (line == *expected) ++expected;
    EXPECT_EQ(expected, kStartUpLines.end()) << "missing or out of order: \"" << *expected << "\"\n" << log;
    std::string lower = log;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* failure : {"chyba", "nenasiel", "nepodarilo", "nemozno"})
        EXPECT_EQ(lower.find(failure), std::string::npos) << "a failure (" << failure << ") in the log:\n" << log;
}

TEST_F(EndToEnd, AMatchWithRealKeysFromTheOpeningLogoToTheExitItem)
{
    XClient x;
    ASSERT_TRUE(x.Connected());
    m_pid = StartGame(m_game.Path());
    ASSERT_GT(m_pid, 0);
    std::optional<Window> window;
    ASSERT_TRUE(WaitFor(30s * kSlowdown, [&] { return (window = x.FindWindow(shell::kWindowTitle)).has_value(); }))
        << "no window titled " << shell::kWindowTitle;
    // No window manager: the keyboard focus is given to the window itself, once it is mapped.
    ASSERT_TRUE(WaitFor(20s, [&] {
        return RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(*window)}) == 0;
    })) << "the window never took the keyboard focus";

    // The opening: the makers' logo fades in on black; SPACE skips it.
    const Screenshot opening = ShotWhen("opening", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kLogo, Bright) > 0.02 || s.Share(kLogo, [](Rgb c) { return !Dark(c); }) > 0.1;
    });
    EXPECT_GT(opening.Share(kLogo, [](Rgb c) { return !Dark(c); }), 0.05) << "no logo in the opening";
    EXPECT_GT(opening.Share({0, 0, 800, 200}, Black), 0.95);
    Hold("space");

    // The main menu, the first item selected; DOWN, DOWN to the round wins,
    // RIGHT to 4, LEFT three times to 1, UP, UP back to the start item.
    const Screenshot menu = ShotWhen("menu", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kCaptions[kStartItem], CaptionRed) > 0.15;
    });
    ExpectSelected(menu, kStartItem, "menu");
    EXPECT_GT(menu.Share({250, 60, 550, 170}, Warm), 0.05) << "no game logo";
    Hold("Down");
    Hold("Down");
    ExpectSelected(Shot("menu_wins_selected"), kWinsItem, "wins selected");
    Hold("Right");
    Hold("Left");
    Hold("Left");
    Hold("Left");
    const Screenshot oneWin = Shot("menu_one_win");
    EXPECT_GT(oneWin.ChangedShare(menu, {500, 312, 540, 340}), 0.05) << "the wins option did not change";
    Hold("Up");
    Hold("Up");
    ExpectSelected(Shot("menu_back_at_start"), kStartItem, "back at the start item");
    // R opens the replays page (no match saved yet); ESC goes back. The
    // instant replay is on: the settings' default.
    Hold("r");
    EXPECT_GT(Shot("replays_page").Share({100, 60, 700, 160}, Bright), 0.01) << "no replays page";
    Hold("Escape");
    ExpectSelected(Shot("menu_after_replays_page"), kStartItem, "after the replays page");
    Hold("Return");

    // The round from the first camera: the arena's slate floor, the blocks and
    // crates, and each player's status box in the player's colour.
    const Screenshot round = ShotWhen("round_camera_1", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kArena, Slate) > 0.05 && s.Share(kStatus1, Teal) > 0.2;
    });
    EXPECT_GT(round.Share(kArena, Slate), 0.05) << "no slate floor";
    EXPECT_GT(round.Share(kArena, Wood), 0.05) << "no wooden crates";
    EXPECT_GT(round.Share(kArena, Dark), 0.03) << "no iron blocks";
    EXPECT_GT(round.Share(kStatus1, Teal), 0.2) << "no status box of the first player";
    EXPECT_GT(round.Share(kStatus2, Crimson), 0.2) << "no status box of the second player";

    // Keys 2 to 7 and back to 1: each moves the camera.
    const Screenshot* previous = &round;
    std::vector<Screenshot> cameras;
    cameras.reserve(7);
    for (const char* key : {"2", "3", "4", "5", "6", "7", "1"}) {
        Hold(key);
        cameras.push_back(Shot(std::string("round_camera_") + key));
        EXPECT_GT(cameras.back().ChangedShare(*previous, {0, 90, 800, 600}), 0.2) << "key " << key;
        previous = &cameras.back();
    }

    // ESC opens the exit prompt over the running round; ESC closes it.
    Hold("Escape");
    EXPECT_GT(Shot("exit_prompt").Share(kPromptBand, Yellow), 0.03) << "no exit prompt";
    Hold("Escape");
    EXPECT_LT(Shot("exit_prompt_closed").Share(kPromptBand, Yellow), 0.005) << "the exit prompt stayed";

    // The second player (W A S D) walks up out of its corner and back. The
    // first player (arrows, Right Ctrl: key code 105) steps left out of its
    // corner, drops a bomb and stays on it. Then the second player drops one
    // too (Left Ctrl: key code 37): it goes off later, when the round is
    // already decided, however slowly the frames run.
    Hold("w", 0.4);
    Hold("s", 0.3);
    Hold("Left", 0.4);
    Hold("105");
    Hold("37");
    Shot("round_bombs_dropped");

    // The first player is caught: the seconds before it are shown again under
    // a caption, until RETURN skips them.
    const Screenshot instant = ShotWhen("instant_replay", 15s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kCaptionBand, Yellow) > 0.05;
    });
    EXPECT_GT(instant.Share(kCaptionBand, Yellow), 0.05) << "no instant replay caption";
    EXPECT_LT(instant.Share(kScoreboardFace, Black), 0.5) << "the scoreboard came first";
    Hold("Return");

    // Then the scoreboard fades in over the round,
    // with a win mark in the second player's row only.
    const Screenshot scoreboard = ShotWhen("scoreboard", 15s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kScoreboardTitle, Warm) > 0.05 && s.Share(kScoreboardFace, Black) > 0.97;
    });
    EXPECT_GT(scoreboard.Share(kScoreboardFace, Black), 0.97) << "no backdrop";
    EXPECT_GT(scoreboard.Share(kScoreboardTitle, Warm), 0.05) << "no scoreboard title";
    EXPECT_GT(scoreboard.Share(kSecondPlayerMark, Warm), 0.1) << "no win mark for the second player";
    EXPECT_LT(scoreboard.Share(kFirstPlayerMark, Warm), 0.02) << "a win mark for the first player";
    Hold("Return");

    // One win was needed: the winner screen names the second player.
    const Screenshot winner = ShotWhen("winner", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kWinnerTitle, Warm) > 0.05;
    });
    EXPECT_GT(winner.Share(kWinnerTitle, Warm), 0.05) << "no winner title";
    EXPECT_GT(winner.Share(kWinnerLabel, Crimson), 0.05) << "the winner is not the second player";
    EXPECT_LT(winner.Share(kWinnerLabel, Teal), 0.01) << "the first player is named";
    Hold("Return");

    // Back in the main menu with the start item selected; DOWN six times to
    // the exit item, RETURN: the program ends with exit code 0.
    const Screenshot backInMenu = ShotWhen("menu_after_match", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kCaptions[kStartItem], CaptionRed) > 0.15;
    });
    ExpectSelected(backInMenu, kStartItem, "after the match");
    for (int i = 0; i < 6; ++i) Hold("Down");
    ExpectSelected(Shot("menu_exit_selected"), kExitItem, "exit selected");
    Hold("Return");
    const std::optional<int> status = WaitForExit(m_pid, 20s * kSlowdown);
    m_pid = -1;
    ASSERT_TRUE(status.has_value()) << "the game did not end on the exit item";
    EXPECT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    ExpectCleanStartUpLog(ReadText(m_game.Path() / "log.txt"));

    // The match was saved; played again without a window it ends as it did,
    // 0-1. A changed byte or a cut file is refused or diverges, never a crash.
    const std::filesystem::path replays = m_game.Path() / "data/fusewick/replays";
    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(replays)) saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u) << "no replay in " << replays;
    std::filesystem::copy_file(saved[0], m_artifacts / "match.fwreplay");
    const VerifyResult verified = Verify(saved[0]);
    EXPECT_EQ(verified.status, 0) << verified.output;
    EXPECT_EQ(verified.output.rfind("replay ok: ", 0), 0u) << verified.output;
    EXPECT_NE(verified.output.find(", 1 rounds, score 0-1, state "), std::string::npos) << verified.output;
    const std::string bytes = ReadText(saved[0]);
    for (size_t at : {size_t(3), size_t(60), bytes.size() / 2, bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x10);
        std::ofstream(m_game.Path() / "changed.fwreplay", std::ios::binary) << changed;
        const VerifyResult result = Verify(m_game.Path() / "changed.fwreplay");
        EXPECT_TRUE(result.status == 1 || result.status == 2) << "byte " << at << ": " << result.output;
    }
    std::ofstream(m_game.Path() / "cut.fwreplay", std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
    EXPECT_EQ(Verify(m_game.Path() / "cut.fwreplay").status, 2);
}

// A recorded match watched in the window: it plays, SPACE pauses it (the
// picture stands still) and goes on, key 4 moves the camera, ESC ends.
TEST_F(EndToEnd, ARecordedMatchIsWatchedWithReplay)
{
    XClient x;
    ASSERT_TRUE(x.Connected());
    const std::filesystem::path golden =
        std::filesystem::path(FUSEWICK_SOURCE_DIR) / "shell/loop/tests/golden/draw-chain.fwreplay";
    m_pid = StartGame(m_game.Path(), {"--replay", golden.string()});
    ASSERT_GT(m_pid, 0);
    std::optional<Window> window;
    ASSERT_TRUE(WaitFor(30s * kSlowdown, [&] { return (window = x.FindWindow(shell::kWindowTitle)).has_value(); }));
    ASSERT_TRUE(WaitFor(20s, [&] {
        return RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(*window)}) == 0;
    }));
    const Screenshot playing = ShotWhen("replay_playing", 15s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kArena, Slate) > 0.05 && s.Share(kStatus1, Teal) > 0.2;
    });
    EXPECT_GT(playing.Share(kArena, Slate), 0.05) << "no arena";
    Hold("space");
    const Screenshot paused = Shot("replay_paused");
    std::this_thread::sleep_for(1s);
    EXPECT_LT(Shot("replay_still_paused").ChangedShare(paused, {0, 0, 800, 600}), 0.001) << "the pause went on";
    Hold("space");
    Hold("4");
    EXPECT_GT(Shot("replay_camera_4").ChangedShare(paused, {0, 90, 800, 600}), 0.2) << "key 4 did not move the camera";
    Hold("Escape");
    const std::optional<int> status = WaitForExit(m_pid, 20s * kSlowdown);
    m_pid = -1;
    ASSERT_TRUE(status.has_value()) << "ESC did not end the playback";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
}

// The controls page's table: the first player's walk-left key, and the message line under the table.
constexpr Region kControlsTitle{40, 70, 200, 92};
constexpr Region kFirstPlayerLeftKey{250, 150, 420, 174};
constexpr Region kControlsMessage{40, 420, 760, 436};

// The newest saved match of the folder's data/.
std::optional<game::Replay> NewestReplay(const std::filesystem::path& game)
{
    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(game / "data/fusewick/replays"))
        saved.push_back(entry.path());
    if (saved.empty()) return std::nullopt;
    std::sort(saved.begin(), saved.end());
    game::Replay replay;
    if (!game::ReadReplayFile(saved.back().string(), replay).empty()) return std::nullopt;
    return replay;
}

// The first player's walk-left key was J in the match, and J was held in some of its frames.
void ExpectLeftWalkedWithJ(const std::optional<game::Replay>& replay, const char* which)
{
    ASSERT_TRUE(replay.has_value()) << which << ": no readable saved match";
    EXPECT_EQ(replay->keys[0], DIK_J) << which;
    const bool held = std::any_of(replay->frames.begin(), replay->frames.end(),
                                  [](const game::ReplayFrame& f) { return (f.keysDown & 1u) != 0; });
    EXPECT_TRUE(held) << which << ": J never reached the rules";
}

// Keys and options changed in the menus are kept for the next run: the first
// run gives the first player J for walking left (A, the second player's, is
// refused with a message), sets the wins to 1 and plays a round with J; the
// next run reads the file, shows J on its controls page and walks with it.
TEST_F(EndToEnd, ChangedKeysAndOptionsAreKeptForTheNextRunOfTheSettings)
{
    XClient x;
    ASSERT_TRUE(x.Connected());
    StartToMenu(x, "first_run_menu");
    Hold("c");
    const Screenshot controls = ShotWhen("controls_page", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kControlsTitle, Bright) > 0.05;
    });
    EXPECT_GT(controls.Share(kControlsTitle, Bright), 0.05) << "no controls page";
    Hold("Return");
    Hold("j");
    const Screenshot changed = Shot("controls_left_is_j");
    EXPECT_GT(changed.ChangedShare(controls, kFirstPlayerLeftKey), 0.02) << "the key shown did not change";
    Hold("Down");
    Hold("Return");
    Hold("a");
    EXPECT_GT(Shot("controls_a_refused").Share(kControlsMessage, Yellow), 0.01) << "no refusal message";
    Hold("Escape");  // keeps walking right as it was
    Hold("Escape");  // back to the menu
    Hold("Down");
    Hold("Down");
    Hold("Left");
    Hold("Left");  // wins per match: 3 to 1
    Hold("Up");
    Hold("Up");
    Hold("Return");
    ShotWhen("first_run_round", 10s * kSlowdown, [](const Screenshot& s) { return s.Share(kStatus1, Teal) > 0.2; });
    Hold("j", 0.6);
    Hold("Left", 0.3);  // no longer the first player's: it walks nothing
    Hold("Escape");
    Hold("Return");
    ShotWhen("first_run_back_in_menu", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kCaptions[kStartItem], CaptionRed) > 0.15;
    });
    ExitFromMenu();

    const std::string written = ReadText(SettingsFile());
    EXPECT_NE(written.find("p1_left = j\n"), std::string::npos) << written;
    EXPECT_NE(written.find("p1_right = right\n"), std::string::npos) << written;
    EXPECT_NE(written.find("wins = 1\n"), std::string::npos) << written;
    const std::optional<game::Replay> first = NewestReplay(m_game.Path());
    ExpectLeftWalkedWithJ(first, "first run");
    if (first) {
        EXPECT_EQ(first->winsNeeded, 1);
        // Left, held after J, was no game key of the match any more.
        EXPECT_EQ(std::count(first->keys.begin(), first->keys.end(), DIK_LEFT), 0);
    }

    // The next run: the file is read (a line in the log), J is on the controls page, and walks.
    std::filesystem::remove_all(m_game.Path() / "data");
    StartToMenu(x, "second_run_menu");
    Hold("c");
    const Screenshot again = ShotWhen("second_run_controls", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kControlsTitle, Bright) > 0.05;
    });
    EXPECT_LT(again.ChangedShare(changed, kFirstPlayerLeftKey), 0.01) << "J is not shown after the restart";
    Hold("Escape");
    Hold("Return");
    ShotWhen("second_run_round", 10s * kSlowdown, [](const Screenshot& s) { return s.Share(kStatus1, Teal) > 0.2; });
    Hold("j", 0.6);
    Hold("Escape");
    Hold("Return");
    ShotWhen("second_run_back_in_menu", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kCaptions[kStartItem], CaptionRed) > 0.15;
    });
    ExitFromMenu();
    const std::string log = ReadText(m_game.Path() / "log.txt");
    EXPECT_NE(log.find("Nastavenia nacitane z " + SettingsFile().string()), std::string::npos) << log;
    const std::optional<game::Replay> second = NewestReplay(m_game.Path());
    ExpectLeftWalkedWithJ(second, "second run");
    if (second) EXPECT_EQ(second->winsNeeded, 1);
}

// A settings file that is no text: the game starts with the defaults, says so
// in one log line, and leaves the file as it was (nothing changed).
TEST_F(EndToEnd, ADamagedSettingsFileStartsWithTheDefaults)
{
    XClient x;
    ASSERT_TRUE(x.Connected());
    const std::string damaged = std::string("wins = 1\n\0\x01\xff\xfe p1_left = j\n", 26);
    std::filesystem::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile(), std::ios::binary) << damaged;
    const Screenshot menu = StartToMenu(x, "damaged_settings_menu");
    ExpectSelected(menu, kStartItem, "with damaged settings");
    ExitFromMenu();
    const std::string log = ReadText(m_game.Path() / "log.txt");
    const std::string line = "chyba: nastavenia nie su text, platia predvolene";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "said more than once";
    EXPECT_EQ(ReadText(SettingsFile()), damaged) << "the damaged file was rewritten with nothing changed";
}

}  // namespace
