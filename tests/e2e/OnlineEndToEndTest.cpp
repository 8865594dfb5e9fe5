// Two real games, each under its own X server with real key presses, play an
// online match over the loopback interface (the second joins by a join code): the host's player bombs itself
// three times (the host's options: three wins end the match), RETURN moves
// the scoreboards on. Both save the match, and the two files verify to the
// same line. Then what ends a match early: two machines whose matches
// differ, a third game that tries to join, and a peer that stops answering.
// Started from the command line, both games end with the match; last, two
// games start one from the play online page and both come back to the menu.
#include "net/JoinCode.h"
#include "shell/Window.h"
#include "shell/loop/Entry.h"
#include "shell/loop/tests/ReplayFixtures.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include "tests/e2e/EndToEndFixture.h"

#include <netinet/in.h>
#include <signal.h>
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
void Start(Player& p, const std::vector<std::string>& arguments = {})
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

// A free port, a different one at each call.
uint16_t TestPort() { return testsupport::FreeUdpPort(); }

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

// What a player's X server shows, kept under build/e2e-online-page/.
e2e::Screenshot Shot(const Player& p, const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(FUSEWICK_BINARY_DIR) / "e2e-online-page";
    std::filesystem::create_directories(folder);
    setenv("DISPLAY", p.display.c_str(), 1);
    e2e::Screenshot shot(folder / (name + ".png"));
    EXPECT_TRUE(shot.Taken()) << name;
    return shot;
}

// Screenshots every 200 ms until `ready` holds for one or `limit` passes; the last is kept.
e2e::Screenshot ShotWhen(const Player& p, const std::string& name, std::chrono::milliseconds limit,
                         const std::function<bool(const e2e::Screenshot&)>& ready)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        e2e::Screenshot shot = Shot(p, name);
        if (ready(shot) || std::chrono::steady_clock::now() > end) return shot;
        std::this_thread::sleep_for(200ms);
    }
}

// Types text into the page: digits, letters, dots and colons (the colon's key, unshifted).
void Type(const Player& p, const std::string& text)
{
    for (const char c : text) {
        const std::string key = c == '.' ? "period" : c == ':' ? "semicolon" : std::string(1, c);
        Hold(p.display, key, 0.1);
    }
}

bool MenuShown(const e2e::Screenshot& s) { return s.Share(e2e::kCaptions[e2e::kStartItem], e2e::CaptionRed) > 0.15; }

// The page's state line (y 300 to 322), in yellow.
constexpr e2e::Region kStateLine{40, 300, 500, 322};
// The waiting note's text over the game (y 204 to 226).
constexpr e2e::Region kNoteBand{180, 204, 620, 226};
// The main menu's notice of the last online match, under the logo.
constexpr e2e::Region kNoticeBand{200, 186, 600, 202};

