/*
 * Packs an IPv4 address and a port into one 48-bit number, address on top, and spells it five bits
 * at a time; reading reverses this. Both directions use a symbol's position in the same alphabet
 * as its value, so reordering it changes every code. The remaining functions print addresses and
 * list this machine's own.
 */
#include "net/JoinCode.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cctype>
#include <string_view>

namespace net {
namespace {
constexpr std::string_view kSymbols = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int kSymbolsInCode = 10;  // 50 bits: the address, the port and two zero bits
}  // namespace

std::string MakeJoinCode(uint32_t address, uint16_t port)
{
    // Widened before the shift, which would otherwise push the address's upper half out of 32
    // bits.
    const uint64_t value = uint64_t(address) << 16 | port;
    std::string code;
    for (int i = kSymbolsInCode - 1; i >= 0; --i) {
        code += kSymbols[(value >> (5 * i)) & 31];
        // i runs from 9 down, so the dash follows the fifth symbol, at i == 5.
        if (i == kSymbolsInCode / 2) code += '-';
    }
    return code;
}

bool ReadJoinCode(const std::string& code, uint32_t& address, uint16_t& port)
{
    uint64_t value = 0;
    int symbols = 0;
    for (const char c : code) {
        if (c == '-') continue;
        const size_t at = kSymbols.find(char(std::toupper(static_cast<unsigned char>(c))));
        if (at == std::string_view::npos || ++symbols > kSymbolsInCode) return false;
        value = value << 5 | at;
    }
    // Ten symbols carry 50 bits, so the top two must be zero; port 0 is refused too. The outputs
    // are written only after this check.
    if (symbols != kSymbolsInCode || value >> 48 != 0 || (value & 0xFFFF) == 0) return false;
    address = uint32_t(value >> 16);
    port = uint16_t(value & 0xFFFF);
    return true;
}

std::string FormatIpv4(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
           std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

std::vector<uint32_t> LocalIpv4Addresses()
{
    std::vector<uint32_t> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface entry may have no address at all.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        const uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        if ((address >> 24) != 127) addresses.push_back(address);
    }
    freeifaddrs(list);
    return addresses;
}

}  // namespace net
