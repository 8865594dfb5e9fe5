#include "shell/loop/OnlinePlay.h"

#include "game/GameWorld.h"
#include "game/ReplayLibrary.h"
#include "net/JoinCode.h"
#include "net/Peer.h"
#include "net/StepSchedule.h"
#include "net/Transport.h"
#include "screens/OnlinePage.h"
#include "screens/ScreenDrawing.h"
#include "screens/Screens.h"
#include "shell/Graphics.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "shell/RenderStates.h"
#include "shell/loop/Entry.h"
#include "shell/loop/FrameLoop.h"
#include "shell/loop/OnlineGame.h"
#include "shell/loop/ReplayPlayback.h"
#include "shell/loop/ReplaySession.h"
#include "shell/platform/dinput.h"
#include "shell/platform/faults.h"
#include "shell/platform/job_pool.h"
#include "shell/platform/win.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

using namespace math;

namespace loop {

namespace {

constexpr double kHostWaitMs = 120000.0;  // a host gives up on a player who never comes
constexpr double kJoinWaitMs = 15000.0;
constexpr double kSilentPeerMs = 5000.0;  // a peer that sends nothing this long is gone
constexpr double kWinnerShownMs = 2500.0;
constexpr double kEndHeardWaitMs = 1000.0;  // after the screens, for the other machine to say it has the end
constexpr double kNoticeShownMs = 3000.0;
constexpr double kConnectedShownMs = 1000.0;  // the page shows the round trip before the match begins
constexpr size_t kMostEarlyMessages = 256;     // kept from the other machine while the page shows it
constexpr const char* kWaitingNote = "WAITING FOR THE OTHER PLAYER";

enum class Outcome { Decided, Left, PeerLeft, Desync, Lost, NoPeer, Refused, Cancelled };

bool g_windowClosing = false;  // a quit message was taken from the queue

// Pumps the window's messages; false once the window is closing.
bool PumpMessages()
{
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            g_windowClosing = true;
            return false;
        }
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
    shell::LogDeviceReports();
}

std::string Capitals(std::string text)
{
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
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

// The match id and settings both machines play.
struct Agreed {
    uint32_t matchId = 0;
    net::MatchSettings settings;
};

// The agreement on the match, from the link's events as they come: the
// joining player says hello once connected, the host answers with the match
// (its options as the settings keep them, and a seed of its own).
struct Handshake {
    bool host = false;
    std::optional<Agreed> agreed;
    bool lost = false;     // the link went down before the agreement
    bool refused = false;  // by a host that already has a player

    // Takes the link's events until the match is agreed or none is left, the
    // first waited for at most `waitMs`.
    void Poll(net::Connection& link, uint32_t waitMs)
    {
        for (net::Polled polled = link.Poll(waitMs); polled.event != net::LinkEvent::None; polled = link.Poll(0)) {
            if (polled.event == net::LinkEvent::Connected && !host) {
                net::Message hello;
                hello.type = net::MessageType::Hello;
                Send(link, hello, true);
            }
            if (polled.event == net::LinkEvent::Disconnected) {
                lost = true;
                refused = polled.refused;
                return;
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
                agreed = Agreed{welcome.matchId, welcome.settings};
                return;
            }
            if (!host && message->type == net::MessageType::Welcome) {
                agreed = Agreed{message->matchId, message->settings};
                return;
            }
        }
    }
};

// Waits for the other machine and agrees on the match. Returns the match id
// and settings, or the outcome that ended the wait.
std::optional<Agreed> Connect(net::Connection& link, bool host, const std::string& where, const std::string& code,
                              Outcome& outcome)
{
    const double start = PlatformMilliseconds();
    const double limit = host ? kHostWaitMs : kJoinWaitMs;
    Handshake handshake;
    handshake.host = host;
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
        handshake.Poll(link, 10);
        if (handshake.lost) {
            outcome = handshake.refused ? Outcome::Refused : Outcome::Lost;
            return std::nullopt;
        }
        if (handshake.agreed) return handshake.agreed;
    }
    outcome = host ? Outcome::NoPeer : Outcome::Lost;
    return std::nullopt;
}

// A match that ended in its confirmed steps (decided, or left through the
// exit prompt) ends so on the other machine only once it has this machine's
// inputs up to the end, and those go unreliably: the last may be lost. So
// while the winner screen or the notice shows, the link is served (what
// comes is taken, and ENet acknowledges and resends) and the inputs go out
// again once a step; the link is closed once the other machine has said it
// has them all, or kEndHeardWaitMs after the screens.
class MatchEnd {
public:
    MatchEnd(net::Connection& link, std::unique_ptr<net::MatchPeer> peer, uint32_t steps)
        : m_link(link), m_peer(std::move(peer)), m_steps(steps)
    {
    }
    // Once a frame of the screens after the match.
    void Serve()
    {
        for (net::Polled polled = m_link.Poll(0); polled.event != net::LinkEvent::None; polled = m_link.Poll(0)) {
            if (polled.event == net::LinkEvent::Disconnected) m_gone = true;
            if (polled.event != net::LinkEvent::Received) continue;
            if (const std::optional<net::Message> message = net::ReadMessage(polled.View())) m_peer->Take(*message);
        }
        const double now = PlatformMilliseconds();
        if (m_gone || now - m_lastSentMs < net::kStepMs) return;
        m_lastSentMs = now;
        m_link.Send(m_peer->EndFrame(), false);
        m_link.Flush();
    }
    // Before the link closes: serves it until the other machine has the end.
    void WaitHeard()
    {
        const double start = PlatformMilliseconds();
        while (!m_gone && !m_peer->PeerLeft() && !m_peer->EndHeard(m_steps) &&
               PlatformMilliseconds() - start < kEndHeardWaitMs) {
            Serve();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

private:
    net::Connection& m_link;
    std::unique_ptr<net::MatchPeer> m_peer;
    uint32_t m_steps;
    double m_lastSentMs = -net::kStepMs;
    bool m_gone = false;
};

struct MatchReport {
    Outcome outcome = Outcome::Left;
    uint32_t desyncStep = 0;
    uint32_t steps = 0;
    double seconds = 0.0;
    std::unique_ptr<MatchEnd> end;  // a match that ended in its confirmed steps
};

void ServeTheEnd(const MatchReport& report)
{
    if (report.end) report.end->Serve();
}

void WaitTillTheEndIsHeard(const MatchReport& report)
{
    if (report.end) report.end->WaitHeard();
}

// Plays the agreed match to its end; `early` are the other machine's messages
// that came before it began.
MatchReport PlayMatch(net::Connection& link, bool host, const Agreed& agreed, OnlineGame& onlineGame,
                      const std::vector<net::Message>& early = {})
{
    onlineGame.Begin(agreed.settings);
    // A test's way to make this machine's match differ from the other's.
    if (platform::PlatformFaultSet(platform::kFaultOnlineDesync)) game::g_gameWorld.players[0].position.x += 1.0f;
    auto ownPeer = std::make_unique<net::MatchPeer>(onlineGame, host ? 0 : 1, agreed.matchId);
    net::MatchPeer& peer = *ownPeer;
    for (const net::Message& message : early)
        if (!peer.Take(message)) ++peer.dropped;
    shell::LogFormat("sietova hra: zapas %08x sa zacal", agreed.matchId);
    MatchReport report;
    net::StepSchedule schedule{PlatformMilliseconds()};
    double lastHeard = schedule.startMs;
    bool waitingLogged = false;
    std::optional<net::ByeReason> sendBye;
    bool endedInSteps = false;  // decided, or left through the exit prompt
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
        const net::StepsDue due = schedule.Due(PlatformMilliseconds(), peer.Session().Current());
        if (due.count == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            continue;
        }
        shell::g_input.ReadKeyboard();
        const uint8_t local = ReadLocalOnlineInput();
        onlineGame.DrawStep(due.current + due.count - 1);
        bool ran = peer.Frame(local);
        for (uint32_t k = 1; k < due.count && ran; ++k) ran = peer.ExtraStep(local);
        schedule.Ran(due, peer.Session().Current(), peer.StepStretch());
        if (!ran) {
            if (!waitingLogged) shell::LogWrite("sietova hra: caka sa na spoluhraca");
            onlineGame.DrawWaiting(peer.Session().Current(), kWaitingNote);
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
        if (onlineGame.Over()) {
            report.outcome = onlineGame.Decided() ? Outcome::Decided : Outcome::Left;
            endedInSteps = true;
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
    report.seconds = (PlatformMilliseconds() - schedule.startMs) / 1000.0;
    const net::RollbackSession& session = peer.Session();
    shell::LogFormat("sietova hra: %u krokov, %" PRIu64 " navratov (najhlbsi %u krokov), %" PRIu64 " krokov znova, odozva %u ms",
              session.Current(), session.rollbacks, session.deepestRollback, session.stepsRerun, link.RoundTripMs());
    if (endedInSteps)
        report.end = std::make_unique<MatchEnd>(link, std::move(ownPeer), uint32_t(onlineGame.Recorded().frames.size()));
    return report;
}

// The winner screen stays up a moment before the game ends.
void ShowWinner(const MatchReport& report)
{
    SetGameKeysHook([] {
        for (uint8_t code : ReplayGameKeys()) shell::g_input.keyDown[code] = shell::g_input.keyPressed[code] = 0;
    });
    const double start = PlatformMilliseconds();
    while (PlatformMilliseconds() - start < kWinnerShownMs && PumpMessages()) {
        RunFrame();
        ServeTheEnd(report);
    }
    SetGameKeysHook(nullptr);
}

// A match that ended other than decided says why on the screen a moment.
void ShowNotice(const char* why, const MatchReport& report)
{
    const std::string line = Capitals(why);
    const double start = PlatformMilliseconds();
    while (PlatformMilliseconds() - start < kNoticeShownMs && PumpMessages()) {
        DrawNotice("THE ONLINE MATCH IS OVER", line);
        ServeTheEnd(report);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

// Saves the confirmed match in the replay library and says on stdout how it went.
void SaveOnlineReplay(const net::Connection& link, const OnlineGame& onlineGame, const MatchReport& report)
{
    std::filesystem::path saved;
    const std::string notSaved = SaveReplayInto(game::ReplayLibraryFolder(), onlineGame.Recorded(), &saved);
    if (!notSaved.empty()) shell::LogFormat("chyba: zaznam zapasu nebol ulozeny: %s", notSaved.c_str());
    const game::Replay& r = onlineGame.Recorded();
    const double sent = report.seconds > 0.0 ? double(link.BytesSent()) / report.seconds : 0.0;
    std::printf("online: %zu steps confirmed, score %d-%d, round trip %u ms, %.0f bytes sent a second\n",
                r.frames.size(), r.score[0], r.score[1], link.RoundTripMs(), sent);
    if (!saved.empty()) std::printf("online: replay saved as %s\n", saved.string().c_str());
}

const char* EndingText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Decided: return "the match is decided";
    case Outcome::Left: return "the match was left";
    case Outcome::PeerLeft: return "the other player left the match";
    case Outcome::Desync: return "the two machines' matches differ (a desync): both replays are saved";
    case Outcome::Lost: return "the connection to the other player was lost";
    case Outcome::NoPeer: return "no player joined";
    case Outcome::Refused: return "the host already has a player";
    case Outcome::Cancelled: break;
    }
    return "cancelled";
}

// Says on stdout and in the log how the match ended.
void ReportEnding(const MatchReport& report)
{
    std::printf("online: %s\n", EndingText(report.outcome));
    std::fflush(stdout);
    if (report.outcome == Outcome::Desync) shell::LogFormat("chyba: sietova hra sa rozisla v kroku %u", report.desyncStep);
    else if (report.outcome == Outcome::Lost) shell::LogWrite("chyba: spojenie so spoluhracom sa prerusilo");
    else if (report.outcome == Outcome::Refused) shell::LogWrite("chyba: hostitel uz ma spoluhraca");
}

std::optional<uint16_t> ReadPort(const std::string& text)
{
    unsigned port = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || at != text.data() + text.size() || port == 0 || port > 65535) return std::nullopt;
    return uint16_t(port);
}

// The host's join codes, each with the address it stands for.
std::vector<std::pair<std::string, uint32_t>> JoinCodes(uint16_t port)
{
    std::vector<std::pair<std::string, uint32_t>> codes;
    for (const uint32_t local : net::LocalIpv4Addresses()) codes.emplace_back(net::MakeJoinCode(local, port), local);
    return codes;
}

void LogWaiting(bool host, uint16_t port)
{
    shell::LogFormat(host ? "sietova hra: caka sa na hraca na porte %u" : "sietova hra: pripaja sa na port %u", unsigned(port));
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
        for (const auto& [join, local] : JoinCodes(port)) {
            if (code.empty()) code = join;
            std::printf("online: join code %s (address %s port %u)\n", join.c_str(), net::FormatIpv4(local).c_str(),
                        unsigned(port));
        }
    } else {
        std::printf("online: joining %s port %u\n", address.c_str(), unsigned(port));
    }
    std::fflush(stdout);
    LogWaiting(host, port);

    Outcome outcome = Outcome::Cancelled;
    const std::optional<Agreed> agreed = Connect(link, host, host ? std::to_string(port) : address, code, outcome);
    MatchReport report;
    report.outcome = outcome;
    OnlineGame onlineGame;
    if (agreed) {
        report = PlayMatch(link, host, *agreed, onlineGame);
        onlineGame.End();
        onlineGame.Finish();
        SaveOnlineReplay(link, onlineGame, report);
        if (report.outcome == Outcome::Decided) ShowWinner(report);
    }
    ReportEnding(report);
    if ((agreed && report.outcome != Outcome::Decided) || report.outcome == Outcome::Refused)
        ShowNotice(EndingText(report.outcome), report);
    WaitTillTheEndIsHeard(report);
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

// --- The play online page's connection ---

// The page's connection, opened on the job pool when it joins (a name may
// keep the resolver a while, and the frames go on meanwhile). The job holds
// it too, so a try cancelled while it runs leaves it to the job.
struct Opening {
    net::Connection link;
    std::string problem;
    std::atomic<bool> done{false};
};

struct PageTry {
    bool host = true;
    std::string address;  // joining
    uint16_t port = 0;
    std::shared_ptr<Opening> opening = std::make_shared<Opening>();
    platform::JobPool::JobId job = 0;
    bool opened = false;     // the link is the page's to poll
    bool connected = false;  // joining: the host answered
    Handshake handshake;
    double startMs = 0.0;
    double agreedMs = 0.0;
    std::vector<net::Message> early;
};

std::unique_ptr<PageTry> g_pageTry;

void PageEnds(screens::OnlineState state, const std::string& detail)
{
    screens::OnlinePage& page = screens::g_onlinePage;
    page.state = state;
    page.detail = Capitals(detail);
    page.joinCodes.clear();
    if (!detail.empty()) shell::LogFormat("chyba: sietova hra: %s", detail.c_str());
    if (g_pageTry && g_pageTry->job != 0 && !g_pageTry->opened) platform::g_jobPool.Cancel(g_pageTry->job);
    g_pageTry.reset();
}

// The other machine, once agreed, hears that this one is gone.
void CancelPageTry()
{
    if (g_pageTry && g_pageTry->handshake.agreed) {
        net::Message bye;
        bye.type = net::MessageType::Bye;
        bye.matchId = g_pageTry->handshake.agreed->matchId;
        bye.reason = net::ByeReason::Left;
        Send(g_pageTry->opening->link, bye, true);
    }
    if (g_pageTry) shell::LogWrite("sietova hra: zrusena");
    PageEnds(screens::OnlineState::Idle, "");
    screens::g_onlinePage.detail = "CANCELLED";
}

void StartPageTry(const screens::OnlineRequest& request)
{
    screens::OnlinePage& page = screens::g_onlinePage;
    const std::optional<uint16_t> port = ReadPort(request.port);
    auto attempt = std::make_unique<PageTry>();
    attempt->host = request.host;
    if (request.host) {
        if (!port) return PageEnds(screens::OnlineState::Refused, "the port is a number from 1 to 65535");
        const std::string problem = attempt->opening->link.Host(*port);
        if (!problem.empty()) return PageEnds(screens::OnlineState::Refused, problem);
        attempt->port = *port;
        attempt->opened = true;
        page.state = screens::OnlineState::Waiting;
        page.detail = "ON UDP PORT " + std::to_string(*port) + (attempt->opening->link.HostsOverIpv6() ? ", IPV4 AND IPV6" : "");
        page.joinCodes.clear();
        for (const auto& [code, local] : JoinCodes(*port))
            page.joinCodes.push_back("JOIN CODE " + code + "   OR " + net::FormatIpv4(local) + ":" + std::to_string(*port));
        LogWaiting(true, *port);
    } else {
        // The join code, ADDRESS:PORT, or an address on the page's port.
        uint32_t coded = 0;
        uint16_t codedPort = 0;
        std::string address;
        if (net::ReadJoinCode(request.address, coded, codedPort)) {
            address = net::FormatIpv4(coded);
        } else if (!net::SplitAddress(request.address, address, codedPort)) {
            if (!port) return PageEnds(screens::OnlineState::Refused, "the port is a number from 1 to 65535");
            address = request.address;
            codedPort = *port;
        }
        if (address.empty()) return PageEnds(screens::OnlineState::Refused, "type the host's address or its join code");
        for (char& c : address) c = char(std::tolower(static_cast<unsigned char>(c)));
        attempt->address = address;
        attempt->port = codedPort;
        const std::shared_ptr<Opening> opening = attempt->opening;
        attempt->job = platform::g_jobPool.Submit(
            [opening, address, codedPort] {
                opening->problem = opening->link.Join(address, codedPort);
                opening->done = true;
            },
            1);
        page.state = screens::OnlineState::Connecting;
        page.detail = Capitals("to " + address + " port " + std::to_string(codedPort));
        page.joinCodes.clear();
        LogWaiting(false, codedPort);
    }
    attempt->startMs = PlatformMilliseconds();
    g_pageTry = std::move(attempt);
}

void RunPageMatch();

// One frame of the page's try: the link's events taken as they are, never waited for.
void AdvancePageTry()
{
    PageTry& attempt = *g_pageTry;
    if (!attempt.opened) {
        // Once the job says it is done, it is a worker's: the wait never runs it here, nor waits.
        if (!attempt.opening->done || !platform::g_jobPool.Wait(attempt.job, std::chrono::milliseconds(0))) return;
        attempt.opened = true;
        if (!attempt.opening->problem.empty()) return PageEnds(screens::OnlineState::Refused, attempt.opening->problem);
        attempt.startMs = PlatformMilliseconds();
    }
    net::Connection& link = attempt.opening->link;
    screens::OnlinePage& page = screens::g_onlinePage;
    const double now = PlatformMilliseconds();
    if (!attempt.handshake.agreed) {
        attempt.handshake.host = attempt.host;
        attempt.handshake.Poll(link, 0);
        attempt.connected = attempt.connected || link.Connected();
        if (attempt.handshake.refused) return PageEnds(screens::OnlineState::Refused, EndingText(Outcome::Refused));
        if (attempt.handshake.lost)
            return PageEnds(screens::OnlineState::Lost, attempt.host || attempt.connected
                                                            ? "the connection to the other player was lost"
                                                            : "the host did not answer");
        if (!attempt.host && now - attempt.startMs > kJoinWaitMs)
            return PageEnds(screens::OnlineState::Lost, "the host did not answer");
        if (!attempt.handshake.agreed) return;
        attempt.agreedMs = now;
        page.state = screens::OnlineState::Connected;
        page.detail = "THE MATCH BEGINS";
        page.joinCodes.clear();
    }
    // Agreed: the round trip is shown a moment; what the other machine sends meanwhile is kept for the match.
    for (net::Polled polled = link.Poll(0); polled.event != net::LinkEvent::None; polled = link.Poll(0)) {
        if (polled.event == net::LinkEvent::Disconnected)
            return PageEnds(screens::OnlineState::Lost, "the connection to the other player was lost");
        if (polled.event != net::LinkEvent::Received || attempt.early.size() >= kMostEarlyMessages) continue;
        if (const std::optional<net::Message> message = net::ReadMessage(polled.View())) attempt.early.push_back(*message);
    }
    page.roundTripMs = link.RoundTripMs();
    if (now - attempt.agreedMs >= kConnectedShownMs) RunPageMatch();
}

// What the main menu says after a match started from the page.
std::string MenuNotice(const MatchReport& report, const game::Replay& recorded)
{
    const std::string score = "SCORE " + std::to_string(recorded.score[0]) + "-" + std::to_string(recorded.score[1]);
    switch (report.outcome) {
    case Outcome::Decided: return "THE ONLINE MATCH IS DECIDED, " + score;
    case Outcome::Left: return "THE ONLINE MATCH WAS LEFT, " + score;
    case Outcome::PeerLeft: return "THE OTHER PLAYER LEFT THE ONLINE MATCH";
    case Outcome::Desync: return "THE TWO MACHINES' MATCHES DIFFERED (A DESYNC): BOTH REPLAYS ARE SAVED";
    case Outcome::Lost: return "THE CONNECTION TO THE OTHER PLAYER WAS LOST";
    default: return Capitals(EndingText(report.outcome));
    }
}

// The agreed match, played to its end, then back to the main menu with the
// menu's own options and a notice of how it ended.
void RunPageMatch()
{
    const std::unique_ptr<PageTry> attempt = std::move(g_pageTry);
    net::Connection& link = attempt->opening->link;
    const MenuOptions options = KeepMenuOptions();
    g_windowClosing = false;
    OnlineGame onlineGame;
    const MatchReport report = PlayMatch(link, attempt->host, *attempt->handshake.agreed, onlineGame, attempt->early);
    onlineGame.End();
    onlineGame.Finish();
    SaveOnlineReplay(link, onlineGame, report);
    if (report.outcome == Outcome::Decided && !g_windowClosing) ShowWinner(report);
    ReportEnding(report);
    WaitTillTheEndIsHeard(report);
    link.Close(300);
    screens::g_menuNotice = MenuNotice(report, onlineGame.Recorded());
    screens::g_onlinePage.open = false;
    screens::g_onlinePage.state = screens::OnlineState::Idle;
    screens::g_onlinePage.detail.clear();
    ReturnToMenu(options);
    if (g_windowClosing) PostQuitMessage(0);
}

}  // namespace

int HostOnlineMatch(const char* portText)
{
    const std::optional<uint16_t> port = ReadPort(portText ? portText : "");
    if (!port) {
        std::fprintf(stderr, "fusewick: --host takes a port, 1-65535\n");
        return 2;
    }
    return RunOnline(true, "", *port);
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

void WatchOnlinePage()
{
    screens::OnlinePage& page = screens::g_onlinePage;
    if (page.TakeCancel() || (g_pageTry && !page.open)) CancelPageTry();
    if (const std::optional<screens::OnlineRequest> request = page.TakeRequest()) {
        if (g_pageTry) CancelPageTry();
        StartPageTry(*request);
    }
    if (g_pageTry) AdvancePageTry();
}

void ForgetOnlinePageTry()
{
    if (g_pageTry && g_pageTry->job != 0 && !g_pageTry->opened) platform::g_jobPool.Cancel(g_pageTry->job);
    g_pageTry.reset();
}

}  // namespace loop
