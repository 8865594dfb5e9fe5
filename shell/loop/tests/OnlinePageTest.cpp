// The play online page's connection through the real frame loop, each menu
// frame followed by the page's part as the message loop runs them: tries
// refused or lost with their reason, a host's try cancelled, and a match
// joined from the page against a host of the test's own (on a thread of its
// own, over the loopback), which ends with the game back in the main menu.
#include "net/Packet.h"
#include "net/Transport.h"
#include "screens/OnlinePage.h"
#include "screens/tests/ScreensFixtures.h"
#include "shell/loop/FrameLoop.h"
#include "shell/loop/OnlinePlay.h"
#include "shell/loop/tests/ReplayFixtures.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace replaytest {
namespace {

using namespace std::chrono_literals;

// The other machine, hosting: answers the hello with its match, sends its
// player's inputs (no keys) at 60 steps a second from a second after that
// (when the guest's match begins), holds at step 120 for 1.5 s (sending all
// the while: long enough for a slow build's guest to reach the rollback
// window's edge), then, after `byeAfter` steps, says it leaves.
class ScriptedHost {
public:
    static constexpr net::MatchSettings kSettings{0xabcdef01u, 2, 30, 4};

    ScriptedHost(uint16_t port, uint32_t byeAfter) : m_port(port), m_byeAfter(byeAfter)
    {
        m_thread = std::thread([this] { Run(); });
        while (!listening) std::this_thread::sleep_for(1ms);
    }
    ~ScriptedHost()
    {
        m_stop = true;
        m_thread.join();
    }

    std::atomic<bool> listening{false};
    std::atomic<bool> welcomed{false};
    std::atomic<bool> byeSent{false};
    std::atomic<uint32_t> guestSteps{0};  // the guest's steps it has, from step 0 on
    std::atomic<bool> guestLeft{false};   // the guest said it leaves

private:
    void Send(net::Connection& link, const net::Message& message, bool reliable)
    {
        link.Send(net::WriteMessage(message), reliable);
    }

    void Run()
    {
        net::Connection link;
        const bool hosting = link.Host(m_port).empty();
        listening = true;
        if (!hosting) return;
        std::chrono::steady_clock::time_point welcomedAt;
        while (!m_stop) {
            for (net::Polled polled = link.Poll(2); polled.event != net::LinkEvent::None; polled = link.Poll(0)) {
                if (polled.event != net::LinkEvent::Received) continue;
                const std::optional<net::Message> message = net::ReadMessage(polled.View());
                if (!message) continue;
                if (message->type == net::MessageType::Hello && !welcomed) {
                    net::Message welcome;
                    welcome.type = net::MessageType::Welcome;
                    welcome.matchId = kMatchId;
                    welcome.settings = kSettings;
                    Send(link, welcome, true);
                    welcomedAt = std::chrono::steady_clock::now();
                    welcomed = true;
                }
                if (message->type == net::MessageType::Bye && message->matchId == kMatchId &&
                    message->reason == net::ByeReason::Left)
                    guestLeft = true;
                if (message->type == net::MessageType::Inputs && message->step <= guestSteps)
                    guestSteps = std::max<uint32_t>(guestSteps, message->step + message->count);
            }
            if (welcomed && !byeSent) {
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - welcomedAt).count();
                const double played = std::max(0.0, seconds - 1.0);
                const double steady = played < 2.0 ? played * 60.0 : played < 3.5 ? 120.0 : 120.0 + (played - 3.5) * 60.0;
                const uint32_t steps = std::min(m_byeAfter, uint32_t(steady));
                if (steps > 0) {
                    net::Message inputs;
                    inputs.type = net::MessageType::Inputs;
                    inputs.matchId = kMatchId;
                    inputs.step = steps > net::kMostInputsPerMessage ? steps - uint32_t(net::kMostInputsPerMessage) : 0;
                    inputs.count = uint8_t(steps - inputs.step);
                    inputs.received = guestSteps;
                    Send(link, inputs, false);
                }
                if (steps >= m_byeAfter) {
                    net::Message bye;
                    bye.type = net::MessageType::Bye;
                    bye.matchId = kMatchId;
                    bye.reason = net::ByeReason::Left;
                    bye.step = steps;
                    Send(link, bye, true);
                    byeSent = true;
                }
            }
            link.Flush();
        }
        link.Close(100);
    }

