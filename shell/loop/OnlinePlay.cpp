#include "shell/loop/OnlinePlay.h"

#include "game/GameWorld.h"
#include "game/ReplayLibrary.h"
#include "net/JoinCode.h"
#include "net/Peer.h"
#include "net/Transport.h"
#include "screens/ScreenDrawing.h"
#include "screens/Screens.h"
#include "shell/Graphics.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "shell/RenderStates.h"
#include "shell/loop/Entry.h"
#include "shell/loop/FrameLoop.h"
#include "shell/loop/OnlineGame.h"
#include "shell/loop/ReplaySession.h"
#include "shell/platform/dinput.h"
#include "shell/platform/faults.h"
#include "shell/platform/win.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>

using namespace math;

namespace loop {

namespace {

constexpr double kStepMs = 1000.0 / net::kStepsPerSecond;
constexpr double kHostWaitMs = 120000.0;  // a host gives up on a player who never comes
constexpr double kJoinWaitMs = 15000.0;
constexpr double kSilentPeerMs = 5000.0;  // a peer that sends nothing this long is gone
constexpr uint32_t kMostStepsPerFrame = 4;  // a slow frame catches up at most this far
constexpr double kWinnerShownMs = 2500.0;
constexpr double kNoticeShownMs = 3000.0;

enum class Outcome { Decided, Left, PeerLeft, Desync, Lost, NoPeer, Refused, Cancelled };

// Pumps the window's messages; false once the window is closing.
bool PumpMessages()
{
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

// A frame of two lines on black, while no match runs.
void DrawNotice(const std::string& line1, const std::string& line2)
{
    if (!g_pD3DDevice) return;
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    shell::BlendAlpha();
    screens::g_screens.largeFont.color = screens::kYellow;
    screens::g_screens.largeFont.DrawString(80.0f, 260.0f, line1);
    screens::g_screens.largeFont.Flush();
    screens::g_screens.smallFont.color = screens::kYellow;
    screens::g_screens.smallFont.DrawString(80.0f, 300.0f, line2);
    screens::g_screens.smallFont.Flush();
    shell::BlendOff();
    g_pD3DDevice->EndScene();
    g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

bool EscapePressed()
{
    shell::g_input.ReadKeyboard();
    return shell::g_input.keyPressed[DIK_ESCAPE] != 0;
}

void Send(net::Connection& link, const net::Message& message, bool reliable)
{
    link.Send(net::WriteMessage(message), reliable);
    link.Flush();
}

// Waits for the other machine and agrees on the match. Returns the match id
// and settings, or the outcome that ended the wait.
struct Agreed {
    uint32_t matchId = 0;
    net::MatchSettings settings;
};

std::optional<Agreed> Connect(net::Connection& link, bool host, const std::string& where, const std::string& code,
                              Outcome& outcome)
{
    const double start = PlatformMilliseconds();
    const double limit = host ? kHostWaitMs : kJoinWaitMs;
    while (PlatformMilliseconds() - start < limit) {
        if (!PumpMessages()) {
            outcome = Outcome::Cancelled;
            return std::nullopt;
        }
        if (EscapePressed()) {
            outcome = Outcome::Cancelled;
            return std::nullopt;
        }
        DrawNotice(host ? "WAITING FOR A PLAYER" : "JOINING " + where,
                   host ? "PORT " + where + (code.empty() ? "" : "   JOIN CODE " + code) + "   ESC CANCELS"
                        : "ESC CANCELS");
        for (net::Polled polled = link.Poll(10); polled.event != net::LinkEvent::None; polled = link.Poll(0)) {
            if (polled.event == net::LinkEvent::Connected && !host) {
                net::Message hello;
                hello.type = net::MessageType::Hello;
                Send(link, hello, true);
            }
            if (polled.event == net::LinkEvent::Disconnected) {
                outcome = polled.refused ? Outcome::Refused : Outcome::Lost;
                return std::nullopt;
            }
            if (polled.event != net::LinkEvent::Received) continue;
            const std::optional<net::Message> message = net::ReadMessage(polled.View());
            if (!message) continue;
            if (host && message->type == net::MessageType::Hello) {
                std::random_device random;
                net::Message welcome;
                welcome.type = net::MessageType::Welcome;
                welcome.matchId = random();
                welcome.settings.seed = random();
                welcome.settings.bonusesPerKind = uint8_t(screens::g_screens.bonusOption);
                welcome.settings.wallCount = uint8_t(screens::g_screens.wallsOption);
                welcome.settings.winsNeeded = uint8_t(screens::g_screens.winsOption);
                Send(link, welcome, true);
                return Agreed{welcome.matchId, welcome.settings};
            }
            if (!host && message->type == net::MessageType::Welcome) return Agreed{message->matchId, message->settings};
        }
    }
    outcome = host ? Outcome::NoPeer : Outcome::Lost;
    return std::nullopt;
}

struct MatchReport {
    Outcome outcome = Outcome::Left;
    uint32_t desyncStep = 0;
    uint32_t steps = 0;
    double seconds = 0.0;
};

MatchReport PlayMatch(net::Connection& link, bool host, const Agreed& agreed, OnlineGame& game)
{
    game.Begin(agreed.settings);
    // A test's way to make this machine's match differ from the other's.
    if (platform::PlatformFaultSet(platform::kFaultOnlineDesync)) game::g_gameWorld.players[0].position.x += 1.0f;
    net::MatchPeer peer(game, host ? 0 : 1, agreed.matchId);
    shell::LogFormat("sietova hra: zapas %08x sa zacal", agreed.matchId);
    MatchReport report;
    double start = PlatformMilliseconds();
    double lastHeard = start;
    bool waitingLogged = false;
    std::optional<net::ByeReason> sendBye;
    for (;;) {
        if (!PumpMessages()) {
            report.outcome = Outcome::Left;
            sendBye = net::ByeReason::Left;
            break;
        }
        bool lost = false;
        for (net::Polled polled = link.Poll(0); polled.event != net::LinkEvent::None; polled = link.Poll(0)) {
            if (polled.event == net::LinkEvent::Disconnected) lost = true;
            if (polled.event != net::LinkEvent::Received) continue;
            lastHeard = PlatformMilliseconds();
            if (const std::optional<net::Message> message = net::ReadMessage(polled.View())) peer.Take(*message);
            else ++peer.dropped;
        }
        if (peer.PeerLeft()) {
            report.outcome = *peer.PeerLeft() == net::ByeReason::Desync ? Outcome::Desync : Outcome::PeerLeft;
            break;
        }
        if (lost || PlatformMilliseconds() - lastHeard > kSilentPeerMs) {
            report.outcome = Outcome::Lost;
            break;
        }
        const double now = PlatformMilliseconds();
        const uint32_t current = peer.Session().Current();
        const auto dueSteps = uint32_t(std::floor((now - start) / kStepMs)) + 1;
        if (dueSteps <= current) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            continue;
        }
        uint32_t due = dueSteps - current;
        if (due > kMostStepsPerFrame) {
            // Behind (a stall, or a wait for the other machine): the schedule moves on.
            start += double(due - kMostStepsPerFrame) * kStepMs;
            due = kMostStepsPerFrame;
        }
        shell::g_input.ReadKeyboard();
        const uint8_t local = ReadLocalOnlineInput();
        game.DrawStep(current + due - 1);
        bool ran = peer.Frame(local);
        for (uint32_t k = 1; k < due && ran; ++k) ran = peer.ExtraStep(local);
        // Ahead of the other machine: the steps just run count a little longer.
        start += kStepMs * peer.StepStretch() * double(peer.Session().Current() - current);
        if (!ran) {
            if (!waitingLogged) shell::LogWrite("sietova hra: caka sa na spoluhraca");
            // The schedule waits too: the next try, and the next message, a step later.
            start += double(dueSteps - peer.Session().Current()) * kStepMs;
        }
        waitingLogged = !ran;
        link.Send(peer.InputsMessage(), false);
        for (const net::MessageBytes& digest : peer.TakeDigestMessages()) link.Send(digest, true);
        link.Flush();
        if (peer.Desync()) {
            report.outcome = Outcome::Desync;
            report.desyncStep = *peer.Desync();
            sendBye = net::ByeReason::Desync;
            break;
        }
        if (game.Over()) {
            report.outcome = game.Decided() ? Outcome::Decided : Outcome::Left;
            break;
        }
    }
    if (sendBye) {
        net::Message bye;
        bye.type = net::MessageType::Bye;
        bye.matchId = agreed.matchId;
        bye.reason = *sendBye;
        bye.step = peer.Session().Current();
        Send(link, bye, true);
    }
    report.steps = peer.Session().ConfirmedSteps();
    report.seconds = (PlatformMilliseconds() - start) / 1000.0;
    const net::RollbackSession& session = peer.Session();
    shell::LogFormat("sietova hra: %u krokov, %" PRIu64 " navratov (najhlbsi %u krokov), %" PRIu64 " krokov znova, odozva %u ms",
              session.Current(), session.rollbacks, session.deepestRollback, session.stepsRerun, link.RoundTripMs());
    return report;
}

// The winner screen stays up a moment before the game ends.
void ShowWinner()
{
    SetGameKeysHook([] {
        for (uint8_t code : ReplayGameKeys()) shell::g_input.keyDown[code] = shell::g_input.keyPressed[code] = 0;
    });
    const double start = PlatformMilliseconds();
    while (PlatformMilliseconds() - start < kWinnerShownMs && PumpMessages()) RunFrame();
    SetGameKeysHook(nullptr);
}

// A match that ended other than decided says why on the screen a moment.
void ShowNotice(const char* why)
{
    std::string line = why;
    for (char& c : line) c = char(std::toupper(static_cast<unsigned char>(c)));
    const double start = PlatformMilliseconds();
    while (PlatformMilliseconds() - start < kNoticeShownMs && PumpMessages()) {
        DrawNotice("THE ONLINE MATCH IS OVER", line);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

int RunOnline(bool host, const std::string& address, uint16_t port)
{
    // The players' keys, the volumes and, on the host, the match options as the settings keep them.
    LoadSettings();
    StartUp(nullptr);
    if (!g_pD3DDevice) {
        std::fprintf(stderr, "online: no window could be opened to play in\n");
        ShutDown();
        return kExitNoDevice;
    }
    net::Connection link;
    const std::string problem = host ? link.Host(port) : link.Join(address, port);
    if (!problem.empty()) {
        std::fprintf(stderr, "online: %s\n", problem.c_str());
        shell::LogFormat("chyba: sietova hra: %s", problem.c_str());
        ShutDown();
        return 2;
    }
    std::string code;
    if (host) {
        std::printf("online: waiting for a player on UDP port %u\n", unsigned(port));
        if (link.HostsOverIpv6()) std::printf("online: over IPv6 too, on the same port\n");
        for (const uint32_t local : net::LocalIpv4Addresses()) {
            const std::string join = net::MakeJoinCode(local, port);
            if (code.empty()) code = join;
            std::printf("online: join code %s (address %s port %u)\n", join.c_str(), net::FormatIpv4(local).c_str(),
                        unsigned(port));
        }
    } else {
        std::printf("online: joining %s port %u\n", address.c_str(), unsigned(port));
    }
    std::fflush(stdout);
    shell::LogFormat(host ? "sietova hra: caka sa na hraca na porte %u" : "sietova hra: pripaja sa na port %u", unsigned(port));

    Outcome outcome = Outcome::Cancelled;
    const std::optional<Agreed> agreed = Connect(link, host, host ? std::to_string(port) : address, code, outcome);
    MatchReport report;
    report.outcome = outcome;
    OnlineGame game;
    if (agreed) {
        report = PlayMatch(link, host, *agreed, game);
        game.End();
        game.Finish();
        std::filesystem::path saved;
        const std::string notSaved = SaveReplayInto(game::ReplayLibraryFolder(), game.Recorded(), &saved);
        if (!notSaved.empty()) shell::LogFormat("chyba: zaznam zapasu nebol ulozeny: %s", notSaved.c_str());
        const game::Replay& r = game.Recorded();
        const double sent = report.seconds > 0.0 ? double(link.BytesSent()) / report.seconds : 0.0;
        std::printf("online: %zu steps confirmed, score %d-%d, round trip %u ms, %.0f bytes sent a second\n",
                    r.frames.size(), r.score[0], r.score[1], link.RoundTripMs(), sent);
        if (!saved.empty()) std::printf("online: replay saved as %s\n", saved.string().c_str());
        if (report.outcome == Outcome::Decided) ShowWinner();
    }
    const char* ending = "";
    switch (report.outcome) {
    case Outcome::Decided: ending = "the match is decided"; break;
    case Outcome::Left: ending = "the match was left"; break;
    case Outcome::PeerLeft: ending = "the other player left the match"; break;
    case Outcome::Desync: ending = "the two machines' matches differ (a desync): both replays are saved"; break;
    case Outcome::Lost: ending = "the connection to the other player was lost"; break;
    case Outcome::NoPeer: ending = "no player joined"; break;
    case Outcome::Refused: ending = "the host already has a player"; break;
    case Outcome::Cancelled: ending = "cancelled"; break;
    }
    std::printf("online: %s\n", ending);
    std::fflush(stdout);
    if ((agreed && report.outcome != Outcome::Decided) || report.outcome == Outcome::Refused) ShowNotice(ending);
    if (report.outcome == Outcome::Desync) shell::LogFormat("chyba: sietova hra sa rozisla v kroku %u", report.desyncStep);
    else if (report.outcome == Outcome::Lost) shell::LogWrite("chyba: spojenie so spoluhracom sa prerusilo");
    else if (report.outcome == Outcome::Refused) shell::LogWrite("chyba: hostitel uz ma spoluhraca");
    link.Close(300);
    ShutDown();
    switch (report.outcome) {
    case Outcome::Desync: return 1;
    case Outcome::Lost:
    case Outcome::NoPeer:
    case Outcome::Refused: return 4;
    default: return 0;
    }
}

}  // namespace

int HostOnlineMatch(const char* portText)
{
    unsigned port = 0;
    const std::string text = portText ? portText : "";
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || at != text.data() + text.size() || port == 0 || port > 65535) {
        std::fprintf(stderr, "fusewick: --host takes a port, 1-65535\n");
        return 2;
    }
    return RunOnline(true, "", uint16_t(port));
}

int JoinOnlineMatch(const char* addressAndPort)
{
    std::string address;
    uint16_t port = 0;
    uint32_t coded = 0;
    if (addressAndPort && net::ReadJoinCode(addressAndPort, coded, port)) {
        address = net::FormatIpv4(coded);
    } else if (!addressAndPort || !net::SplitAddress(addressAndPort, address, port)) {
        std::fprintf(stderr, "fusewick: --join takes ADDRESS:PORT (the port 1-65535) or the host's join code\n");
        return 2;
    }
    return RunOnline(false, address, port);
}

}  // namespace loop
