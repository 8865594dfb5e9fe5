/*
 * Converts messages to and from their byte layout. Writer and Reader move single fields without
 * checking bounds, so the field order in WriteMessage, ReadMessage and SizeOf has to agree.
 * ReadMessage settles the header, the input count and the exact size before it creates a Reader,
 * then checks the field values as it goes.
 */
#include "net/Packet.h"

namespace net {
namespace {

constexpr size_t kHeader = 4;
// The writer masks inputs with this, while the reader refuses a message in which bit 7 is set.
constexpr uint8_t kInputBits = 0x7F;

// Appends at out.size with no check for room. The longest message, Inputs with 40 steps, fills the
// array exactly: 17 + 40 = 57 bytes.
class Writer {
public:
    explicit Writer(MessageBytes& out) : m_out(out) {}
    void U8(uint8_t v) { m_out.bytes[m_out.size++] = v; }
    void U32(uint32_t v)
    {
        // Shifting makes the order independent of the host's: 0x01020304 goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i)));
    }
    void U64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i) U8(uint8_t(v >> (8 * i)));
    }

private:
    MessageBytes& m_out;
};

// Reads fields in order; the caller has checked the size first.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    uint8_t U8() { return m_bytes[m_at++]; }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(U8()) << (8 * i);
        return v;
    }
    uint64_t U64()
    {
        uint64_t v = 0;
        // The cast comes before the shift because a plain byte would be promoted to int, too
        // narrow for shifts up to 56.
        for (int i = 0; i < 8; ++i) v |= uint64_t(U8()) << (8 * i);
        return v;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
};

// `count` matters for Inputs alone. The 0 for an unlisted type can't equal a real message's size,
// which is at least kHeader.
size_t SizeOf(MessageType type, size_t count)
{
    switch (type) {
    case MessageType::Hello: return kHeader;
    case MessageType::Welcome: return kHeader + 4 + 4 + 3;
    case MessageType::Inputs: return kHeader + 4 + 4 + 4 + 1 + count;
    case MessageType::Digest: return kHeader + 4 + 4 + 8;
    case MessageType::Bye: return kHeader + 4 + 1 + 4;
    }
    return 0;
}

}  // namespace

MessageBytes WriteMessage(const Message& m)
{
    MessageBytes out;
    Writer w(out);
    w.U8('F');
    w.U8('W');
    w.U8(kProtocolVersion);
    w.U8(uint8_t(m.type));
    // Hello is the header alone and carries no match id.
    if (m.type == MessageType::Hello) return out;
    w.U32(m.matchId);
    switch (m.type) {
    case MessageType::Welcome:
        w.U32(m.settings.seed);
        w.U8(m.settings.bonusesPerKind);
        w.U8(m.settings.wallCount);
        w.U8(m.settings.winsNeeded);
        break;
    case MessageType::Inputs: {
        // Capped at 40, the size of m.inputs, so the loop below stays inside the array.
        // ReadMessage takes counts from 1 up.
        const uint8_t count = m.count > kMostInputsPerMessage ? uint8_t(kMostInputsPerMessage) : m.count;
        w.U32(m.step);
        w.U32(m.received);
        w.U8(count);
        for (size_t i = 0; i < count; ++i) w.U8(m.inputs[i] & kInputBits);
        break;
    }
    case MessageType::Digest:
        w.U32(m.step);
        w.U64(m.digest);
        break;
    case MessageType::Bye:
        w.U8(uint8_t(m.reason));
        w.U32(m.step);
        break;
    case MessageType::Hello: break;
    }
    return out;
}

std::optional<Message> ReadMessage(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kHeader || bytes.size() > kLongestMessage) return std::nullopt;
    if (bytes[0] != 'F' || bytes[1] != 'W' || bytes[2] != kProtocolVersion) return std::nullopt;
    if (bytes[3] < uint8_t(MessageType::Hello) || bytes[3] > uint8_t(MessageType::Bye)) return std::nullopt;
    Message m;
    m.type = MessageType(bytes[3]);
    // The count is peeked at before the size is known to be right: header 4, match id 4, step 4
    // and received 4 put it at offset 16. A message too short to hold it gets 0 and is refused on
    // the next line.
    const size_t count = m.type == MessageType::Inputs && bytes.size() > 16 ? bytes[16] : 0;
    if (m.type == MessageType::Inputs && (count < 1 || count > kMostInputsPerMessage)) return std::nullopt;
    // The Reader's unchecked reads rest on this exact match: an Inputs message with count 3 must
    // be 20 bytes long.
    if (bytes.size() != SizeOf(m.type, count)) return std::nullopt;
    Reader r(bytes.subspan(kHeader));
    if (m.type == MessageType::Hello) return m;
    m.matchId = r.U32();
    switch (m.type) {
    case MessageType::Welcome:
        m.settings.seed = r.U32();
        m.settings.bonusesPerKind = r.U8();
        m.settings.wallCount = r.U8();
        m.settings.winsNeeded = r.U8();
        if (m.settings.bonusesPerKind > 10 || m.settings.wallCount > 127 || m.settings.winsNeeded < 1 ||
            m.settings.winsNeeded > 10)
            return std::nullopt;
        break;
    case MessageType::Inputs:
        m.step = r.U32();
        m.received = r.U32();
        m.count = r.U8();
        for (size_t i = 0; i < m.count; ++i) {
            m.inputs[i] = r.U8();
            if (m.inputs[i] & ~kInputBits) return std::nullopt;
        }
        // The steps must not run past the largest step number.
        if (m.step > UINT32_MAX - m.count) return std::nullopt;
        break;
    case MessageType::Digest:
        m.step = r.U32();
        m.digest = r.U64();
        break;
    case MessageType::Bye:
        // Offset 8 is the byte after the header and match id, the one r.U8() reads next; it is
        // checked before it becomes a ByeReason.
        if (bytes[8] > uint8_t(ByeReason::Refused)) return std::nullopt;
        m.reason = ByeReason(r.U8());
        m.step = r.U32();
        break;
    case MessageType::Hello: break;
    }
    return m;
}

}  // namespace net
