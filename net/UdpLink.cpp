/*
 * Runs one link between two players over an IPv6 UDP socket, with its own connecting, pinging,
 * resending and ordering. Poll drives it: Service first sends what is due and notices silence,
 * then datagrams go through ReadLinkPacket into Take, which changes the state and may hand back
 * one event. Resends and pings happen only inside Poll, so the owner has to keep calling it.
 * m_peerSet and m_connected together mark the stage: neither is idle, m_peerSet alone is a joining
 * end still asking, both is a live link.
 */
#include "net/UdpLink.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {
namespace {

constexpr uint64_t kAskEveryMs = 250;
// Each ping draws a Pong, so an end with nothing to say is still heard about ten times within
// kSilentMs.
constexpr uint64_t kPingEveryMs = 500;
constexpr uint64_t kSilentMs = 5000;  // as ENet's timeout on the IPv4 path
constexpr uint64_t kResendAfterMs = 100;
constexpr int kMostDatagramsPerPoll = 256;

// The steady clock does not jump when the system time is set, so differences between two readings
// can serve as timeouts.
uint64_t NowMs()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Port and address alone decide; the flow label and scope in sockaddr_in6 are left out of the
// comparison.
bool SameAddress(const sockaddr_in6& a, const sockaddr_in6& b)
{
    return a.sin6_port == b.sin6_port && std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
}

// Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01, and
// GetU32 reverses it.
void PutU32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(at[i]) << (8 * i);
    return v;
}

bool HasNumber(LinkKind kind)
{
    return kind == LinkKind::Ack || kind == LinkKind::Ping || kind == LinkKind::Pong || kind == LinkKind::Reliable;
}

bool HasMessage(LinkKind kind) { return kind == LinkKind::Data || kind == LinkKind::Reliable; }

// Copies the message out, for the view points into Poll's datagram buffer, which is gone once Poll
// returns.
void Deliver(std::span<const uint8_t> message, Polled& polled)
{
    polled.size = std::min(message.size(), polled.bytes.size());
    std::copy_n(message.begin(), polled.size, polled.bytes.begin());
    polled.event = LinkEvent::Received;
}

}  // namespace

LinkBytes WriteLinkPacket(const LinkPacket& packet)
{
    LinkBytes out;
    out.bytes[0] = 'F';
    out.bytes[1] = 'L';
    out.bytes[2] = kProtocolVersion;
    out.bytes[3] = uint8_t(packet.kind);
    PutU32(&out.bytes[4], packet.session);
    out.size = kLinkHeader;
    if (HasNumber(packet.kind)) {
        PutU32(&out.bytes[out.size], packet.number);
        out.size += 4;
    }
    // The message follows whatever was written before it: at byte 8 for Data, at byte 12 for
    // Reliable, after its number.
    if (HasMessage(packet.kind)) {
        const size_t length = std::min(packet.message.size(), kLongestMessage);
        std::copy_n(packet.message.begin(), length, out.bytes.begin() + long(out.size));
        out.size += length;
    }
    return out;
}

std::optional<LinkPacket> ReadLinkPacket(std::span<const uint8_t> bytes)
{
    // The length comes first: the header bytes read below exist only once it has passed.
    if (bytes.size() < kLinkHeader || bytes.size() > kLongestLinkPacket) return std::nullopt;
    if (bytes[0] != 'F' || bytes[1] != 'L' || bytes[2] != kProtocolVersion) return std::nullopt;
    // Checked before the cast, so that kind is always one of the named values.
    if (bytes[3] < uint8_t(LinkKind::Connect) || bytes[3] > uint8_t(LinkKind::Reliable)) return std::nullopt;
    LinkPacket packet;
    packet.kind = LinkKind(bytes[3]);
    packet.session = GetU32(&bytes[4]);
    size_t at = kLinkHeader;
    if (HasNumber(packet.kind)) {
        if (bytes.size() < at + 4) return std::nullopt;
        packet.number = GetU32(&bytes[at]);
        at += 4;
    }
    if (HasMessage(packet.kind)) {
        // The message itself is read by ReadMessage; here only its length.
        if (bytes.size() == at || bytes.size() - at > kLongestMessage) return std::nullopt;
        // Not a copy: the packet is usable only as long as the caller's bytes are.
        packet.message = bytes.subspan(at);
    } else if (bytes.size() != at) {
        return std::nullopt;
    }
    return packet;
}

UdpLink::~UdpLink()
{
    if (m_socket >= 0) close(m_socket);
}