TEST_F(OnlineRealGame, TwoGamesStartAMatchFromThePlayOnlinePageAndBothComeBackToTheMenu)
{
    if (RunQuietly({"sh", "-c", "command -v import convert"}) != 0)
        GTEST_SKIP() << "ImageMagick is needed (scripts/setup.sh installs it)";
    const std::string port = std::to_string(TestPort());
    Player host, guest;
    for (Player* p : {&host, &guest}) {
        Start(*p);
        ASSERT_FALSE(HasFatalFailure());
        std::this_thread::sleep_for(1s);
        Hold(p->display, "space", 0.3);  // the opening
        ASSERT_TRUE(MenuShown(ShotWhen(*p, p == &host ? "01_host_menu" : "05_guest_menu", 15s, MenuShown)));
        Hold(p->display, "n", 0.3);
    }
    // The host: its port typed over the page's, then RETURN; it waits.
    Hold(host.display, "Down", 0.2);
    for (int k = 0; k < 5; ++k) Hold(host.display, "BackSpace", 0.1);
    Type(host, port);
    Hold(host.display, "Return", 0.2);
    const e2e::Screenshot waiting = ShotWhen(host, "02_host_waiting", 5s, [](const e2e::Screenshot& s) {
        return s.Share(kStateLine, e2e::Yellow) > 0.05;
    });
    EXPECT_GT(waiting.Share(kStateLine, e2e::Yellow), 0.05) << "no state line on the host's page";
    // The guest: joining, the host's address and port typed, then RETURN.
    Hold(guest.display, "Right", 0.2);
    Hold(guest.display, "Down", 0.2);
    Hold(guest.display, "Down", 0.2);
    Type(guest, "127.0.0.1:" + port);
    Hold(guest.display, "Return", 0.2);
    const e2e::Screenshot connected = Shot(guest, "06_guest_connected");
    EXPECT_GT(connected.Share(kStateLine, e2e::Yellow), 0.05) << "no state line on the guest's page";
    const e2e::Screenshot playing = ShotWhen(guest, "07_guest_playing", 10s, [](const e2e::Screenshot& s) {
        return s.Share(e2e::kArena, e2e::Slate) > 0.05;
    });
    ASSERT_GT(playing.Share(e2e::kArena, e2e::Slate), 0.05) << "the match did not begin";
    std::this_thread::sleep_for(1s);
    // The guest stopped a moment (less than the 5 s a silent peer has): the
    // host runs to the edge of the rollback window and waits there, its last
    // frame shown with the note over it.
    kill(guest.pid, SIGSTOP);
    const e2e::Screenshot note = ShotWhen(host, "03_host_waiting_note", 3s, [](const e2e::Screenshot& s) {
        return s.Share(kNoteBand, e2e::Yellow) > 0.04;
    });
    kill(guest.pid, SIGCONT);
    EXPECT_GT(note.Share(kNoteBand, e2e::Yellow), 0.04) << "no waiting note";
    EXPECT_GT(note.Share(e2e::kArena, e2e::Slate), 0.05) << "the arena is not shown under the note";
    std::this_thread::sleep_for(1s);
    for (int round = 0; round < 3; ++round) {
        Hold(guest.display, "w", 0.4);
        Hold(host.display, "Control_R", 0.2);
        std::this_thread::sleep_for(5s);
        if (round == 0) Shot(host, "04_host_scoreboard");
        Hold(host.display, "Return", 0.2);
        std::this_thread::sleep_for(2s);
    }
    // The winner screen a moment, then both are back in the main menu with the notice.
    for (Player* p : {&host, &guest}) {
        const bool isHost = p == &host;
        const e2e::Screenshot menu = ShotWhen(*p, isHost ? "08_host_back_in_menu" : "09_guest_back_in_menu", 20s,
                                              [](const e2e::Screenshot& s) { return MenuShown(s); });
        EXPECT_TRUE(MenuShown(menu)) << (isHost ? "host" : "guest") << " is not back in the menu";
        EXPECT_GT(menu.Share(kNoticeBand, e2e::Yellow), 0.02) << (isHost ? "host" : "guest") << ": no notice";
        EXPECT_EQ(waitpid(p->pid, nullptr, WNOHANG), 0) << "the game ended with the match";
    }
    const auto hostSaved = game::ListReplays(host.folder.Replays());
    const auto guestSaved = game::ListReplays(guest.folder.Replays());
    ASSERT_EQ(hostSaved.size(), 1u);
    ASSERT_EQ(guestSaved.size(), 1u);
    const replaytest::VerifyRun a = replaytest::RunVerify(host.folder.Path(), hostSaved[0]);
    const replaytest::VerifyRun b = replaytest::RunVerify(guest.folder.Path(), guestSaved[0]);
    EXPECT_EQ(a.status, 0) << a.output;
    EXPECT_NE(a.output.find("score 0-3"), std::string::npos) << a.output;
    EXPECT_EQ(a.output, b.output);
    // Both go on as games do: the menu's exit item ends them.
    for (Player* p : {&host, &guest}) {
        for (int k = 0; k < 6; ++k) Hold(p->display, "Down", 0.2);
        Hold(p->display, "Return", 0.2);
    }
    const std::optional<int> hostStatus = WaitForExit(host.pid, 20s);
    const std::optional<int> guestStatus = WaitForExit(guest.pid, 20s);
    ASSERT_TRUE(hostStatus && guestStatus) << "a game did not end on the exit item";
    EXPECT_EQ(*hostStatus, 0);
    EXPECT_EQ(*guestStatus, 0);
}

}  // namespace
