// The real game under a private X server with one data file removed, emptied
// or cut to half its length, and once with every file whole: it starts, says
// in log.txt what failed, plays a match for a few seconds of pressed keys,
// and ends with exit code 0 when its window is asked to close. In the
// sanitizer build the same runs also prove that nothing leaks.
#include "tests/robustness/GameFolder.h"
#include "tests/robustness/TestName.h"

#include "shell/Window.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool) that its templates would meet.
#include "testsupport/RealGame.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace robust {
namespace {

using namespace std::chrono_literals;

#ifdef FUSEWICK_SANITIZED
constexpr auto kStartLimit = 120s;  // the sanitized game loads its data several times slower
#else
constexpr auto kStartLimit = 30s;
#endif

// The game in its working folder, with these command-line arguments, its
// output in game-output.txt there.
class GameProcess {
public:
    explicit GameProcess(const std::filesystem::path& folder, std::vector<std::string> arguments = {})
        : m_output(folder / "game-output.txt")
    {
        m_pid = fork();
        if (m_pid != 0) return;
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that was killed
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int output = open(m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output >= 0) {
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
        }
        unsetenv("SDL_VIDEODRIVER");  // the test's X server, not an offscreen surface
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_DATA_HOME", (std::filesystem::current_path() / "data").c_str(), 1);  // saved matches stay here
        setenv("XDG_CONFIG_HOME", (std::filesystem::current_path() / "config").c_str(), 1);  // and the settings
        setenv("FUSEWICK_UNCAPPED", "1", 1);
        setenv("LP_NUM_THREADS", "0", 1);  // Mesa's software renderer on one core: many games run at once
        std::vector<char*> argv{const_cast<char*>(FUSEWICK_EXECUTABLE)};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(FUSEWICK_EXECUTABLE, argv.data());
        _exit(127);
    }
    ~GameProcess()
    {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool Started() const { return m_pid > 0; }
    bool Running()
    {
        int status = 0;
        if (!m_status && wait4(m_pid, &status, WNOHANG, &m_usage) == m_pid) m_status = status;
        return !m_status;
    }
    // The most memory the game held, once it has ended.
    long PeakKilobytes() const { return m_status ? m_usage.ru_maxrss : 0; }
    // The wait status once the game has ended within `limit`; empty if it hasn't.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit)
    {
        realgame::WaitFor(limit, [this] { return !Running(); });
        return m_status;
    }
    std::string Output() const { return ReadFile(m_output); }

private:
    std::filesystem::path m_output;
    pid_t m_pid = -1;
    std::optional<int> m_status;
    rusage m_usage{};
};

// The keyboard, as a player presses it: through xdotool (XTEST) to the window
// under the pointer, which is the full-screen game.
void Hold(const std::string& keys, std::chrono::milliseconds duration)
{
    const auto run = [](const std::string& arguments) {
        const std::string command = "timeout 10 xdotool " + arguments + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    };
    run("keydown " + keys);
    std::this_thread::sleep_for(duration);
    run("keyup " + keys);
    std::this_thread::sleep_for(100ms);
}

// The opening skipped, a match started from the menu, then both players walk
// the four ways and drop bombs: about five seconds. The game reads the keys
// once a frame, so every key stays down longer than the slowest frame of the
// sanitizer build.
void PlayAMatch()
{
    Hold("space", 300ms);
    Hold("space", 300ms);  // the second one in the menu, in case the first came too early
    Hold("Return", 300ms);
    std::this_thread::sleep_for(300ms);
    for (const char* walk : {"Down s", "Right d", "Up w", "Left a"}) {
        Hold(walk, 700ms);
        Hold("Control_R Control_L", 300ms);
    }
}

std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool MarksFailure(const std::string& line)
{
    const std::string lower = Lowercase(line);
    for (const char* word : {"chyba", "nepodarilo", "nenasiel"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

// The log names the file and reports a failure on that line or one of the
// few lines its loader writes after it (a heading names the file first and
// says what went wrong below).
bool LogReportsFailureOf(const std::string& log, const std::string& file)
{
    constexpr int kLinesAfter = 4;
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(file) == std::string::npos) continue;
        for (size_t j = i; j < lines.size() && j <= i + kLinesAfter; ++j)
            if (MarksFailure(lines[j])) return true;
    }
    return false;
}

// Waits until start-up has finished (the music is the last thing it loads)
// or the game has ended; false when neither happened within kStartLimit.
bool WaitForStartUp(GameProcess& game, const GameFolder& folder)
{
    return realgame::WaitFor(kStartLimit,
                             [&] { return !game.Running() || folder.Log().find("music.mp3") != std::string::npos; });
}

// Starts the game in `folder`, plays, closes it, and checks how it ended.
void StartPlayAndClose(const GameFolder& folder)
{
    testsupport::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";
    realgame::XClient desktop;
    ASSERT_TRUE(desktop.Connected());
    const auto started = std::chrono::steady_clock::now();
    GameProcess game(folder.Path());
    ASSERT_TRUE(game.Started());

    std::optional<Window> window;
    ASSERT_TRUE(realgame::WaitFor(kStartLimit, [&] { return !game.Running() || (window = desktop.FindWindow(shell::kWindowTitle)).has_value(); }))
        << "no window titled " << shell::kWindowTitle;
    ASSERT_TRUE(WaitForStartUp(game, folder)) << "start-up did not finish:\n" << folder.Log();
    ASSERT_TRUE(game.Running()) << "the game ended during start-up:\n" << game.Output();
    const auto startUp = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::this_thread::sleep_for(500ms);
    PlayAMatch();
    ASSERT_TRUE(game.Running()) << "the game ended during the match:\n" << game.Output();

    desktop.SendDeleteWindow(*window);
    const std::optional<int> status = game.WaitForExit(kStartLimit);
    ASSERT_TRUE(status.has_value()) << "the game did not end after its window was asked to close";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status << "\n" << game.Output();
    // Figures for the reader of the test's output, not limits: this machine is shared.
    std::printf("start-up %.1f s, peak memory %ld MB\n", startUp, game.PeakKilobytes() / 1024);
    testing::Test::RecordProperty("startup_ms", static_cast<int>(startUp * 1000));
    testing::Test::RecordProperty("peak_rss_kb", static_cast<int>(game.PeakKilobytes()));
    EXPECT_EQ(game.Output().find("Sanitizer"), std::string::npos) << game.Output();
}

TEST(RobustStartup, EveryFileWholeStartsPlaysAndClosesCleanly)
{
    if (!GameFolder::Generated()) GTEST_SKIP() << "no generated game data in " << GameFolder::Source();
    const GameFolder folder;
    StartPlayAndClose(folder);
    EXPECT_FALSE(MarksFailure(folder.Log())) << folder.Log();
}

// A display that goes away under the game (an X server that stops, a remote
// session that drops) ends it: Xlib reports the lost connection and exits.
// Nothing may hold that exit up (an exit handler waiting on a thread that is
// itself stuck inside Xlib would), and the game must not crash on the way.
// Both in the menu (light frames, swapped on the spot) and watching a
// recorded match (a round's frames, which a software renderer hands to the
// thread that puts them into the window).
TEST(RobustStartup, EndsWhenItsDisplayGoesAway)
{
    if (!GameFolder::Generated()) GTEST_SKIP() << "no generated game data in " << GameFolder::Source();
    const std::string replay = std::string(FUSEWICK_SOURCE_DIR) + "/shell/loop/tests/golden/draw-chain.fwreplay";
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--replay", replay}}) {
        SCOPED_TRACE(arguments.empty() ? "the menu" : "a recorded match");
        const GameFolder folder;
        // The screen of the frame's size: full screen, the frames are the window's unscaled.
        testsupport::XvfbServer xvfb("800x600x24");
        ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";
        GameProcess game(folder.Path(), arguments);
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(WaitForStartUp(game, folder)) << "start-up did not finish:\n" << folder.Log();
        std::this_thread::sleep_for(1500ms);  // frames are being shown
        ASSERT_TRUE(game.Running()) << game.Output();

        xvfb.Stop();
        const std::optional<int> status = game.WaitForExit(10s);
        ASSERT_TRUE(status.has_value()) << "the game still runs 10 s after its display went:\n" << game.Output();
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ":\n" << game.Output();
    }
}

class RobustDamagedStartup : public testing::TestWithParam<DamagedFile> {};

TEST_P(RobustDamagedStartup, ReportsTheFilePlaysAndClosesCleanly)
{
    const GameFolder folder(GetParam());
    StartPlayAndClose(folder);
    EXPECT_TRUE(LogReportsFailureOf(folder.Log(), GetParam().path)) << folder.Log();
}

// The sanitizer build starts the game some three times slower, the fuzz
// targets already feed every reader empty input under the sanitizers, and a
// missing file stops a reader at its first step: there each file is only cut
// to half, the damage that takes a reader furthest into a file.
std::vector<DamagedFile> EveryDamage()
{
#ifdef FUSEWICK_SANITIZED
    constexpr Damage kDamages[] = {Damage::Halved};
#else
    constexpr Damage kDamages[] = {Damage::Removed, Damage::Emptied, Damage::Halved};
#endif
    std::vector<DamagedFile> cases;
    for (const std::string& file : GameFolder::DataFiles())
        for (const Damage damage : kDamages) cases.push_back({file, damage});
#ifndef FUSEWICK_SANITIZED
    // One file of each reader as something that is not a file: a folder would
    // throw out of a stream read, a FIFO would block its open for ever.
    for (const char* file : {"models/scene.geo", "models/player1.md2", "models/kockas.ase", "models/level.txt",
                             "textures/background.jpg", "textures/font.bmp", "sounds/explode.wav",
                             "sounds/music.mp3"})
        for (const Damage damage : {Damage::Folder, Damage::Fifo}) cases.push_back({file, damage});
    for (const char* file : {"textures/background.jpg", "textures/font.bmp", "sounds/explode.wav"})
        cases.push_back({file, Damage::HugeClaim});
#endif
    return cases;
}

std::string CaseName(const testing::TestParamInfo<DamagedFile>& info)
{
    return TestName(info.param.path + "_" + DamageName(info.param.damage));
}

INSTANTIATE_TEST_SUITE_P(EveryDataFile, RobustDamagedStartup, testing::ValuesIn(EveryDamage()), CaseName);

// The log's name a symbolic link to another file: the game must not write
// through it (it would truncate whatever the link points to).
TEST(RobustStartup, ALinkedLogIsReplacedAndItsTargetKept)
{
    const GameFolder folder;
    const std::filesystem::path target = folder.Path() / "precious.txt";
    { std::ofstream(target) << "keep me"; }
    std::filesystem::create_symlink(target, folder.Path() / "log.txt");
    StartPlayAndClose(folder);
    EXPECT_EQ(ReadFile(target), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(folder.Path() / "log.txt"));
    EXPECT_NE(folder.Log().find("QUORL.1 ENGINE"), std::string::npos) << folder.Log();
}

// The sound effects load while the picture workers convert their first
// surfaces. SDL's first look at the processor, taken from two threads at once,
// once left every effect without a sample converter ("No conversion from
// source format to float available"): about 3 start-ups in 80 on a busy
// machine were silent. Now the program takes that look before any thread
// starts. 200 real start-ups, four at a time under one X server, each watched
// until its music loads (the end of start-up): every one loads all four.
TEST(RobustStartup, EverySoundEffectLoadsInEachOfManyStartUps)
{
    if (!GameFolder::Generated()) GTEST_SKIP() << "no generated game data in " << GameFolder::Source();
    testsupport::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";
    constexpr int kStartUps = 200;
    constexpr int kSideBySide = 4;
    int silent = 0;
    std::string firstSilentLog;
    for (int batch = 0; batch < kStartUps / kSideBySide; ++batch) {
        std::vector<std::unique_ptr<GameFolder>> folders;
        std::vector<std::unique_ptr<GameProcess>> games;
        for (int k = 0; k < kSideBySide; ++k) {
            folders.push_back(std::make_unique<GameFolder>());
            games.push_back(std::make_unique<GameProcess>(folders.back()->Path()));
        }
        for (int k = 0; k < kSideBySide; ++k) {
            const GameFolder& folder = *folders[size_t(k)];
            GameProcess& game = *games[size_t(k)];
            ASSERT_TRUE(WaitForStartUp(game, folder)) << "start-up did not finish:\n" << folder.Log();
            const std::string log = folder.Log();
            if (log.find("Nepodarilo sa nahrat zvuk") == std::string::npos && log.find("music.mp3") != std::string::npos)
                continue;
            if (silent++ == 0) firstSilentLog = log + game.Output();
        }
    }  // each batch's games are ended here
    EXPECT_EQ(silent, 0) << "start-ups with an effect missing, of " << kStartUps << "; the first:\n" << firstSilentLog;
}

}  // namespace
}  // namespace robust
