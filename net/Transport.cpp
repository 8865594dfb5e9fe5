#include "net/Transport.h"

#include "net/UdpLink.h"

#include <enet/enet.h>

#include <algorithm>
#include <charconv>

namespace net {
namespace {

constexpr size_t kChannels = 1;
constexpr uint32_t kTimeoutMs = 5000;  // a peer silent this long is gone
// What a host sends with the disconnection of a player it turns away.
constexpr enet_uint32 kHostHasAPlayer = 0x46554C4C;
// Room for the one player and for one more to be told there is no room: ENet
// drops a connection attempt it has no room for without a word, and the
// player who tries would only see it time out.
constexpr size_t kPeerSlots = 2;

// No message is longer than kLongestMessage: ENet refuses longer packets
// before it gathers their fragments, and a peer can keep little waiting.
void LimitWhatAPeerMaySend(ENetHost* host)
{
    host->maximumPacketSize = 4 * kLongestMessage;
    host->maximumWaitingData = 64 * 1024;
}

// ENet is started once for the process and stopped at its end.
struct EnetLibrary {
    EnetLibrary() { ok = enet_initialize() == 0; }
    ~EnetLibrary()
    {
        if (ok) enet_deinitialize();
    }
    bool ok = false;
};

bool EnetReady()
{
    static EnetLibrary library;
    return library.ok;
}

}  // namespace

struct Connection::Impl {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    // IPv6: the host listens on both; a joining player uses the one its address is of.
    UdpLink ipv6;
    bool overIpv6 = false;  // the player connected over IPv6

    Polled PollEnet(uint32_t waitMs);

    ~Impl()
    {
        if (peer) enet_peer_reset(peer);
        if (host) enet_host_destroy(host);
    }
};

Connection::Connection() : m_impl(std::make_unique<Impl>()) {}
Connection::~Connection() = default;

std::string Connection::Host(uint16_t port)
{
    if (!EnetReady()) return "the network library could not start";
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    m_impl->host = enet_host_create(&address, kPeerSlots, kChannels, 0, 0);
    if (!m_impl->host) return "port " + std::to_string(port) + " cannot be listened on (is it in use?)";
    LimitWhatAPeerMaySend(m_impl->host);
    // A machine without IPv6, or with the port taken there, still hosts over IPv4.
    m_impl->ipv6.Host(port);
    return "";
}

bool Connection::HostsOverIpv6() const { return m_impl->ipv6.Open(); }

std::string Connection::Join(const std::string& text, uint16_t port)
{
    if (!EnetReady()) return "the network library could not start";
    // An IPv4 address written the IPv6 way goes as IPv4: the host's IPv4 port is ENet's.
    const std::string mapped = "::ffff:";
    const bool mappedIpv4 = text.size() > mapped.size() && text.compare(0, mapped.size(), mapped) == 0 &&
                            text.find(':', mapped.size()) == std::string::npos;
    ENetAddress address{};
    const bool ipv6 = !mappedIpv4 && text.find(':') != std::string::npos;
    if (ipv6 || enet_address_set_host(&address, mappedIpv4 ? text.c_str() + mapped.size() : text.c_str()) != 0) {
        // An IPv6 address, or a name with IPv6 addresses alone.
        m_impl->overIpv6 = true;
        return m_impl->ipv6.Join(text, port);
    }
    address.port = port;
    m_impl->host = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!m_impl->host) return "no network socket could be opened";
    LimitWhatAPeerMaySend(m_impl->host);
    m_impl->peer = enet_host_connect(m_impl->host, &address, kChannels, 0);
    if (!m_impl->peer) return "the connection could not be started";
    enet_peer_timeout(m_impl->peer, 0, kTimeoutMs, kTimeoutMs);
    return "";
}