    static constexpr uint32_t kMatchId = 0x51515151u;
    uint16_t m_port;
    uint32_t m_byeAfter;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class OnlinePageLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!screenstest::GameDataFolder::Generated()) GTEST_SKIP() << "no generated game data";
        m_driver = std::make_unique<TestDriver>(m_folder.Path());
        screens::g_onlinePage = screens::OnlinePage{};
        screens::g_menuNotice.clear();
        screens::g_screens.inIntro = 0;
        screens::g_screens.inMainMenu = 1;
        screens::g_screens.bonusOption = 5;
        screens::g_screens.wallsOption = 65;
        screens::g_screens.winsOption = 3;
        Press(DIK_N);
        ASSERT_TRUE(screens::g_onlinePage.open);
    }
    void TearDown() override
    {
        if (m_driver) m_driver->ShutDown();
        screens::g_onlinePage = screens::OnlinePage{};
        screens::g_menuNotice.clear();
    }

    // One frame of the message loop: the frame, then the page's part.
    void Frame(std::initializer_list<int> held = {})
    {
        m_driver->Frame(held);
        loop::WatchOnlinePage();
    }
    void Press(int key)
    {
        Frame({key});
        Frame();
    }
    // Asks the page for a try with these fields.
    void Ask(bool host, const std::string& port, const std::string& address = "")
    {
        screens::g_onlinePage.host = host;
        screens::g_onlinePage.port = port;
        screens::g_onlinePage.address = address;
        Press(DIK_RETURN);
    }
    // Frames, a millisecond apart, until `done` holds or `limit` passes.
    bool FramesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    GameFolder m_folder;
    std::unique_ptr<TestDriver> m_driver;
};

