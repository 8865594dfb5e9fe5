// The connection over the loopback interface: a host and a joining player
// find each other and exchange messages; a packet longer than any message is
// dropped unread; the address argument is split or refused.
#include "net/Transport.h"
#include "testsupport/TestSupport.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Polls both ends until `done` or two seconds pass.
template <class Done>
void PollUntil(net::Connection& a, net::Connection& b, std::vector<net::Polled>& atA, std::vector<net::Polled>& atB,
               Done done)
{
    // Running out of time is not reported here: callers must check afterwards that what they
    // waited for has happened. The steady clock keeps the limit independent of changes to the
    // system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < until) {
        // Both ends live in this one thread, so they are polled in turn for either to make
        // progress. After the first poll of a round, polls with 0 take what is left until None, so
        // one round can add several events, and `done` is asked only between rounds.
        for (net::Polled p = a.Poll(1); p.event != net::LinkEvent::None; p = a.Poll(0)) atA.push_back(p);
        for (net::Polled p = b.Poll(1); p.event != net::LinkEvent::None; p = b.Poll(0)) atB.push_back(p);
    }
}

// A step of the tests: `guest` sends a hello, reliably, and the host hears it and nothing else.
void SendAHelloAndSeeItArrive(net::Connection& host, net::Connection& guest)
{
    net::Message hello;
    hello.type = net::MessageType::Hello;
    guest.Send(net::WriteMessage(hello), true);
    guest.Flush();
    // Fresh lists, so that events from connecting are not counted as the hello.
    std::vector<net::Polled> atHost, atGuest;
    PollUntil(host, guest, atHost, atGuest, [&] { return !atHost.empty(); });
    // ASSERT leaves only this function. Callers wrap the call in ASSERT_NO_FATAL_FAILURE to end
    // their own test too.
    ASSERT_EQ(atHost.size(), 1u);
    ASSERT_EQ(atHost[0].event, net::LinkEvent::Received);
    const auto read = net::ReadMessage(atHost[0].View());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type, net::MessageType::Hello);
}

TEST(Transport, AHostAndAJoiningPlayerConnectAndExchangeMessages)
{
    net::Connection host, guest;
    ASSERT_EQ(host.Host(testsupport::TestPort()), "");
    ASSERT_EQ(guest.Join("127.0.0.1", testsupport::TestPort()), "");
    std::vector<net::Polled> atHost, atGuest;
    // The two ends can learn of the connection in different rounds, so the wait is for both.
    PollUntil(host, guest, atHost, atGuest, [&] { return host.Connected() && guest.Connected(); });
    ASSERT_TRUE(host.Connected() && guest.Connected());

    ASSERT_NO_FATAL_FAILURE(SendAHelloAndSeeItArrive(host, guest));

    guest.Close(500);
    // The host learns of the parting only through its own polls, so polling goes on after the
    // guest has closed.
    PollUntil(host, guest, atHost, atGuest, [&] { return !host.Connected(); });
    EXPECT_FALSE(host.Connected()) << "the host hears that the other player left";
}

// Tries a real bind to ::1, because a system can hand out IPv6 sockets and still have no loopback
// address to use them on.
bool MachineHasIpv6()
{
    const int probe = socket(AF_INET6, SOCK_DGRAM, 0);
    if (probe < 0) return false;
    // The zeroed port lets the system pick a free one, so the probe cannot clash with a port a
    // test is using.
    sockaddr_in6 loopback{};
    loopback.sin6_family = AF_INET6;
    loopback.sin6_addr = in6addr_loopback;
    const bool bound = bind(probe, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) == 0;
    close(probe);
    return bound;
}

