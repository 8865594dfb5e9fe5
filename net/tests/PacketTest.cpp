// The messages' bytes, written out from the layout by hand, and what the
// reader refuses.
#include "net/Packet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The vector converts to the view ReadMessage takes. A refused message comes back as an empty
// optional, which the tests below check before they look inside.
std::optional<net::Message> Read(const Bytes& bytes) { return net::ReadMessage(bytes); }

// An Inputs message of match 0x04030201, steps 0x100 to 0x102, keys 1, 2,
// 0x7F, from a machine that has 0x05 of the receiver's steps.
const Bytes kInputs = {'F', 'W', 1, 3, 0x01, 0x02, 0x03, 0x04, 0x00, 0x01, 0x00, 0x00, 0x05, 0, 0, 0, 3, 1, 2, 0x7F};
// A Welcome of match 0x04030201: seed 0xDDCCBBAA, 10 bonuses, 127 walls, 10 wins.
const Bytes kWelcome = {'F', 'W', 1, 2, 0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB, 0xCC, 0xDD, 10, 127, 10};

TEST(Packet, MessagesReadFromTheirLayoutAndWriteBackToTheSameBytes)
{
    // Numbers lie lowest byte first: 01 02 03 04 at bytes 4 to 7 read as 0x04030201.
    const auto inputs = Read(kInputs);
    ASSERT_TRUE(inputs);
    EXPECT_EQ(inputs->type, net::MessageType::Inputs);
    EXPECT_EQ(inputs->matchId, 0x04030201u);
    EXPECT_EQ(inputs->step, 0x100u);
    EXPECT_EQ(inputs->received, 5u);
    ASSERT_EQ(inputs->count, 3);
    EXPECT_EQ(inputs->inputs[2], 0x7F);
    // Comparing all the bytes also covers the fields that have no check of their own here.
    const net::MessageBytes again = net::WriteMessage(*inputs);
    EXPECT_EQ(Bytes(again.View().begin(), again.View().end()), kInputs);

    const auto welcome = Read(kWelcome);
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->settings.seed, 0xDDCCBBAAu);
    EXPECT_EQ(welcome->settings.wallCount, 127);
    const net::MessageBytes welcomeAgain = net::WriteMessage(*welcome);
    EXPECT_EQ(Bytes(welcomeAgain.View().begin(), welcomeAgain.View().end()), kWelcome);

    net::Message digest;
    digest.type = net::MessageType::Digest;
    digest.step = 59;
    digest.digest = 0x0123456789ABCDEFull;
    // 2 bytes of magic, version, type, 4 of match and 4 of step make 12; the 8-byte digest brings
    // it to 20.
    EXPECT_EQ(net::WriteMessage(digest).size, 20u);
    EXPECT_EQ(Read(Bytes{'F', 'W', 1, 1})->type, net::MessageType::Hello);
}

// An Inputs message of `count` steps from step 0.
Bytes Inputs(size_t count)
{
    // 17 bytes come before the keys, the last of them the count. The resize then adds one zero key
    // per step, so count and length agree.
    Bytes b = {'F', 'W', 1, 3, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(count)};
    b.resize(b.size() + count, 0);
    return b;
}

TEST(Packet, RefusesEveryMalformedMessage)
{
    // The largest good message is read first, so that the refusal of 41 below marks the exact
    // limit.
    ASSERT_TRUE(Read(Inputs(40))) << "40 steps are the most a message holds";
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The bytes are taken by value, so the shared constants stay as they are for the other cases.
    auto with = [](Bytes b, size_t at, uint8_t value) {
        b[at] = value;
        return b;
    };
    Bytes longer = kInputs;
    longer.push_back(0);
    Bytes cut = kInputs;
    cut.pop_back();
    // Many cases sit one past a limit: 127 walls are read above, 128 are refused here. In the step
    // number case, two steps from 0xFFFFFFFE end at 0xFFFFFFFF, and first step plus count wraps to
    // 0 in 32 bits.
    const Case cases[] = {
        {"empty", {}},
        {"header only, of a type that has more", {'F', 'W', 1, 3}},
        {"another magic", with(kInputs, 0, 'G')},
        {"another version", with(kInputs, 2, 2)},
        {"type 0", with(kInputs, 3, 0)},
        {"type 6", with(kInputs, 3, 6)},
        {"a byte more than its count", longer},
        {"a byte less than its count", cut},
        {"count 0", {'F', 'W', 1, 3, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"count 41", Inputs(41)},
        {"a key bit that does not exist", with(kInputs, 19, 0x80)},
        {"steps past the largest step number", Bytes{'F', 'W', 1, 3, 1, 2, 3, 4, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 2, 0, 0}},
        {"11 bonuses", with(kWelcome, 12, 11)},
        {"128 walls", with(kWelcome, 13, 128)},
        {"0 wins", with(kWelcome, 14, 0)},
        {"11 wins", with(kWelcome, 14, 11)},
        {"a reason that does not exist", {'F', 'W', 1, 5, 1, 2, 3, 4, 4, 0, 0, 0, 0}},
        {"longer than any message", Bytes(58, 'F')},
    };
    // EXPECT rather than ASSERT, so one run names every case that was wrongly read.
    for (const Case& c : cases) EXPECT_FALSE(Read(c.bytes)) << c.what;
}

}  // namespace
