#pragma once
// A short code for the address and port a host listens on, to read out to
// the other player instead of both: the 32-bit IPv4 address and the 16-bit
// port in ten symbols of an alphabet without look-alikes (no 0, 1, I or O),
// shown as two groups of five ("7K2QD-M9XAB"). Reading ignores case and
// dashes and refuses anything else.
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// `address` in host byte order (127.0.0.1 is 0x7F000001).
std::string MakeJoinCode(uint32_t address, uint16_t port);
bool ReadJoinCode(const std::string& code, uint32_t& address, uint16_t& port);
// "a.b.c.d"
std::string FormatIpv4(uint32_t address);
// This machine's IPv4 addresses, other than the loopback ones, in host byte order.
std::vector<uint32_t> LocalIpv4Addresses();

}  // namespace net
