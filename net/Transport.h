#pragma once
// The one connection of an online match, over UDP: a host that waits for one
// joining player, or a player that joins a host by address and port. IPv4
// goes over ENet; Debian's ENet speaks IPv4 only, so IPv6 goes over a link
// of our own (net/UdpLink.h) that gives the match the same: a host listens
// on its port with both, a joining player uses the one its address is of.
// Everything about ENet stays in Transport.cpp.
//
// A received packet longer than any message is dropped here, unread.
#include "net/Packet.h"

#include <cstdint>
#include <memory>
#include <string>

namespace net {

enum class LinkEvent { None, Connected, Received, Disconnected };

struct Polled {
    LinkEvent event = LinkEvent::None;
    // Disconnected: the host turned this player away, for it already has one.
    bool refused = false;
    std::array<uint8_t, kLongestMessage> bytes{};
    size_t size = 0;
    std::span<const uint8_t> View() const { return {bytes.data(), size}; }
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Listens on the port of every IPv4 and IPv6 address of the machine.
    // Returns why it can't (over IPv4), or an empty string. The first player
    // to connect is the one; any other who tries is told so and
    // disconnected, unheard.
    std::string Host(uint16_t port);
    // Whether the host listens over IPv6 too (not on a machine without it).
    bool HostsOverIpv6() const;
    // Starts connecting to the host at an IPv4 or IPv6 address or a name;
    // Poll reports Connected once it answers.
    std::string Join(const std::string& address, uint16_t port);
    // Sends to the peer: inputs unreliably (they are sent again anyway),
    // everything else reliably. Nothing is sent before the peer is connected.
    void Send(const MessageBytes& message, bool reliable);
    // The next event, waiting at most `waitMs`.
    Polled Poll(uint32_t waitMs = 0);
    // Sends what is queued now.
    void Flush();
    // Tells the peer the connection ends and waits up to `waitMs` for it to hear.
    void Close(uint32_t waitMs);

    bool Connected() const;
    uint32_t RoundTripMs() const;
    // Bytes sent and received so far, ENet's headers and acknowledgements included.
    uint64_t BytesSent() const;
    uint64_t BytesReceived() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// "ADDRESS:PORT" or "[IPV6 ADDRESS]:PORT" split; false when it has no port
// in 1-65535 (an IPv6 address without brackets has none).
bool SplitAddress(const std::string& text, std::string& address, uint16_t& port);

}  // namespace net