std::string UdpLink::Host(uint16_t port)
{
    m_socket = socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0) return "this machine has no IPv6";
    const int only = 1;
    // Without this the socket could take IPv4 traffic as well, and its bind could clash with
    // ENet's on the same port.
    setsockopt(m_socket, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(port);
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(m_socket);
        // Back to -1, so that Open() says no and Poll returns at once.
        m_socket = -1;
        return "IPv6 port " + std::to_string(port) + " cannot be listened on (is it in use?)";
    }
    m_host = true;
    return "";
}

std::string UdpLink::Join(const std::string& text, uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || !found) return "the address " + text + " cannot be resolved";
    // Only the first address found is tried. It has to be copied before freeaddrinfo releases the
    // list.
    std::memcpy(&m_peer, found->ai_addr, std::min(sizeof m_peer, size_t(found->ai_addrlen)));
    freeaddrinfo(found);
    m_peer.sin6_port = htons(port);
    m_socket = socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0) return "no IPv6 network socket could be opened";
    m_peerSet = true;
    std::random_device random;
    // The host adopts this number from the Connect, and both ends then ignore datagrams that carry
    // another, such as leftovers of an earlier attempt from the same address and port.
    m_session = random();
    m_started = NowMs();
    return "";
}

void UdpLink::SendTo(const sockaddr_in6& to, const LinkPacket& packet)
{
    const LinkBytes out = WriteLinkPacket(packet);
    const ssize_t sent =
        sendto(m_socket, out.bytes.data(), out.size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // A failed send is not reported: a lost reliable message goes out again from Service, a lost
    // Data does not.
    if (sent > 0) m_sent += uint64_t(sent);
}

void UdpLink::SendToPeer(LinkKind kind, uint32_t number, std::span<const uint8_t> message)
{
    SendTo(m_peer, {kind, m_session, number, message});
}

void UdpLink::Send(const MessageBytes& message, bool reliable)
{
    // An empty message is not sent, for ReadLinkPacket refuses a Data or Reliable without one.
    if (!m_connected || message.size == 0) return;
    if (!reliable) {
        SendToPeer(LinkKind::Data, 0, message.View());
        return;
    }
    // A peer that acknowledges nothing holds no more than this; it is timed out anyway.
    if (m_unacknowledged.size() >= kMostUnacknowledged) return;
    m_unacknowledged.push_back({m_nextReliable++, message, NowMs()});
    SendToPeer(LinkKind::Reliable, m_unacknowledged.back().number, message.View());
}

// The socket stays open, but with both flags down Service sends nothing and Take heeds only a
// Connect, and that only on a host.
void UdpLink::Drop()
{
    m_connected = false;
    m_peerSet = false;
    m_unacknowledged.clear();
}

Polled UdpLink::Service()
{
    Polled polled;
    const uint64_t now = NowMs();
    if (!m_host && m_peerSet && !m_connected) {
        if (now - m_started >= kSilentMs) {
            Drop();
            polled.event = LinkEvent::Disconnected;
        } else if (now - m_lastAsked >= kAskEveryMs) {
            m_lastAsked = now;
            SendToPeer(LinkKind::Connect);
        }
        return polled;
    }
    if (!m_connected) return polled;
    if (now - m_lastHeard >= kSilentMs) {
        Drop();
        polled.event = LinkEvent::Disconnected;
        return polled;
    }
    if (now - m_lastPing >= kPingEveryMs) {
        m_lastPing = now;
        // The clock's low 32 bits travel out and come back in the Pong, so no list of sent pings
        // is needed.
        SendToPeer(LinkKind::Ping, uint32_t(now));
    }
    // Two round trips give an Ack time to arrive: at 80 ms a message is sent again after 160 ms,
    // at 30 ms after the floor of 100.
    const uint64_t resendAfter = std::max<uint64_t>(kResendAfterMs, 2 * uint64_t(m_roundTripMs));
    for (Unacknowledged& u : m_unacknowledged)
        if (now - u.sentAt >= resendAfter) {
            u.sentAt = now;
            SendToPeer(LinkKind::Reliable, u.number, u.message.View());
        }
    return polled;
}

Polled UdpLink::Take(const sockaddr_in6& from, const LinkPacket& packet)
{
    Polled polled;
    // Handled ahead of the address and session check below, since a player who asks is not known
    // yet.
    if (packet.kind == LinkKind::Connect) {
        if (!m_host) return polled;
        if (!m_peerSet && !m_turnAway) {
            m_peer = from;
            m_session = packet.session;
            m_peerSet = m_connected = true;
            // Silence is counted from here; left at 0, m_lastHeard could make the next Service
            // drop the new player.
            m_lastHeard = m_lastPing = NowMs();
            SendToPeer(LinkKind::Accept);
            polled.event = LinkEvent::Connected;
        } else if (m_peerSet && SameAddress(from, m_peer) && packet.session == m_session) {
            SendToPeer(LinkKind::Accept);  // the first answer was lost
        } else {
            // Carries the asker's own session, or the asker would ignore the answer.
            SendTo(from, {LinkKind::Full, packet.session, 0, {}});
        }
        return polled;
    }
    // Everything else only from the other end, of this connection.
    if (!m_peerSet || !SameAddress(from, m_peer) || packet.session != m_session) return polled;
    const uint64_t now = NowMs();
    // A Reliable that overtakes the Accept is passed over without an Ack, so the host sends it
    // again.
    if (!m_connected) {
        // The joining end, waiting for its answer.
        if (packet.kind == LinkKind::Accept) {
            m_connected = true;
            m_lastHeard = m_lastPing = now;
            polled.event = LinkEvent::Connected;
        } else if (packet.kind == LinkKind::Full) {
            Drop();
            polled.event = LinkEvent::Disconnected;
            polled.refused = true;
        }
        return polled;
    }
    m_lastHeard = now;
    switch (packet.kind) {
    case LinkKind::Bye:
        Drop();
        polled.event = LinkEvent::Disconnected;
        break;
    case LinkKind::Ack:
        // An Ack of 5 clears 0 to 4. The signed difference keeps this right when numbers wrap: an
        // Ack of 1 still clears 0xFFFFFFFF, as the difference is 2.
        while (!m_unacknowledged.empty() && int32_t(packet.number - m_unacknowledged.front().number) > 0)
            m_unacknowledged.pop_front();
        break;
    case LinkKind::Ping: SendToPeer(LinkKind::Pong, packet.number); break;
    case LinkKind::Pong: {
        const uint32_t sample = uint32_t(now) - packet.number;
        if (sample > kSilentMs) break;  // not an answer to a ping of ours
        // The first sample is taken whole, later ones weigh an eighth: 40 ms followed by a sample
        // of 80 gives (280 + 80) / 8 = 45.
        m_roundTripMs = m_measured ? (7 * m_roundTripMs + sample) / 8 : sample;
        m_measured = true;
        break;
    }
    case LinkKind::Reliable: {
        const bool next = packet.number == m_nextAwaited;
        // Raised before the Ack goes out: awaiting 3, a 3 is answered with 4, and a 5 that comes
        // next is answered with 4 again and not delivered.
        if (next) ++m_nextAwaited;
        // Earlier ones are copies; later ones come again once the gap is filled.
        SendToPeer(LinkKind::Ack, m_nextAwaited);
        if (next) Deliver(packet.message, polled);
        break;
    }
    case LinkKind::Data: Deliver(packet.message, polled); break;
    // A second Accept comes when the host answered two Connects; it counts as a sign of life and
    // nothing more.
    case LinkKind::Connect:
    case LinkKind::Accept:
    case LinkKind::Full: break;
    }
    return polled;
}

Polled UdpLink::Poll(uint32_t waitMs)
{
    Polled polled;
    if (m_socket < 0) return polled;
    polled = Service();
    if (polled.event != LinkEvent::None) return polled;
    pollfd waiting{m_socket, POLLIN, 0};
    if (waitMs > 0 && poll(&waiting, 1, int(waitMs)) <= 0) return polled;
    // A flood of datagrams that come to nothing holds a poll no longer than this many.
    for (int read = 0; read < kMostDatagramsPerPoll; ++read) {
        // One byte more than the longest packet: a longer datagram shows as too long, not cut.
        std::array<uint8_t, kLongestLinkPacket + 1> bytes;
        sockaddr_in6 from{};
        socklen_t fromSize = sizeof from;
        const ssize_t size =
            recvfrom(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // The socket does not block, so this is also how an empty queue ends the loop.
        if (size < 0) return polled;
        m_received += uint64_t(size);
        if (fromSize != sizeof from || from.sin6_family != AF_INET6) continue;
        const std::optional<LinkPacket> packet = ReadLinkPacket({bytes.data(), size_t(size)});
        if (!packet) continue;
        polled = Take(from, *packet);
        // One event a call: datagrams still queued wait in the socket for the next Poll.
        if (polled.event != LinkEvent::None) return polled;
    }
    return polled;
}

void UdpLink::Close()
{
    if (!m_connected) return;
    // If all three are lost, the other end notices after kSilentMs of silence.
    for (int i = 0; i < 3; ++i) SendToPeer(LinkKind::Bye);
    Drop();
}

}  // namespace net
