// Online play: what a rollback of the whole window costs (the state loaded,
// kRollbackWindow steps of the real rules run again unseen, each state saved
// again), what one snapshot costs, and the bandwidth one machine sends: two
// ENet connections over the loopback interface exchange a match's inputs and
// digests at 60 steps a second for ten seconds, and the bytes ENet sent
// (its headers and acknowledgements included; UDP and IP add 28 a packet)
// are printed per second; then the same over the IPv6 link (its pings and
// acknowledgements included; UDP and IPv6 add 48 a packet).
#include "net/Peer.h"
#include "net/Transport.h"
#include "shell/loop/OnlineGame.h"
#include "shell/loop/tests/ReplayFixtures.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

uint8_t Input(int player, uint32_t step) { return uint8_t(((step / 20 + uint32_t(player)) % 4) | ((step % 90 == 0) ? 16 : 0)); }

struct Match {
    replaytest::GameFolder folder;
    std::unique_ptr<TestDriver> driver;
    loop::OnlineGame game;
    uint32_t step = 0;
    Match()
    {
        driver = std::make_unique<TestDriver>(folder.Path());
        game.Begin({12345u, 5, 65, 3});  // the menu's options
        // Into the round: bombs and blasts on the arena.
        for (; step < 600; ++step) Run(step);
        game.SaveState(0);
    }
    void Run(uint32_t s) { game.Step(s, {Input(0, s), Input(1, s)}, {Input(0, s - 1), Input(1, s - 1)}); }
};

Match& TheMatch()
{
    static Match match;
    return match;
}

void RollbackOfTheWholeWindow(benchmark::State& state)
{
    Match& m = TheMatch();
    for (auto _ : state) {
        m.game.LoadState(0);
        for (uint32_t k = 0; k < net::kRollbackWindow; ++k) {
            m.Run(m.step + k);
            m.game.SaveState(1 + k % (net::kStateSlots - 1));
        }
        if (g_pD3DDevice) testsupport::ClearRecordedCalls(*g_pD3DDevice);
    }
    state.counters["steps"] = net::kRollbackWindow;
}
BENCHMARK(RollbackOfTheWholeWindow)->Unit(benchmark::kMillisecond);

void Snapshot(benchmark::State& state)
{
    Match& m = TheMatch();
    for (auto _ : state) m.game.SaveState(1);
}
BENCHMARK(Snapshot)->Unit(benchmark::kMicrosecond);

// A peer whose game costs nothing: only the messages count here.
class IdleGame : public net::PeerGame {
public:
    void SaveState(size_t) override {}
    void LoadState(size_t) override {}
    void Step(uint32_t, net::StepInputs, net::StepInputs) override {}
    void Confirmed(uint32_t, net::StepInputs, net::StepInputs, size_t) override {}
    uint64_t Digest(size_t) override { return 42; }
};

void Pump(net::Connection& link, net::MatchPeer* peer)
{
    for (net::Polled p = link.Poll(0); p.event != net::LinkEvent::None; p = link.Poll(0))
        if (p.event == net::LinkEvent::Received && peer)
            if (const auto message = net::ReadMessage(p.View())) peer->Take(*message);
}

// `loopback` is 127.0.0.1 (ENet) or ::1 (the IPv6 link); `headers` the UDP and IP headers' bytes a packet.
void BandwidthFigures(const char* loopback, uint16_t port, double headers)
{
    net::Connection host, guest;
    if (!host.Host(port).empty() || !guest.Join(loopback, port).empty()) {
        std::printf("bandwidth over %s: the loopback port could not be used\n", loopback);
        return;
    }
    for (int i = 0; i < 200 && !(host.Connected() && guest.Connected()); ++i) {
        Pump(host, nullptr);
        Pump(guest, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    IdleGame games[2];
    net::MatchPeer a(games[0], 0, 1), b(games[1], 1, 1);
    const uint64_t sentBefore = host.BytesSent();
    uint64_t packets = 0;
    constexpr int kSteps = 600;
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < kSteps; ++s) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(s * 1000000 / 60));
        Pump(host, &a);
        Pump(guest, &b);
        a.Frame(Input(0, uint32_t(s)));
        b.Frame(Input(1, uint32_t(s)));
        host.Send(a.InputsMessage(), false);
        guest.Send(b.InputsMessage(), false);
        ++packets;
        for (const auto& d : a.TakeDigestMessages()) host.Send(d, true), ++packets;
        for (const auto& d : b.TakeDigestMessages()) guest.Send(d, true);
        host.Flush();
        guest.Flush();
    }
    const double seconds = kSteps / 60.0;
    const double linkBytes = double(host.BytesSent() - sentBefore) / seconds;
    std::printf("bandwidth of one machine over %s: %.0f bytes a second from the connection, %.0f with UDP and IP "
                "headers (%.0f messages a second; round trip %u ms; %u steps confirmed)\n",
                loopback, linkBytes, linkBytes + headers * double(packets) / seconds, double(packets) / seconds,
                host.RoundTripMs(), a.Session().ConfirmedSteps());
}

}  // namespace

int main(int argc, char** argv)
{
    const uint16_t port = 39000 + uint16_t(getpid() % 1000);
    BandwidthFigures("127.0.0.1", port, 28.0);
    BandwidthFigures("::1", uint16_t(port + 1), 48.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
