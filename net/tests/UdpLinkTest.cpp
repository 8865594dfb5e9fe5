// The IPv6 link: its datagrams are read only at their exact sizes, and a
// joining end, facing a host played by the test on a plain socket, asks
// until answered, hands over reliable messages once and in order, sends its
// own again until they are acknowledged, hears nobody but its host, and
// takes five seconds of silence as the end.
#include "net/UdpLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using net::LinkKind;

TEST(UdpLink, DatagramsAreReadOnlyAtTheirKindsExactSizes)
{
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
    };
    const auto header = [](uint8_t kind) { return std::vector<uint8_t>{'F', 'L', net::kProtocolVersion, kind, 7, 0, 0, 0}; };
    const auto with = [](std::vector<uint8_t> bytes, size_t more) {
        bytes.resize(bytes.size() + more, 1);
        return bytes;
    };
    const std::vector<Case> cases = {
        {header(1), true},                                  // Connect
        {with(header(1), 1), false},                        // Connect with a byte more
        {with(header(4), 0), true},                         // Bye
        {with(header(5), 4), true},                         // Ack
        {with(header(5), 3), false},                        // Ack cut short
        {with(header(6), 5), false},                        // Ping with a byte more
        {with(header(8), 1), true},                         // Data of one byte
        {with(header(8), net::kLongestMessage), true},      // Data of the longest message
        {with(header(8), net::kLongestMessage + 1), false}, // Data longer than any message
        {header(8), false},                                 // Data without a message
        {with(header(9), 4), false},                        // Reliable without a message
        {with(header(9), 4 + net::kLongestMessage), true},  // Reliable of the longest message
        {header(0), false},                                 // no such kind
        {header(10), false},                                // no such kind
        {{'F', 'L', uint8_t(net::kProtocolVersion + 1), 1, 7, 0, 0, 0}, false},  // another version
        {{'F', 'W', net::kProtocolVersion, 1, 7, 0, 0, 0}, false},               // a message, not a datagram
        {{'F', 'L', net::kProtocolVersion, 1}, false},                           // cut in the header
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::optional<net::LinkPacket> packet = net::ReadLinkPacket(cases[i].bytes);
        ASSERT_EQ(packet.has_value(), cases[i].ok) << "case " << i;
        if (!packet) continue;
        EXPECT_EQ(packet->session, 7u) << "case " << i;
        const net::LinkBytes again = net::WriteLinkPacket(*packet);
        EXPECT_EQ(std::vector<uint8_t>(again.bytes.begin(), again.bytes.begin() + long(again.size)), cases[i].bytes)
            << "case " << i;
    }
}

// A plain IPv6 socket on the loopback, speaking the link's datagrams.
class PlainEnd {
public:
    PlainEnd()
    {
        m_socket = socket(AF_INET6, SOCK_DGRAM, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        bound = m_socket >= 0 && bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        socklen_t size = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin6_port);
    }
    ~PlainEnd()
    {
        if (m_socket >= 0) close(m_socket);
    }
    void Send(const net::LinkPacket& packet)
    {
        const net::LinkBytes bytes = net::WriteLinkPacket(packet);
        sendto(m_socket, bytes.bytes.data(), bytes.size, 0, reinterpret_cast<const sockaddr*>(&other), sizeof other);
    }
    struct Heard {
        LinkKind kind;
        uint32_t session;
        uint32_t number;
        std::vector<uint8_t> message;
    };
    // The next datagram within `waitMs`, its sender kept as `other`.
    std::optional<Heard> Receive(int waitMs)
    {
        pollfd waiting{m_socket, POLLIN, 0};
        if (poll(&waiting, 1, waitMs) <= 0) return std::nullopt;
        uint8_t bytes[256];
        socklen_t size = sizeof other;
        const ssize_t length = recvfrom(m_socket, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&other), &size);
        const auto packet = net::ReadLinkPacket({bytes, size_t(std::max<ssize_t>(length, 0))});
        if (!packet) return std::nullopt;
        return Heard{packet->kind, packet->session, packet->number, {packet->message.begin(), packet->message.end()}};
    }
    // Datagrams of one kind heard within `waitMs`, others skipped.
    std::vector<Heard> ReceiveKind(LinkKind kind, int waitMs)
    {
        std::vector<Heard> heard;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < until)
            if (const auto h = Receive(5); h && h->kind == kind) heard.push_back(*h);
        return heard;
    }
    bool bound = false;
    uint16_t port = 0;
    sockaddr_in6 other{};

private:
    int m_socket = -1;
};

net::MessageBytes Bye(uint32_t step)
{
    net::Message m;
    m.type = net::MessageType::Bye;
    m.matchId = 9;
    m.step = step;
    return net::WriteMessage(m);
}

// Polls the link for `ms` and returns the messages it handed over.
std::vector<net::Polled> PollFor(net::UdpLink& link, int ms)
{
    std::vector<net::Polled> got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
        for (net::Polled p = link.Poll(1); p.event != net::LinkEvent::None; p = link.Poll(0)) got.push_back(p);
    return got;
}