TEST(Transport, OverIpv6AHostAndAJoiningPlayerConnectExchangeMessagesAndPart)
{
    if (!MachineHasIpv6()) GTEST_SKIP() << "this machine has no IPv6 loopback";
    const uint16_t port = testsupport::TestPort(3);
    net::Connection host, guest;
    ASSERT_EQ(host.Host(port), "");
    EXPECT_TRUE(host.HostsOverIpv6());
    ASSERT_EQ(guest.Join("::1", port), "");
    std::vector<net::Polled> atHost, atGuest;
    PollUntil(host, guest, atHost, atGuest, [&] { return host.Connected() && guest.Connected(); });
    ASSERT_TRUE(host.Connected() && guest.Connected());

    // One message goes each way, the guest's reliable and the host's not, so a single exchange
    // covers both directions and both ways of sending.
    net::Message hello;
    hello.type = net::MessageType::Hello;
    guest.Send(net::WriteMessage(hello), true);
    net::Message inputs;
    inputs.type = net::MessageType::Inputs;
    inputs.matchId = 5;
    inputs.count = 3;
    inputs.inputs = {1, 2, 3};
    host.Send(net::WriteMessage(inputs), false);
    // The lists may still hold events from connecting. Left in, they would end the wait below at
    // once and spoil the counts of one.
    atHost.clear();
    atGuest.clear();
    PollUntil(host, guest, atHost, atGuest, [&] { return !atHost.empty() && !atGuest.empty(); });
    ASSERT_EQ(atHost.size(), 1u);
    ASSERT_EQ(atGuest.size(), 1u);
    const auto atHostRead = net::ReadMessage(atHost[0].View());
    const auto atGuestRead = net::ReadMessage(atGuest[0].View());
    ASSERT_TRUE(atHostRead && atGuestRead);
    EXPECT_EQ(atHostRead->type, net::MessageType::Hello);
    EXPECT_EQ(atGuestRead->type, net::MessageType::Inputs);
    EXPECT_EQ(atGuestRead->inputs[2], 3);
    EXPECT_GT(guest.BytesSent(), 0u);

    guest.Close(500);
    PollUntil(host, guest, atHost, atGuest, [&] { return !host.Connected(); });
    EXPECT_FALSE(host.Connected()) << "the host hears that the other player left";
}

TEST(Transport, ASecondPlayerWhoJoinsIsToldTheHostHasOneAndTheFirstStaysConnected)
{
    struct Case {
        const char* first;
        const char* second;
    };
    // An IPv4 address written the IPv6 way goes over IPv4.
    const Case cases[] = {{"127.0.0.1", "127.0.0.1"}, {"127.0.0.1", "::1"}, {"::1", "127.0.0.1"}, {"::1", "::1"},
                          {"::ffff:127.0.0.1", "127.0.0.1"}};
    // Raised before each host opens, so every case that runs has a port of its own and does not
    // depend on the last one being free again.
    uint16_t port = testsupport::TestPort(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " first, then " + c.second);
        // A colon in either address means the case needs IPv6. Without it only that case is passed
        // over, so the pure IPv4 one still runs everywhere.
        if ((std::string(c.first) + c.second).find(':') != std::string::npos && !MachineHasIpv6()) continue;
        net::Connection host, first, second;
        ASSERT_EQ(host.Host(++port), "");
        ASSERT_EQ(first.Join(c.first, port), "");
        std::vector<net::Polled> atHost, atFirst, atSecond;
        PollUntil(host, first, atHost, atFirst, [&] { return host.Connected() && first.Connected(); });
        ASSERT_TRUE(host.Connected() && first.Connected());
        ASSERT_EQ(second.Join(c.second, port), "");
        // Only the newest event counts, so the second player may see others before it is turned
        // away. The first player is not polled during this wait; its connection is tried again by
        // the hello below.
        PollUntil(host, second, atHost, atSecond, [&] {
            return !atSecond.empty() && atSecond.back().event == net::LinkEvent::Disconnected;
        });
        ASSERT_FALSE(atSecond.empty());
        EXPECT_EQ(atSecond.back().event, net::LinkEvent::Disconnected);
        // `refused` tells a host that is full from a connection that ended in another way.
        EXPECT_TRUE(atSecond.back().refused);
        // `atHost` has gathered events since the host opened, so this covers the first player's
        // joining as well as the second's attempt.
        for (const net::Polled& p : atHost) EXPECT_NE(p.event, net::LinkEvent::Disconnected) << "the host's player stays";

        // The host still talks with its player, and with it alone.
        ASSERT_NO_FATAL_FAILURE(SendAHelloAndSeeItArrive(host, first));
        EXPECT_TRUE(host.Connected());
    }
}

