#pragma once
// The messages two machines exchange in an online match, and their reader.
// Every message starts with the bytes 'F' 'W', the protocol version and its
// type; all numbers are little-endian. A message of the wrong size, version
// or type, or with a field out of its range, is refused whole: the reader
// never reads past the bytes it is given and allocates nothing.
//
//   Hello    joining player -> host: asks to play               4 bytes
//   Welcome  host -> joining player: the match id, the seed its
//            round seeds come from, and the options             15 bytes
//   Inputs   the sender's inputs of steps [first, first+count),
//            count 1-40, sent again until the other machine has
//            them; and how many of its steps the sender has     18-57 bytes
//   Digest   the state digest after a step                      20 bytes
//   Bye      the sender ends the match (left, desync, timeout)  13 bytes
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace net {

inline constexpr uint8_t kProtocolVersion = 1;
// More than a machine can be ahead of what the other has of its inputs (two
// windows): one message always carries every step the other still needs.
inline constexpr size_t kMostInputsPerMessage = 40;
inline constexpr size_t kLongestMessage = 17 + kMostInputsPerMessage;  // Inputs of 40 steps

enum class MessageType : uint8_t { Hello = 1, Welcome = 2, Inputs = 3, Digest = 4, Bye = 5 };
enum class ByeReason : uint8_t { Left = 0, Desync = 1, TimedOut = 2, Refused = 3 };

struct MatchSettings {
    uint32_t seed = 0;
    uint8_t bonusesPerKind = 0;  // 0-10
    uint8_t wallCount = 0;       // 0-127
    uint8_t winsNeeded = 1;      // 1-10
};

struct Message {
    MessageType type = MessageType::Hello;
    uint32_t matchId = 0;      // every type but Hello
    MatchSettings settings;    // Welcome
    uint32_t step = 0;         // Inputs: the first; Digest: the step it follows; Bye: the sender's step
    uint32_t received = 0;     // Inputs: steps of the receiver's the sender has, from step 0 on
    uint8_t count = 0;         // Inputs
    std::array<uint8_t, kMostInputsPerMessage> inputs{};  // Inputs: bits 0-6 only
    uint64_t digest = 0;       // Digest
    ByeReason reason = ByeReason::Left;  // Bye
};

struct MessageBytes {
    std::array<uint8_t, kLongestMessage> bytes{};
    size_t size = 0;
    std::span<const uint8_t> View() const { return {bytes.data(), size}; }
};

MessageBytes WriteMessage(const Message& message);
// The message, or nothing when the bytes are not one this version sends.
std::optional<Message> ReadMessage(std::span<const uint8_t> bytes);

}  // namespace net