TEST(UdpLink, AJoiningEndHandsOverReliableMessagesOnceInOrderAndSendsItsOwnUntilAcknowledged)
{
    PlainEnd host;
    if (!host.bound) GTEST_SKIP() << "this machine has no IPv6 loopback";
    net::UdpLink link;
    ASSERT_EQ(link.Join("::1", host.port), "");
    // It asks, and asks again while unanswered.
    std::vector<net::Polled> got = PollFor(link, 600);
    std::optional<PlainEnd::Heard> ask = host.Receive(0);
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->kind, LinkKind::Connect);
    EXPECT_GE(host.ReceiveKind(LinkKind::Connect, 10).size(), 1u) << "asked again";
    const uint32_t session = ask->session;
    host.Send({LinkKind::Accept, session + 1, 0, {}});  // another session's answer
    EXPECT_TRUE(PollFor(link, 50).empty());
    host.Send({LinkKind::Accept, session, 0, {}});
    got = PollFor(link, 50);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event, net::LinkEvent::Connected);

    // Its reliable message comes again until acknowledged, then no more.
    const net::MessageBytes mine = Bye(1);
    link.Send(mine, true);
    PollFor(link, 350);
    const std::vector<PlainEnd::Heard> copies = host.ReceiveKind(LinkKind::Reliable, 10);
    ASSERT_GE(copies.size(), 2u);
    EXPECT_EQ(copies[0].number, 0u);
    EXPECT_EQ(copies[0].message, std::vector<uint8_t>(mine.View().begin(), mine.View().end()));
    host.Send({LinkKind::Ack, session, 1, {}});
    PollFor(link, 50);
    host.ReceiveKind(LinkKind::Reliable, 10);
    PollFor(link, 350);
    EXPECT_TRUE(host.ReceiveKind(LinkKind::Reliable, 10).empty()) << "acknowledged, not sent again";

    // The host's reliable messages: the second before the first is held back
    // (it comes again), a copy of one handed over is not handed over again.
    const net::MessageBytes first = Bye(10), second = Bye(20);
    host.Send({LinkKind::Reliable, session, 1, second.View()});
    host.Send({LinkKind::Reliable, session, 0, first.View()});
    host.Send({LinkKind::Reliable, session, 0, first.View()});
    host.Send({LinkKind::Reliable, session, 1, second.View()});
    host.Send({LinkKind::Data, session, 0, Bye(30).View()});
    got = PollFor(link, 100);
    std::vector<uint32_t> steps;
    for (const net::Polled& p : got)
        if (const auto m = net::ReadMessage(p.View())) steps.push_back(m->step);
    EXPECT_EQ(steps, (std::vector<uint32_t>{10, 20, 30}));
    const std::vector<PlainEnd::Heard> acks = host.ReceiveKind(LinkKind::Ack, 10);
    ASSERT_FALSE(acks.empty());
    EXPECT_EQ(acks.back().number, 2u) << "both acknowledged";

    // Nobody but its host is heard.
    PlainEnd stranger;
    stranger.other = host.other;
    stranger.Send({LinkKind::Data, session, 0, Bye(40).View()});
    stranger.Send({LinkKind::Bye, session, 0, {}});
    EXPECT_TRUE(PollFor(link, 50).empty());
    EXPECT_TRUE(link.Connected());

    // Pings are answered, and the host's silence ends the connection after 5 s.
    host.ReceiveKind(LinkKind::Ping, 10);
    const auto silent = std::chrono::steady_clock::now();
    got.clear();
    while (got.empty() && std::chrono::steady_clock::now() - silent < 8s) got = PollFor(link, 10);
    const auto waited = std::chrono::steady_clock::now() - silent;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event, net::LinkEvent::Disconnected);
    EXPECT_FALSE(got[0].refused);
    EXPECT_GE(waited, 4500ms);
    EXPECT_FALSE(link.Connected());
    EXPECT_FALSE(host.ReceiveKind(LinkKind::Ping, 10).empty()) << "it pinged while waiting";
}

TEST(UdpLink, AHostThatIsFullSaysSoAndAByeEndsTheConnectionAtOnce)
{
    PlainEnd host;
    if (!host.bound) GTEST_SKIP() << "this machine has no IPv6 loopback";
    net::UdpLink refused, accepted;
    ASSERT_EQ(refused.Join("::1", host.port), "");
    PollFor(refused, 20);
    const auto ask = host.Receive(100);
    ASSERT_TRUE(ask);
    host.Send({LinkKind::Full, ask->session, 0, {}});
    std::vector<net::Polled> got = PollFor(refused, 50);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event, net::LinkEvent::Disconnected);
    EXPECT_TRUE(got[0].refused);

    ASSERT_EQ(accepted.Join("::1", host.port), "");
    PollFor(accepted, 20);
    std::optional<PlainEnd::Heard> second;
    while ((second = host.Receive(100)) && second->session == ask->session) {}
    ASSERT_TRUE(second);
    host.Send({LinkKind::Accept, second->session, 0, {}});
    PollFor(accepted, 50);
    ASSERT_TRUE(accepted.Connected());
    host.Send({LinkKind::Bye, second->session, 0, {}});
    got = PollFor(accepted, 50);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event, net::LinkEvent::Disconnected);
    EXPECT_FALSE(got[0].refused);
}

}  // namespace
