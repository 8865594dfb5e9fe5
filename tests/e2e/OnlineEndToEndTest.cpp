// Two real games, each under its own X server with real key presses, play an
// online match over the loopback interface (the second joins by a join code): the host's player bombs itself
// three times (the host's options: three wins end the match), RETURN moves
// the scoreboards on. Both save the match, and the two files verify to the
// same line.
#include "net/JoinCode.h"
#include "shell/Window.h"
#include "shell/loop/Entry.h"
#include "shell/loop/tests/ReplayFixtures.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include "testsupport/RealGame.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace realgame;

int RunQuietly(const std::vector<std::string>& command)
{
    std::string line;
    for (const std::string& word : command) line += "'" + word + "' ";
    return std::system((line + ">/dev/null 2>&1").c_str());
}

// A key held for `seconds` on one X server.
void Hold(const std::string& display, const std::string& key, double seconds)
{
    RunQuietly({"env", "DISPLAY=" + display, "xdotool", "keydown", key});
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    RunQuietly({"env", "DISPLAY=" + display, "xdotool", "keyup", key});
    std::this_thread::sleep_for(150ms);
}

struct Player {
    std::unique_ptr<testsupport::XvfbServer> xvfb;
    replaytest::GameFolder folder;
    pid_t pid = -1;
    std::string display;
};

// Starts the game on a new X server and gives its window the keyboard.
void Start(Player& p, const std::vector<std::string>& arguments)
{
    p.xvfb = std::make_unique<testsupport::XvfbServer>("800x600x24");
    ASSERT_TRUE(p.xvfb->Running());
    p.display = p.xvfb->Display();
    XClient x;
    ASSERT_TRUE(x.Connected());
    p.pid = StartGame(p.folder.Path(), arguments);
    std::optional<Window> window;
    ASSERT_TRUE(WaitFor(30s, [&] { return (window = x.FindWindow(shell::kWindowTitle)).has_value(); }));
    ASSERT_TRUE(WaitFor(20s, [&] {
        return RunQuietly({"env", "DISPLAY=" + p.display, "xdotool", "windowfocus", "--sync", std::to_string(*window)}) == 0;
    }));
}

TEST(OnlineRealGame, TwoGamesPlayAMatchOverTheLoopbackAndSaveReplaysThatVerifyAlike)
{
#if defined(__SANITIZE_ADDRESS__)
    // The key holds are timed for a game at its own speed; a sanitized one
    // runs several times slower.
    GTEST_SKIP() << "the online match with real keys runs on the normal build";
#endif
    if (RunQuietly({"sh", "-c", "command -v xdotool"}) != 0) GTEST_SKIP() << "xdotool is needed (scripts/setup.sh installs it)";
    const uint16_t port = uint16_t(20000 + getpid() % 30000);
    Player host, guest;
    Start(host, {"--host", std::to_string(port)});
    // The guest joins by the join code of the loopback address and the port.
    Start(guest, {"--join", net::MakeJoinCode(0x7F000001u, port)});
    std::this_thread::sleep_for(2s);  // connected, the match begun
    for (int round = 0; round < 3; ++round) {
        // The guest walks a little; the host drops a bomb where it stands and stays.
        Hold(guest.display, "w", 0.4);
        Hold(host.display, "Control_R", 0.2);
        std::this_thread::sleep_for(5s);  // the fuse, the blast, the scoreboard fading in
        Hold(host.display, "Return", 0.2);
        std::this_thread::sleep_for(2s);  // the next round fades in
    }
    const std::optional<int> hostStatus = WaitForExit(host.pid, 30s);
    const std::optional<int> guestStatus = WaitForExit(guest.pid, 30s);
    ASSERT_TRUE(hostStatus && guestStatus) << "a game did not end with the match";
    EXPECT_EQ(*hostStatus, 0);
    EXPECT_EQ(*guestStatus, 0);
    const auto hostSaved = game::ListReplays(host.folder.Replays());
    const auto guestSaved = game::ListReplays(guest.folder.Replays());
    ASSERT_EQ(hostSaved.size(), 1u);
    ASSERT_EQ(guestSaved.size(), 1u);
    const replaytest::VerifyRun a = replaytest::RunVerify(host.folder.Path(), hostSaved[0]);
    const replaytest::VerifyRun b = replaytest::RunVerify(guest.folder.Path(), guestSaved[0]);
    EXPECT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(a.output.rfind("replay ok: ", 0), 0u) << a.output;
    EXPECT_NE(a.output.find("score 0-3"), std::string::npos) << a.output;
    EXPECT_EQ(a.output, b.output);
    EXPECT_NE(ReadText(host.folder.Path() / "log.txt").find("sietova hra: zapas"), std::string::npos);
}

}  // namespace
