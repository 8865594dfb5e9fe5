#pragma once
// A recorded match: everything the rules read while it was played (the
// options, each round's seed, and per frame the frame rate the rules used and
// the game keys as they read them), the effects' rings at its start, state
// digests every second of play and after the last frame, and the result.
//
// The file, little-endian throughout:
//   "FWREPLAY", format version (u16), game version (u8 length + text),
//   date (i64, seconds since 1970 UTC), the three options (i32 each), the
//   arena file's digest (u64), the key list (u8 count + DIK_ codes), the score
//   (two u8), ended (u8: 1 decided, 0 left), frames (u32), rounds (u32) and
//   their seeds (u32 each), sections (u32), then the CRC-32 of all of that.
//   Each section: kind (u8), raw and stored sizes (u32), CRC-32 of the stored
//   bytes (u32), the zlib-compressed bytes. The first section holds the
//   effects at the start, the others the frames in chunks of up to 4096.
//   Within a chunk each field is stored as byte planes (all first bytes, then
//   all second bytes, ...), which compresses well.
#include "effects/Emitter.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace game {

inline constexpr uint16_t kReplayFormatVersion = 1;
inline constexpr const char* kGameVersion = "1.0";
// The two players' five keys each, then RETURN and ESC (the screens' keys).
inline constexpr int kReplayKeyCount = 12;

// What a reader accepts at most, so that no file can make it allocate
// without bound or play for ever: about 19 hours at 60 frames per second.
inline constexpr uint32_t kMaxReplayFrames = 4u << 20;
inline constexpr uint32_t kMaxReplayRounds = 100000;
inline constexpr uint64_t kMaxReplayFileBytes = 64u << 20;
inline constexpr uint32_t kReplayChunkFrames = 4096;
inline constexpr uint32_t kMaxEffectRing = 65536;

struct ReplayFrame {
    uint32_t framesPerSecondBits = 0;  // g_frameClock.framesPerSecond as the rules saw it, bit for bit
    uint16_t keysDown = 0;             // bit k: key k of the key list held
    uint16_t keysPressed = 0;          // bit k: key k went down in this frame
};

// The digest of the state after frame `frame` (counted from 0).
struct ReplayCheckpoint {
    uint32_t frame = 0;
    uint64_t digest = 0;
};

struct EffectRing {
    std::vector<effects::EmitterParticle> particles;
    int32_t nextSlot = 0;
};

struct Replay {
    std::string gameVersion = kGameVersion;
    int64_t date = 0;
    int32_t bonusesPerKind = 0;
    int32_t wallCount = 0;
    int32_t winsNeeded = 0;
    uint64_t arenaDigest = 0;                 // of the level file's bytes when the match started
    std::array<uint8_t, kReplayKeyCount> keys{};
    std::array<uint8_t, 2> score{};
    bool ended = false;                       // decided; false: left before the end
    std::vector<uint32_t> roundSeeds;
    std::array<EffectRing, 2> effects;        // sparks, flames
    std::vector<ReplayFrame> frames;
    std::vector<ReplayCheckpoint> checkpoints;  // in frame order; the last after the last frame
};

std::vector<uint8_t> EncodeReplay(const Replay& replay);
// Reads a whole replay. Returns an empty string, or why the bytes are not a
// whole, valid replay (out is then unspecified).
std::string DecodeReplay(std::span<const uint8_t> bytes, Replay& out);
// Reads and decodes the file; the reason names the file.
std::string ReadReplayFile(const std::string& path, Replay& out);

// A frame rate the game can measure: +infinity (a frame of 0 ms) or at least
// one frame in 1000 s. Anything else would make the rules walk for ever.
bool IsPlayableFrameRate(uint32_t bits);
// 64-bit FNV-1a, the digest the replays use.
uint64_t Fnv1a(std::span<const uint8_t> bytes, uint64_t hash = 0xcbf29ce484222325ull);

}  // namespace game
