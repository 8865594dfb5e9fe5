#pragma once
// The connection of an online match over IPv6, which Debian's ENet does not
// speak: a UDP socket of our own, giving the match what it takes from ENet
// and no more. A joining player asks to connect (again every 250 ms until
// answered) under a session number it draws; the host takes the first and
// tells any other that it already has a player. Messages go unreliably (the
// inputs, which are sent again anyway) or reliably: numbered, sent again
// until acknowledged, handed over once and in order. Both ends ping every
// half second (the round trip) and take 5 s of silence as the end; a Bye
// ends the connection at once.
//
// Every datagram is read only through ReadLinkPacket: the bytes 'F' 'L', the
// protocol version, the kind, the session; then by kind
//   Connect, Accept, Full, Bye   nothing                              8 bytes
//   Ack      the next reliable number awaited                        12 bytes
//   Ping, Pong  the pinging end's clock (ms)                         12 bytes
//   Data     a message (1 to kLongestMessage bytes)                   9-65 bytes
//   Reliable its number, a message                                   13-69 bytes
// and only from the other end's address and session once connected.
#include "net/Packet.h"
#include "net/Transport.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include <netinet/in.h>

namespace net {

enum class LinkKind : uint8_t { Connect = 1, Accept, Full, Bye, Ack, Ping, Pong, Data, Reliable };

inline constexpr size_t kLinkHeader = 8;
inline constexpr size_t kLongestLinkPacket = kLinkHeader + 4 + kLongestMessage;

struct LinkPacket {
    LinkKind kind = LinkKind::Connect;
    uint32_t session = 0;
    uint32_t number = 0;  // Ack, Ping, Pong, Reliable
    std::span<const uint8_t> message;  // Data, Reliable: a view of the datagram read
};

struct LinkBytes {
    std::array<uint8_t, kLongestLinkPacket> bytes{};
    size_t size = 0;
};

LinkBytes WriteLinkPacket(const LinkPacket& packet);
// The packet, or nothing when the bytes are not one this version sends.
std::optional<LinkPacket> ReadLinkPacket(std::span<const uint8_t> bytes);

class UdpLink {
public:
    UdpLink() = default;
    ~UdpLink();
    UdpLink(const UdpLink&) = delete;
    UdpLink& operator=(const UdpLink&) = delete;

    // Listens on the port of every IPv6 address of the machine (IPv6 alone:
    // ENet has IPv4's on the same port). Returns why it can't, or "".
    std::string Host(uint16_t port);
    // Starts connecting to the host at an IPv6 address or a name with one.
    std::string Join(const std::string& address, uint16_t port);
    // While set, a host tells every player who asks that it has one (the
    // player came over IPv4).
    void TurnAway(bool turnAway) { m_turnAway = turnAway; }

    void Send(const MessageBytes& message, bool reliable);
    Polled Poll(uint32_t waitMs);
    // Tells the other end the connection ends (three times: a Bye is not
    // acknowledged); `waitMs` is not needed.
    void Close();

    bool Open() const { return m_socket >= 0; }
    bool Connected() const { return m_connected; }
    uint32_t RoundTripMs() const { return m_roundTripMs; }
    // Bytes of the datagrams sent and received (the UDP and IP headers not counted).
    uint64_t BytesSent() const { return m_sent; }
    uint64_t BytesReceived() const { return m_received; }

private:
    struct Unacknowledged {
        uint32_t number = 0;
        MessageBytes message;
        uint64_t sentAt = 0;
    };
    static constexpr size_t kMostUnacknowledged = 64;

    void SendTo(const sockaddr_in6& to, const LinkPacket& packet);
    void SendToPeer(LinkKind kind, uint32_t number = 0, std::span<const uint8_t> message = {});
    // Sends what is due (connection requests, pings, messages not acknowledged);
    // returns Disconnected once the other end has been silent too long.
    Polled Service();
    Polled Take(const sockaddr_in6& from, const LinkPacket& packet);
    void Drop();

    int m_socket = -1;
    bool m_host = false;
    bool m_turnAway = false;
    bool m_peerSet = false;  // the host has its player; the joining end, its host's address
    bool m_connected = false;
    sockaddr_in6 m_peer{};
    uint32_t m_session = 0;
    uint64_t m_started = 0;      // when the joining end began asking
    uint64_t m_lastHeard = 0;
    uint64_t m_lastAsked = 0;    // the last Connect sent
    uint64_t m_lastPing = 0;
    uint32_t m_roundTripMs = 0;
    bool m_measured = false;
    uint32_t m_nextReliable = 0;   // the number the next reliable message gets
    uint32_t m_nextAwaited = 0;    // the number of the next reliable message to hand over
    std::deque<Unacknowledged> m_unacknowledged;
    uint64_t m_sent = 0;
    uint64_t m_received = 0;
};

}  // namespace net