void Connection::Send(const MessageBytes& message, bool reliable)
{
    if (m_impl->overIpv6) {
        m_impl->ipv6.Send(message, reliable);
        return;
    }
    if (!m_impl->connected || !m_impl->peer) return;
    ENetPacket* packet = enet_packet_create(message.bytes.data(), message.size,
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (packet && enet_peer_send(m_impl->peer, 0, packet) != 0) enet_packet_destroy(packet);
}

Polled Connection::Poll(uint32_t waitMs)
{
    Impl& impl = *m_impl;
    if (impl.overIpv6) {
        const Polled polled = impl.ipv6.Poll(waitMs);
        impl.PollEnet(0);  // a host turns away who comes over IPv4
        return polled;
    }
    if (impl.ipv6.Open()) {
        // A host's IPv6 side: its player, or once ENet has one, who is to be turned away.
        const Polled polled = impl.ipv6.Poll(0);
        if (polled.event == LinkEvent::Connected) {
            impl.overIpv6 = true;
            return polled;
        }
    }
    const Polled polled = impl.PollEnet(waitMs);
    if (polled.event == LinkEvent::Connected) impl.ipv6.TurnAway(true);
    return polled;
}

Polled Connection::Impl::PollEnet(uint32_t waitMs)
{
    Polled polled;
    if (!host) return polled;
    ENetEvent event;
    while (enet_host_service(host, &event, waitMs) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (overIpv6 || (peer && event.peer != peer)) {
                enet_peer_disconnect(event.peer, kHostHasAPlayer);
                continue;
            }
            peer = event.peer;
            connected = true;
            enet_peer_timeout(event.peer, 0, kTimeoutMs, kTimeoutMs);
            polled.event = LinkEvent::Connected;
            return polled;
        case ENET_EVENT_TYPE_RECEIVE: {
            const bool fits = event.packet->dataLength <= polled.bytes.size();
            if (fits && event.peer == peer) {
                polled.size = event.packet->dataLength;
                std::copy_n(event.packet->data, polled.size, polled.bytes.begin());
            }
            enet_packet_destroy(event.packet);
            if (!fits || event.peer != peer) continue;
            polled.event = LinkEvent::Received;
            return polled;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            if (event.peer != peer) continue;
            peer = nullptr;
            connected = false;
            polled.event = LinkEvent::Disconnected;
            polled.refused = event.data == kHostHasAPlayer;
            return polled;
        case ENET_EVENT_TYPE_NONE: break;
        }
        waitMs = 0;
    }
    return polled;
}

void Connection::Flush()
{
    if (m_impl->host) enet_host_flush(m_impl->host);
}

void Connection::Close(uint32_t waitMs)
{
    if (m_impl->overIpv6) {
        m_impl->ipv6.Close();
        return;
    }
    if (!m_impl->host || !m_impl->peer || !m_impl->connected) return;
    enet_peer_disconnect_later(m_impl->peer, 0);
    ENetEvent event;
    const enet_uint32 until = enet_time_get() + waitMs;
    while (enet_time_get() < until && enet_host_service(m_impl->host, &event, 10) >= 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            m_impl->peer = nullptr;
            break;
        }
    }
    m_impl->connected = false;
}

bool Connection::Connected() const { return m_impl->overIpv6 ? m_impl->ipv6.Connected() : m_impl->connected; }
uint32_t Connection::RoundTripMs() const
{
    if (m_impl->overIpv6) return m_impl->ipv6.RoundTripMs();
    return m_impl->peer ? m_impl->peer->roundTripTime : 0;
}
uint64_t Connection::BytesSent() const
{
    return (m_impl->host ? m_impl->host->totalSentData : 0) + m_impl->ipv6.BytesSent();
}
uint64_t Connection::BytesReceived() const
{
    return (m_impl->host ? m_impl->host->totalReceivedData : 0) + m_impl->ipv6.BytesReceived();
}

bool SplitAddress(const std::string& text, std::string& address, uint16_t& port)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    unsigned value = 0;
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || at != end || value == 0 || value > 65535) return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find_first_of(":[]") != std::string::npos)
        return false;  // an IPv6 address names its port only inside brackets: "[::1]:27960"
    address = std::move(host);
    port = uint16_t(value);
    return true;
}

}  // namespace net