TEST(Transport, APacketLongerThanAnyMessageIsDroppedUnread)
{
    net::Connection host;
    ASSERT_EQ(host.Host(testsupport::TestPort(1)), "");
    // A raw ENet client, which sends what it likes.
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    ASSERT_NE(client, nullptr);
    // ENet takes the port in the machine's own byte order, so it is set without htons, unlike a
    // plain socket address.
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = testsupport::TestPort(1);
    ENetPeer* peer = enet_host_connect(client, &address, 1, 0);
    std::vector<net::Polled> atHost;
    ENetEvent event;
    // The raw client is no net::Connection, so PollUntil cannot drive it. Each round serves the
    // client and then the host, as the handshake needs both; the count of rounds bounds the wait.
    for (int i = 0; i < 200 && !host.Connected(); ++i) {
        enet_host_service(client, &event, 1);
        for (net::Polled p = host.Poll(1); p.event != net::LinkEvent::None; p = host.Poll(0)) atHost.push_back(p);
    }
    ASSERT_TRUE(host.Connected());
    // One byte over the limit, the smallest packet that must be dropped.
    const std::vector<uint8_t> big(net::kLongestMessage + 1, 'F');
    enet_peer_send(peer, 0, enet_packet_create(big.data(), big.size(), ENET_PACKET_FLAG_RELIABLE));
    // Sent second on the same channel. ENet delivers reliable packets of one channel in order, so
    // once the hello is out, the long packet has already reached the host, and a single event
    // shows that it was dropped and not merely late.
    const uint8_t hello[] = {'F', 'W', net::kProtocolVersion, 1};
    enet_peer_send(peer, 0, enet_packet_create(hello, sizeof hello, ENET_PACKET_FLAG_RELIABLE));
    // Events from connecting would otherwise end the loop below before either packet came.
    atHost.clear();
    for (int i = 0; i < 400 && atHost.empty(); ++i) {
        enet_host_service(client, &event, 1);
        for (net::Polled p = host.Poll(1); p.event != net::LinkEvent::None; p = host.Poll(0)) atHost.push_back(p);
    }
    ASSERT_EQ(atHost.size(), 1u);
    EXPECT_EQ(atHost[0].size, sizeof hello) << "only the message came through";
    // Reset drops the peer without telling the host; the client is then destroyed with whatever it
    // still holds.
    enet_peer_reset(peer);
    enet_host_destroy(client);
}

TEST(Transport, AddressesSplitIntoAddressAndPort)
{
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        uint16_t port;
    };
    // The port is what follows the last part of the address and must be 1 to 65535; 65536 would
    // wrap to 0 in 16 bits. Brackets mark where an IPv6 address ends and are not part of the
    // result: "[::1]:65535" gives "::1".
    const Case cases[] = {
        {"127.0.0.1:27960", true, "127.0.0.1", 27960},
        {"game.example:1", true, "game.example", 1},
        {"[::1]:65535", true, "::1", 65535},
        {"127.0.0.1", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {":27960", false, "", 0},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:27x", false, "", 0},
        {"127.0.0.1:-1", false, "", 0},
        // An IPv6 address without brackets has no port: its last group is not one.
        {"::1", false, "", 0},
        {"fe80::1:27960", false, "", 0},
        {"[fe80::1]", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string address;
        uint16_t port = 0;
        ASSERT_EQ(net::SplitAddress(c.text, address, port), c.ok) << c.text;
        // After a refusal the two outputs are not looked at, so the empty address and 0 in those
        // rows are only fillers.
        if (!c.ok) continue;
        EXPECT_EQ(address, c.address) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
    net::Connection connection;
    // Join returns an empty text on success and an error otherwise. Names under .invalid are
    // reserved and never resolve.
    EXPECT_NE(connection.Join("no.such.host.invalid", 27960), "") << "a name that resolves to nothing is refused";
}

}  // namespace