TEST_F(OnlinePageLoop, ATryThatCannotStartIsRefusedWithItsReason)
{
    net::Connection taken;
    ASSERT_EQ(taken.Host(testsupport::TestPort(1)), "");
    struct Case {
        bool host;
        std::string port;
        std::string address;
        const char* reason;
    };
    const Case cases[] = {
        {true, "0", "", "THE PORT IS A NUMBER FROM 1 TO 65535"},
        {true, "65536", "", "THE PORT IS A NUMBER FROM 1 TO 65535"},
        {true, "", "", "THE PORT IS A NUMBER FROM 1 TO 65535"},
        {false, "27960", "", "TYPE THE HOST'S ADDRESS OR ITS JOIN CODE"},
        {false, "", "127.0.0.1", "THE PORT IS A NUMBER FROM 1 TO 65535"},
        {true, std::to_string(testsupport::TestPort(1)), "", "CANNOT BE LISTENED ON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port + " " + c.address);
        Ask(c.host, c.port, c.address);
        EXPECT_EQ(screens::g_onlinePage.state, screens::OnlineState::Refused);
        EXPECT_NE(screens::g_onlinePage.detail.find(c.reason), std::string::npos) << screens::g_onlinePage.detail;
        EXPECT_TRUE(screens::g_onlinePage.open);
    }
    EXPECT_NE(m_driver->Log().find("chyba: sietova hra:"), std::string::npos);
}

TEST_F(OnlinePageLoop, AHostsTryWaitsWithItsPortAndEscCancelsItAndFreesThePort)
{
    const uint16_t port = testsupport::TestPort(2);
    Ask(true, std::to_string(port));
    ASSERT_EQ(screens::g_onlinePage.state, screens::OnlineState::Waiting);
    EXPECT_EQ(screens::g_onlinePage.detail.rfind("ON UDP PORT " + std::to_string(port), 0), 0u) << screens::g_onlinePage.detail;
    for (const std::string& code : screens::g_onlinePage.joinCodes) EXPECT_EQ(code.rfind("JOIN CODE ", 0), 0u) << code;
    net::Connection other;
    EXPECT_NE(other.Host(port), "");  // the page's try holds it
    Frame();
    EXPECT_EQ(screens::g_onlinePage.state, screens::OnlineState::Waiting);
    Press(DIK_ESCAPE);
    EXPECT_EQ(screens::g_onlinePage.state, screens::OnlineState::Idle);
    EXPECT_EQ(screens::g_onlinePage.detail, "CANCELLED");
    EXPECT_TRUE(screens::g_onlinePage.open);
    net::Connection again;
    EXPECT_EQ(again.Host(port), "");
}

TEST_F(OnlinePageLoop, AJoinThatNoHostAnswersIsLostWhileTheFramesGoOn)
{
    Ask(false, "27960", "127.0.0.1:" + std::to_string(testsupport::TestPort(3)));
    EXPECT_EQ(screens::g_onlinePage.state, screens::OnlineState::Connecting);
    int frames = 0;
    ASSERT_TRUE(FramesUntil([&] {
        ++frames;
        return screens::g_onlinePage.state != screens::OnlineState::Connecting;
    }, 20s));
    EXPECT_EQ(screens::g_onlinePage.state, screens::OnlineState::Lost);
    EXPECT_EQ(screens::g_onlinePage.detail, "THE HOST DID NOT ANSWER");
    EXPECT_GT(frames, 100);  // the menu ran all the while
}

TEST_F(OnlinePageLoop, EscWhileConnectedCancelsAndTheHostHearsTheGuestLeave)
{
    ScriptedHost host(testsupport::TestPort(5), 100000);
    Ask(false, "1", "127.0.0.1:" + std::to_string(testsupport::TestPort(5)));
    ASSERT_TRUE(FramesUntil([] { return screens::g_onlinePage.state == screens::OnlineState::Connected; }));
    Press(DIK_ESCAPE);
    EXPECT_EQ(screens::g_onlinePage.state, screens::OnlineState::Idle);
    EXPECT_EQ(screens::g_onlinePage.detail, "CANCELLED");
    EXPECT_EQ(screens::g_screens.inMenu, 1);  // no match began
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!host.guestLeft && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(host.guestLeft);
    EXPECT_TRUE(game::ListReplays(m_folder.Replays()).empty());
}

TEST_F(OnlinePageLoop, AMatchJoinedFromThePagePlaysTheHostsOptionsWaitsWithANoteAndEndsBackInTheMenu)
{
    // The match runs on the wall clock, as the other machine does.
    platform::SetScriptedClock(false);
    const uint16_t port = testsupport::TestPort(4);
    ScriptedHost host(port, 240);
    // Every frame drawn is read for the waiting note, then its calls dropped.
    int notes = 0;
    int frames = 0;
    loop::SetFrameEndHook([&] {
        platform::AdvanceScriptedClock(TestDriver::kFrameMs);
        ++frames;
        if (screenstest::HasString(screenstest::DrawnStrings(screenstest::ScreenDraws(m_driver->Device())),
                                   "WAITING FOR THE OTHER PLAYER"))
            ++notes;
        testsupport::ClearRecordedCalls(m_driver->Device());
    });
    // ADDRESS:PORT: its own port, not the page's.
    Ask(false, "1", "127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(FramesUntil([] { return screens::g_onlinePage.state == screens::OnlineState::Connected; }));
    EXPECT_LT(screens::g_onlinePage.roundTripMs, 1000u);
    const int framesConnected = frames;
    ASSERT_TRUE(FramesUntil([] { return !screens::g_menuNotice.empty(); }, 30s));
    EXPECT_TRUE(host.byeSent);
    EXPECT_GT(host.guestSteps, 30u);  // the guest's inputs reached the host
    EXPECT_GT(frames - framesConnected, 100);
    EXPECT_GT(notes, 0);

    EXPECT_EQ(screens::g_menuNotice, "THE OTHER PLAYER LEFT THE ONLINE MATCH");
    EXPECT_EQ(screens::g_screens.inMenu, 1);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
    EXPECT_FALSE(screens::g_onlinePage.open);
    // The menu's own options, which the host's gave way to for the match.
    EXPECT_EQ(screens::g_screens.bonusOption, 5);
    EXPECT_EQ(screens::g_screens.wallsOption, 65);
    EXPECT_EQ(screens::g_screens.winsOption, 3);
    const auto saved = game::ListReplays(m_folder.Replays());
    ASSERT_EQ(saved.size(), 1u);
    game::Replay replay;
    ASSERT_EQ(game::ReadReplayFile(saved[0].string(), replay), "");
    EXPECT_EQ(replay.bonusesPerKind, ScriptedHost::kSettings.bonusesPerKind);
    EXPECT_EQ(replay.wallCount, ScriptedHost::kSettings.wallCount);
    EXPECT_EQ(replay.winsNeeded, ScriptedHost::kSettings.winsNeeded);
    EXPECT_GT(replay.frames.size(), 100u);
    EXPECT_FALSE(replay.ended);

    // The menu shows the notice and goes on as before: it runs its frames.
    loop::SetFrameEndHook([] { platform::AdvanceScriptedClock(TestDriver::kFrameMs); });
    testsupport::ClearRecordedCalls(m_driver->Device());
    Frame();
    EXPECT_TRUE(screenstest::HasString(screenstest::DrawnStrings(screenstest::ScreenDraws(m_driver->Device())),
                                       "THE OTHER PLAYER LEFT THE ONLINE MATCH"));
    Press(DIK_DOWN);
    EXPECT_TRUE(screens::g_menuNotice.empty());
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kBonusItem);
}

}  // namespace
}  // namespace replaytest
