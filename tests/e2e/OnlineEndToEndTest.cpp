// Two real games, each under its own X server with real key presses, play an
// online match over the loopback interface (the second joins by a join code): the host's player bombs itself
// three times (the host's options: three wins end the match), RETURN moves
// the scoreboards on. Both save the match, and the two files verify to the
// same line. Then what ends a match early: two machines whose matches
// differ, a third game that tries to join, and a peer that stops answering.
#include "net/JoinCode.h"
#include "shell/Window.h"
#include "shell/loop/Entry.h"
#include "shell/loop/tests/ReplayFixtures.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include "testsupport/RealGame.h"

#include <netinet/in.h>
#include <sys/socket.h>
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
    std::filesystem::path Output() const { return folder.Path() / "stdout.txt"; }
    std::string Log() const { return ReadText(folder.Path() / "log.txt"); }
};

// Starts the game on a new X server and gives its window the keyboard.
void Start(Player& p, const std::vector<std::string>& arguments)
{
    p.xvfb = std::make_unique<testsupport::XvfbServer>("800x600x24");
    ASSERT_TRUE(p.xvfb->Running());
    p.display = p.xvfb->Display();
    XClient x;
    ASSERT_TRUE(x.Connected());
    p.pid = StartGame(p.folder.Path(), arguments, p.Output());
    std::optional<Window> window;
    ASSERT_TRUE(WaitFor(30s, [&] { return (window = x.FindWindow(shell::kWindowTitle)).has_value(); }));
    ASSERT_TRUE(WaitFor(20s, [&] {
        return RunQuietly({"env", "DISPLAY=" + p.display, "xdotool", "windowfocus", "--sync", std::to_string(*window)}) == 0;
    }));
}

// The exit code of a process that exited; -1 for one a signal ended.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Both games end with exit code `code` within 30 s, each with one replay
// saved; `a` and `b` are what verifying the host's and the guest's says.
void ExpectBothEndedAndSaved(Player& host, Player& guest, int code, replaytest::VerifyRun& a, replaytest::VerifyRun& b)
{
    const std::optional<int> hostStatus = WaitForExit(host.pid, 30s);
    const std::optional<int> guestStatus = WaitForExit(guest.pid, 30s);
    ASSERT_TRUE(hostStatus && guestStatus) << "a game did not end with the match";
    EXPECT_EQ(ExitCode(*hostStatus), code);
    EXPECT_EQ(ExitCode(*guestStatus), code);
    const auto hostSaved = game::ListReplays(host.folder.Replays());
    const auto guestSaved = game::ListReplays(guest.folder.Replays());
    ASSERT_EQ(hostSaved.size(), 1u);
    ASSERT_EQ(guestSaved.size(), 1u);
    a = replaytest::RunVerify(host.folder.Path(), hostSaved[0]);
    b = replaytest::RunVerify(guest.folder.Path(), guestSaved[0]);
}

// A port of this test run's own, a different one for each test.
uint16_t TestPort()
{
    static int tests = 0;
    return uint16_t(20000 + (getpid() * 7 + tests++) % 30000);
}

class OnlineRealGame : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // The waits are timed for a game at its own speed; a sanitized one
        // runs several times slower.
        GTEST_SKIP() << "the online matches of real games run on the normal build";
#endif
        if (RunQuietly({"sh", "-c", "command -v xdotool"}) != 0) GTEST_SKIP() << "xdotool is needed (scripts/setup.sh installs it)";
    }
};

TEST_F(OnlineRealGame, TwoGamesPlayAMatchOverTheLoopbackAndSaveReplaysThatVerifyAlike)
{
    const uint16_t port = TestPort();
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
    replaytest::VerifyRun a, b;
    ASSERT_NO_FATAL_FAILURE(ExpectBothEndedAndSaved(host, guest, 0, a, b));
    EXPECT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(a.output.rfind("replay ok: ", 0), 0u) << a.output;
    EXPECT_NE(a.output.find("score 0-3"), std::string::npos) << a.output;
    EXPECT_EQ(a.output, b.output);
    EXPECT_NE(host.Log().find("sietova hra: zapas"), std::string::npos);
}

TEST_F(OnlineRealGame, MatchesThatDifferEndOnBothWithTheDesyncMessageAndBothReplaysSaved)
{
    const uint16_t port = TestPort();
    Player host, guest;
    Start(host, {"--host", std::to_string(port)});
    // The joining game starts its match from a world of its own.
    setenv("FUSEWICK_TEST_FAULTS", "online-desync", 1);
    Start(guest, {"--join", "127.0.0.1:" + std::to_string(port)});
    unsetenv("FUSEWICK_TEST_FAULTS");
    // The first digests are compared a second into the match; the message stays up three.
    // The two files tell which machine went astray: the host's match plays
    // back as it was recorded, the joining game's does not.
    replaytest::VerifyRun a, b;
    ASSERT_NO_FATAL_FAILURE(ExpectBothEndedAndSaved(host, guest, 1, a, b));
    EXPECT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(b.status, 1) << b.output;
    for (const Player* p : {&host, &guest}) {
        EXPECT_NE(ReadText(p->Output()).find("online: the two machines' matches differ (a desync): both replays are saved"),
                  std::string::npos)
            << ReadText(p->Output());
        EXPECT_NE(p->Log().find("chyba: sietova hra sa rozisla"), std::string::npos);
    }
}

