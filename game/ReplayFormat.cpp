/*
 * Packs a Replay into a byte buffer and rebuilds one from such a buffer, refusing damaged input
 * with a readable reason. Encoding writes a header and its checksum, then passes the effects and
 * each chunk of frames through WriteSection, which compresses and checksums them. Decoding follows
 * the same order with one ByteReader: the header is verified and range-checked, then each section
 * is verified, unpacked and handed to ReadEffects or ReadChunk, which fill the same Replay. The
 * two sides mirror each other field by field, so a change to the layout must be made in both.
 */
#include "game/ReplayFormat.h"

#include "shell/platform/file_read.h"

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

using namespace math;

namespace game {

namespace {

constexpr char kMagic[8] = {'F', 'W', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr uint8_t kEffectsSection = 1;
constexpr uint8_t kFramesSection = 2;
// DecodeReplay refuses a larger claimed size before it allocates the buffer. A full chunk with a
// digest on every frame takes 12 + 4096 * 8 + 4096 * 12 = 81932 bytes.
constexpr uint32_t kMaxSectionBytes = 1u << 20;  // raw bytes of one section
// The nine are position and velocity (three each), age, roll and one spare, 40 bytes with the
// slot. EffectsBytes must write exactly this much per particle, because ReadEffects checks the
// remaining length with it.
constexpr size_t kParticleBytes = 4 + 9 * 4;     // slot and nine floats

// Appends to a growing buffer. Numbers are taken apart by shifts, so the low byte comes first
// whatever the byte order of the machine.
class ByteWriter {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v) { Little(v, 2); }
    void U32(uint32_t v) { Little(v, 4); }
    void U64(uint64_t v) { Little(v, 8); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void Bytes(std::span<const uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    // The value's bytes, one plane per byte: byte 0 of every value, then byte 1, ...
    template <class T, class Get>
    void Planes(const std::vector<T>& items, int width, Get get)
    {
        // The 2-byte values 0x0102 and 0x0304 come out as 02 04 01 03.
        for (int b = 0; b < width; ++b)
            for (const T& item : items) U8(static_cast<uint8_t>(uint64_t(get(item)) >> (8 * b)));
    }
    // A mutable reference, so that the encoders can move the finished buffer out instead of
    // copying it.
    std::vector<uint8_t>& Data() { return m_bytes; }

private:
    void Little(uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> m_bytes;
};

// Reads from a span; once a read runs past the end every later read gives 0
// and Ok() stays false.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
    uint64_t U64() { return Little(8); }
    float F32() { return std::bit_cast<float>(U32()); }
    std::span<const uint8_t> Take(size_t n)
    {
        // Compares with what is left instead of testing m_at + n, which could wrap round for a
        // huge n. m_at never passes the end, so the subtraction cannot wrap.
        if (!m_ok || m_bytes.size() - m_at < n) {
            m_ok = false;
            return {};
        }
        const auto part = m_bytes.subspan(m_at, n);
        m_at += n;
        return part;
    }
    // Value i of n stored as `width` byte planes starting at the cursor.
    uint64_t Plane(size_t n, size_t i, int width) const
    {
        // Does no bounds check: the caller must know that n * width bytes are left. With 02 04 01
        // 03 at the cursor, n = 2 and width = 2, value 1 is built from offsets 1 and 3 and gives
        // 0x0304. The cursor stays where it is, so the caller skips the planes with Take after
        // reading all n values.
        uint64_t v = 0;
        for (int b = 0; b < width; ++b) v |= uint64_t(m_bytes[m_at + size_t(b) * n + i]) << (8 * b);
        return v;
    }
    bool Ok() const { return m_ok; }
    size_t Position() const { return m_at; }
    size_t Left() const { return m_bytes.size() - m_at; }

private:
    uint64_t Little(int width)
    {
        // A failed Take returns an empty span, so the loop below does not run and the value is 0.
        const auto part = Take(size_t(width));
        uint64_t v = 0;
        for (size_t i = 0; i < part.size(); ++i) v |= uint64_t(part[i]) << (8 * i);
        return v;
    }
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

uint32_t Crc(std::span<const uint8_t> bytes)
{
    return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

// The checksum covers the compressed bytes, so that a reader can reject damage before it unpacks
// anything. The raw size is stored too, since zlib's uncompress needs the size of the output
// buffer in advance.
void WriteSection(ByteWriter& out, uint8_t kind, const std::vector<uint8_t>& raw)
{
    uLongf stored = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(stored);
    // stored goes in as the capacity of packed and comes back as the length used, hence the resize
    // after it.
    compress2(packed.data(), &stored, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
    packed.resize(stored);
    out.U8(kind);
    out.U32(static_cast<uint32_t>(raw.size()));
    out.U32(static_cast<uint32_t>(packed.size()));
    out.U32(Crc(packed));
    out.Bytes(packed);
}

// Only living particles are written, each with its slot number, so that ReadEffects can put them
// back at the same places and leave the gaps as default particles. The ring's full size and
// nextSlot are kept as well, because the living ones alone do not tell them.
std::vector<uint8_t> EffectsBytes(const Replay& replay)
{
    ByteWriter out;
    for (const EffectRing& ring : replay.effects) {
        uint32_t alive = 0;
        for (const effects::EmitterParticle& p : ring.particles) alive += p.alive ? 1 : 0;
        out.U32(static_cast<uint32_t>(ring.particles.size()));
        out.U32(static_cast<uint32_t>(ring.nextSlot));
        out.U32(alive);
        for (size_t slot = 0; slot < ring.particles.size(); ++slot) {
            const effects::EmitterParticle& p = ring.particles[slot];
            if (!p.alive) continue;
            out.U32(static_cast<uint32_t>(slot));
            for (float f : {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y, p.velocity.z, p.age,
                            p.roll})
                out.F32(f);
            out.F32(0.0f);  // room for a later field; read back as nothing
        }
    }
    return std::move(out.Data());
}

// first + count must not pass the end of replay.frames. The frames are copied because Planes takes
// a whole vector. Digests go into the chunk that holds their frame, in the order of
// replay.checkpoints, which must be ascending for ReadChunk to accept them.
std::vector<uint8_t> ChunkBytes(const Replay& replay, uint32_t first, uint32_t count)
{
    const std::vector<ReplayFrame> frames(replay.frames.begin() + first, replay.frames.begin() + first + count);
    std::vector<ReplayCheckpoint> checks;
    for (const ReplayCheckpoint& c : replay.checkpoints)
        if (c.frame >= first && c.frame < first + count) checks.push_back(c);
    ByteWriter out;
    out.U32(first);
    out.U32(count);
    out.U32(static_cast<uint32_t>(checks.size()));
    out.Planes(frames, 4, [](const ReplayFrame& f) { return f.framesPerSecondBits; });
    out.Planes(frames, 2, [](const ReplayFrame& f) { return f.keysDown; });
    out.Planes(frames, 2, [](const ReplayFrame& f) { return f.keysPressed; });
    for (const ReplayCheckpoint& c : checks) {
        out.U32(c.frame);
        out.U64(c.digest);
    }
    return std::move(out.Data());
}

std::string ReadEffects(std::span<const uint8_t> raw, Replay& out)
{
    ByteReader in(raw);
    for (EffectRing& ring : out.effects) {
        const uint32_t capacity = in.U32();
        const uint32_t nextSlot = in.U32();
        const uint32_t alive = in.U32();
        // All three counts are checked before anything is allocated or indexed. An empty ring has
        // no valid slot, so the max lets its nextSlot be 0 and nothing else.
        if (!in.Ok() || capacity > kMaxEffectRing || nextSlot >= std::max<uint32_t>(capacity, 1) || alive > capacity ||
            in.Left() < size_t(alive) * kParticleBytes)
            return "the effects at the start are damaged";
        ring.particles.assign(capacity, effects::EmitterParticle{});
        ring.nextSlot = static_cast<int32_t>(nextSlot);
        for (uint32_t k = 0; k < alive; ++k) {
            const uint32_t slot = in.U32();
            if (slot >= capacity) return "the effects at the start are damaged";
            effects::EmitterParticle& p = ring.particles[slot];
            p.position = {in.F32(), in.F32(), in.F32()};
            p.velocity = {in.F32(), in.F32(), in.F32()};
            p.age = in.F32();
            p.roll = in.F32();
            // Steps over the spare float, without which the next slot number would be read from
            // the wrong place.
            in.F32();
            p.alive = true;
        }
    }
    return in.Left() == 0 ? "" : "the effects at the start are damaged";
}

// Appends one chunk to out.frames and out.checkpoints. Chunks must come in file order: each has to
// start at the frame where the previous one stopped.
std::string ReadChunk(std::span<const uint8_t> raw, Replay& out, uint32_t frameCount)
{
    ByteReader in(raw);
    const uint32_t first = in.U32();
    const uint32_t count = in.U32();
    const uint32_t checks = in.U32();
    // The test of first comes before frameCount - first: out.frames never holds more than
    // frameCount frames, so the subtraction cannot wrap. A frame takes 4 + 2 + 2 = 8 bytes and a
    // digest 4 + 8 = 12; demanding the exact length here keeps the unchecked Plane reads below
    // inside the span.
    if (!in.Ok() || first != out.frames.size() || count == 0 || count > kReplayChunkFrames ||
        count > frameCount - first || checks > count || in.Left() != size_t(count) * 8 + size_t(checks) * 12)
        return "a chunk of frames is damaged";
    for (uint32_t i = 0; i < count; ++i) {
        ReplayFrame frame;
        frame.framesPerSecondBits = static_cast<uint32_t>(in.Plane(count, i, 4));
        if (!IsPlayableFrameRate(frame.framesPerSecondBits)) return "a frame has a duration no game frame can have";
        out.frames.push_back(frame);
    }
    // Moves the cursor past the four planes just read, so that the next Plane calls start at
    // keysDown.
    in.Take(size_t(count) * 4);
    for (uint32_t i = 0; i < count; ++i)
        out.frames[first + i].keysDown = static_cast<uint16_t>(in.Plane(count, i, 2));
    in.Take(size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i)
        out.frames[first + i].keysPressed = static_cast<uint16_t>(in.Plane(count, i, 2));
    in.Take(size_t(count) * 2);
    for (uint32_t k = 0; k < checks; ++k) {
        ReplayCheckpoint c;
        c.frame = in.U32();
        c.digest = in.U64();
        // Compared with the last digest of the whole replay, so the order holds across chunks and
        // a duplicate frame is refused too.
        const bool ordered = out.checkpoints.empty() || c.frame > out.checkpoints.back().frame;
        if (c.frame < first || c.frame >= first + count || !ordered) return "a chunk's digests are out of order";
        out.checkpoints.push_back(c);
    }
    return "";
}

}  // namespace

bool IsPlayableFrameRate(uint32_t bits)
{
    const float rate = std::bit_cast<float>(bits);
    // NaN, negative infinity, zero and negative rates fail both halves of the test.
    return rate == INFINITY || (std::isfinite(rate) && rate >= 0.001f);
}

// Passing an earlier result as hash continues it: hashing A and then B gives the same digest as
// hashing A and B joined. Empty input returns hash unchanged.
uint64_t Fnv1a(std::span<const uint8_t> bytes, uint64_t hash)
{
    for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
    return hash;
}

// For DecodeReplay to accept the result, the replay needs at least one frame, at least one round
// seed and a checkpoint on its last frame; nothing is checked here.
std::vector<uint8_t> EncodeReplay(const Replay& replay)
{
    ByteWriter out;
    out.Bytes({reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic});
    out.U16(kReplayFormatVersion);
    // The length is stored in one byte, so longer text is cut to 255.
    const std::string version = replay.gameVersion.substr(0, 255);
    out.U8(static_cast<uint8_t>(version.size()));
    out.Bytes({reinterpret_cast<const uint8_t*>(version.data()), version.size()});
    out.U64(static_cast<uint64_t>(replay.date));
    out.U32(static_cast<uint32_t>(replay.bonusesPerKind));
    out.U32(static_cast<uint32_t>(replay.wallCount));
    out.U32(static_cast<uint32_t>(replay.winsNeeded));
    out.U64(replay.arenaDigest);
    out.U8(kReplayKeyCount);
    out.Bytes(replay.keys);
    out.U8(replay.score[0]);
    out.U8(replay.score[1]);
    out.U8(replay.ended ? 1 : 0);
    out.U32(static_cast<uint32_t>(replay.frames.size()));
    out.U32(static_cast<uint32_t>(replay.roundSeeds.size()));
    for (uint32_t seed : replay.roundSeeds) out.U32(seed);
    // Rounds up: 5000 frames give (5000 + 4095) / 4096 = 2 chunks, of 4096 and 904 frames. The
    // section count adds one for the effects.
    const uint32_t chunks = static_cast<uint32_t>((replay.frames.size() + kReplayChunkFrames - 1) / kReplayChunkFrames);
    out.U32(1 + chunks);
    // Must follow the last header field directly, since it covers everything written so far, from
    // the magic on.
    out.U32(Crc(out.Data()));
    WriteSection(out, kEffectsSection, EffectsBytes(replay));
    for (uint32_t k = 0; k < chunks; ++k) {
        const uint32_t first = k * kReplayChunkFrames;
        const uint32_t count = std::min<uint32_t>(kReplayChunkFrames, static_cast<uint32_t>(replay.frames.size()) - first);
        WriteSection(out, kFramesSection, ChunkBytes(replay, first, count));
    }
    return std::move(out.Data());
}

std::string DecodeReplay(std::span<const uint8_t> bytes, Replay& out)
{
    // Starts from an empty replay because ReadChunk compares each chunk's first frame with
    // out.frames.size().
    out = Replay{};
    if (bytes.empty()) return "the file is empty";
    if (bytes.size() > kMaxReplayFileBytes) return "the file is larger than any replay";
    ByteReader in(bytes);
    const auto magic = in.Take(sizeof kMagic);
    if (!in.Ok() || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0) return "not a replay file";
    const uint16_t version = in.U16();
    // The version is judged before the checksum, as another version may lay out its header
    // differently. A file that ends here reads as version 0; the Ok() tests leave it to the "cut
    // short" message below.
    if (in.Ok() && version > kReplayFormatVersion)
        return "format version " + std::to_string(version) + " is newer than this game reads (" +
               std::to_string(kReplayFormatVersion) + ")";
    if (in.Ok() && version != kReplayFormatVersion) return "unknown format version " + std::to_string(version);
    const auto gameVersion = in.Take(in.U8());
    out.gameVersion.assign(gameVersion.begin(), gameVersion.end());
    out.date = static_cast<int64_t>(in.U64());
    out.bonusesPerKind = static_cast<int32_t>(in.U32());
    out.wallCount = static_cast<int32_t>(in.U32());
    out.winsNeeded = static_cast<int32_t>(in.U32());
    out.arenaDigest = in.U64();
    const uint8_t keyCount = in.U8();
    const auto keys = in.Take(kReplayKeyCount);
    if (in.Ok()) std::copy(keys.begin(), keys.end(), out.keys.begin());
    // Braced initialisers are evaluated from left to right, so the first byte is player 0's score.
    out.score = {in.U8(), in.U8()};
    const uint8_t ended = in.U8();
    const uint32_t frameCount = in.U32();
    const uint32_t rounds = in.U32();
    if (!in.Ok()) return "the file is cut short in its header";
    // Checked before the loop, so that a damaged count cannot make it add seeds the file does not
    // hold.
    if (rounds == 0 || rounds > kMaxReplayRounds || in.Left() < size_t(rounds) * 4)
        return "the header's round count is damaged";
    for (uint32_t r = 0; r < rounds; ++r) out.roundSeeds.push_back(in.U32());
    const uint32_t sections = in.U32();
    // Taken before the checksum is read, because the checksum does not cover itself.
    const size_t headerEnd = in.Position();
    const uint32_t headerCrc = in.U32();
    if (!in.Ok()) return "the file is cut short in its header";
    if (headerCrc != Crc(bytes.first(headerEnd))) return "the header's checksum does not match";
    if (keyCount != kReplayKeyCount || ended > 1) return "the header is damaged";
    if (out.bonusesPerKind < 0 || out.bonusesPerKind > 10 || out.wallCount < 0 || out.wallCount > 127 ||
        out.winsNeeded < 1 || out.winsNeeded > 10)
        return "the options are out of range";
    if (out.score[0] > out.winsNeeded || out.score[1] > out.winsNeeded) return "the score is out of range";
    if (frameCount == 0 || frameCount > kMaxReplayFrames) return "the frame count is out of range";
    const uint64_t chunks = (uint64_t(frameCount) + kReplayChunkFrames - 1) / kReplayChunkFrames;
    if (sections != chunks + 1) return "the section count does not match the frames";
    out.ended = ended == 1;

    std::vector<uint8_t> raw;
    for (uint32_t s = 0; s < sections; ++s) {
        const uint8_t kind = in.U8();
        const uint32_t rawSize = in.U32();
        const uint32_t storedSize = in.U32();
        const uint32_t crc = in.U32();
        const auto stored = in.Take(storedSize);
        if (!in.Ok()) return "the file is cut short in chunk " + std::to_string(s);
        // Section 0 must be the effects and all later ones frames. The size limit is applied
        // before raw is resized.
        if (kind != (s == 0 ? kEffectsSection : kFramesSection) || rawSize > kMaxSectionBytes)
            return "chunk " + std::to_string(s) + " is damaged";
        if (Crc(stored) != crc) return "chunk " + std::to_string(s) + "'s checksum does not match";
        raw.resize(rawSize);
        uLongf unpacked = rawSize;
        // uncompress fails when the data needs more than rawSize bytes; the second test catches
        // data that gives fewer.
        if (uncompress(raw.data(), &unpacked, stored.data(), storedSize) != Z_OK || unpacked != rawSize)
            return "chunk " + std::to_string(s) + " does not unpack";
        const std::string problem = s == 0 ? ReadEffects(raw, out) : ReadChunk(raw, out, frameCount);
        if (!problem.empty()) return problem;
    }
    if (in.Left() != 0) return "there are bytes after the last chunk";
    // Chunks may be shorter than 4096 frames and still pass ReadChunk, so the right number of
    // sections does not prove that all frames are there.
    if (out.frames.size() != frameCount) return "frames are missing";
    if (out.checkpoints.empty() || out.checkpoints.back().frame != frameCount - 1)
        return "the final digest is missing";
    return "";
}

std::string ReadReplayFile(const std::string& path, Replay& out)
{
    // Regular files only, opened without blocking: a folder or a FIFO named as
    // a replay is refused at once, and nothing larger than a replay is read.
    std::string refusal;
    const std::optional<std::string> read = platform::ReadDataFileQuietly(path.c_str(), kMaxReplayFileBytes, refusal);
    if (!read) {
        // The size case is recognised by a piece of the refusal's text, so that wording and this
        // search must change together.
        if (refusal.find("prilis velky") != std::string::npos) return path + ": the file is larger than any replay";
        return path + (refusal.empty() ? ": cannot be opened" : ": not a regular file");
    }
    const std::vector<uint8_t> bytes(read->begin(), read->end());
    const std::string problem = DecodeReplay(bytes, out);
    return problem.empty() ? "" : path + ": " + problem;
}

}  // namespace game
