// Join codes: the address and port come back from the code, and codes that
// are not ten symbols of the alphabet, or hold no port, are refused.
#include "net/JoinCode.h"

#include <gtest/gtest.h>

namespace {

TEST(JoinCode, AnAddressAndPortComeBackFromTheirCode)
{
    // 192.168.1.20 port 27960 is 0xC0A801146D38: as 50 bits, five a symbol
    // from the top, 6 0 21 0 0 | 17 8 27 9 24 in "23456789ABCDEFGHJKLMNPQRSTUVWXYZ".
    EXPECT_EQ(net::MakeJoinCode(0xC0A80114u, 27960), "82P22-KAVBS");
    for (const auto& [address, port] : {std::pair{0xC0A80114u, uint16_t(27960)}, std::pair{0x7F000001u, uint16_t(1)},
                                        std::pair{0xFFFFFFFFu, uint16_t(65535)}}) {
        uint32_t readAddress = 0;
        uint16_t readPort = 0;
        const std::string code = net::MakeJoinCode(address, port);
        ASSERT_TRUE(net::ReadJoinCode(code, readAddress, readPort)) << code;
        EXPECT_EQ(readAddress, address);
        EXPECT_EQ(readPort, port);
    }
    uint32_t a = 0;
    uint16_t p = 0;
    EXPECT_TRUE(net::ReadJoinCode("82p22-kavbs", a, p)) << "case does not matter";
    EXPECT_TRUE(net::ReadJoinCode("82P22KAVBS", a, p)) << "nor the dash";
    EXPECT_EQ(net::FormatIpv4(0xC0A80114u), "192.168.1.20");
}

TEST(JoinCode, RefusesWhatIsNoCode)
{
    for (const char* code : {"", "82P22-KAVB", "82P22-KAVBSS", "82P22-KAVB0", "82P22-KAVBI", "82P22 KAVBS",
                             "ZZZZZ-ZZZZZ", "22222-22222"}) {
        uint32_t a = 0;
        uint16_t p = 0;
        EXPECT_FALSE(net::ReadJoinCode(code, a, p)) << code;
    }
}

}  // namespace