// The host and a guest that joins at `guestJoins` play; a third game that
// joins at `thirdJoins` is told at once (not left to time out, 15 s) that the
// host has a player, and saves nothing; the match goes on, walks on both,
// until the host or the guest leaves it (ESC, RETURN), and both save it alike.
void PlayWhileAThirdIsRefused(const std::string& guestJoins, const std::string& thirdJoins, bool hostLeaves)
{
    const std::string port = std::to_string(TestPort());
    Player host, guest, third;
    Start(host, {"--host", port});
    Start(guest, {"--join", guestJoins + ":" + port});
    std::this_thread::sleep_for(2s);  // connected, the match begun
    Start(third, {"--join", thirdJoins + ":" + port});
    const auto asked = std::chrono::steady_clock::now();
    const std::optional<int> thirdStatus = WaitForExit(third.pid, 20s);
    ASSERT_TRUE(thirdStatus) << "the third game did not end";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    EXPECT_EQ(ExitCode(*thirdStatus), 4);
    EXPECT_NE(ReadText(third.Output()).find("online: the host already has a player"), std::string::npos)
        << ReadText(third.Output());
    EXPECT_TRUE(game::ListReplays(third.folder.Replays()).empty());

    Hold(guest.display, "w", 0.4);
    Hold(host.display, "Up", 0.4);
    Player& leaver = hostLeaves ? host : guest;
    Hold(leaver.display, "Escape", 0.2);
    Hold(leaver.display, "Return", 0.2);
    replaytest::VerifyRun a, b;
    ASSERT_NO_FATAL_FAILURE(ExpectBothEndedAndSaved(host, guest, 0, a, b));
    EXPECT_NE(ReadText(leaver.Output()).find("online: the match was left"), std::string::npos) << ReadText(leaver.Output());
    EXPECT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(a.output, b.output);
}

TEST_F(OnlineRealGame, AThirdGameThatTriesToJoinIsRefusedAndTheMatchGoesOn)
{
    PlayWhileAThirdIsRefused("127.0.0.1", "127.0.0.1", true);
}

TEST_F(OnlineRealGame, AGameJoinsOverIpv6AndPlaysAThirdOverIpv4IsRefused)
{
    const int probe = socket(AF_INET6, SOCK_DGRAM, 0);
    sockaddr_in6 loopback{};
    loopback.sin6_family = AF_INET6;
    loopback.sin6_addr = in6addr_loopback;
    const bool ipv6 = probe >= 0 && bind(probe, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) == 0;
    if (probe >= 0) close(probe);
    if (!ipv6) GTEST_SKIP() << "this machine has no IPv6 loopback";
    PlayWhileAThirdIsRefused("[::1]", "127.0.0.1", false);
}

TEST_F(OnlineRealGame, APeerThatStopsAnsweringIsTimedOutWithAMessageAfterFiveSeconds)
{
    const uint16_t port = TestPort();
    Player host, guest;
    Start(host, {"--host", std::to_string(port)});
    Start(guest, {"--join", "127.0.0.1:" + std::to_string(port)});
    std::this_thread::sleep_for(2s);  // connected, the match begun
    ASSERT_NE(host.Log().find("sietova hra: zapas"), std::string::npos);
    kill(guest.pid, SIGSTOP);
    const auto stopped = std::chrono::steady_clock::now();
    // The host's match ends when its summary line is written.
    ASSERT_TRUE(WaitFor(15s, [&] { return host.Log().find(" krokov, ") != std::string::npos; }));
    const auto waited = std::chrono::steady_clock::now() - stopped;
    EXPECT_GE(waited, 4500ms) << "a peer is given 5 s";
    EXPECT_LE(waited, 6500ms) << "a peer is given 5 s";
    const std::optional<int> hostStatus = WaitForExit(host.pid, 15s);
    ASSERT_TRUE(hostStatus);
    EXPECT_EQ(ExitCode(*hostStatus), 4);
    EXPECT_NE(ReadText(host.Output()).find("online: the connection to the other player was lost"), std::string::npos)
        << ReadText(host.Output());
    EXPECT_NE(host.Log().find("chyba: spojenie so spoluhracom sa prerusilo"), std::string::npos);
    EXPECT_EQ(game::ListReplays(host.folder.Replays()).size(), 1u);
    // The stopped game, let go, finds itself alone and ends too.
    kill(guest.pid, SIGCONT);
    const std::optional<int> guestStatus = WaitForExit(guest.pid, 20s);
    ASSERT_TRUE(guestStatus) << "the game let go hung";
    EXPECT_EQ(ExitCode(*guestStatus), 4);
    EXPECT_NE(ReadText(guest.Output()).find("online: the connection to the other player was lost"), std::string::npos)
        << ReadText(guest.Output());
}

}  // namespace
