#include "shell/platform/audio.h"
#include "shell/platform/test_hooks.h"

#include "shell/platform/file_read.h"
#include "shell/platform/sdl_cpu.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kBlockFrames = 1024;  // about 23 ms of latency
// The music sits 3.6 dB under the effects: they stand out, and the two
// together seldom reach full scale.
constexpr int kMusicVolume = MIX_MAX_VOLUME * 85 / 128;

bool g_open = false;
bool g_unavailable = false;
// The player's volumes, 0-10 (10: the mixer's full volume for the effects, kMusicVolume for the music).
int g_musicLevel = platform::kAudioVolumeSteps;
int g_effectsLevel = platform::kAudioVolumeSteps;

int MusicVolume() { return kMusicVolume * g_musicLevel / platform::kAudioVolumeSteps; }
int EffectsVolume() { return MIX_MAX_VOLUME * g_effectsLevel / platform::kAudioVolumeSteps; }

// What is alive, so that closing the output can empty it (see audio.h).
struct LiveObjects {
    std::vector<platform::AudioClip*> clips;
    std::vector<platform::AudioChannel*> channels;
    std::vector<platform::AudioTrack*> tracks;
    std::vector<bool> channelTaken;  // by SDL_mixer channel index
};

// Never destroyed: the program's Sounds are globals that release their
// clips, channels and tracks during static destruction, in an order this
// file does not control.
LiveObjects& Live()
{
    static LiveObjects* live = new LiveObjects();
    return *live;
}

const platform::AudioTrack* g_playingTrack = nullptr;

// The header's opaque records are the mixer's own, under names of ours.
Mix_Chunk* MixerChunk(platform::PlatformClip* clip) { return reinterpret_cast<Mix_Chunk*>(clip); }
Mix_Music* MixerMusic(platform::PlatformMusic* music) { return reinterpret_cast<Mix_Music*>(music); }

platform::AudioPostMix g_postMixHook = nullptr;
void* g_postMixUser = nullptr;

void PostMix(void*, Uint8* stream, int bytes)
{
    if (!g_postMixHook) return;
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    g_postMixHook(g_postMixUser, std::span(samples, static_cast<size_t>(bytes) / sizeof(int16_t)));
}

uint32_t BigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// An MP3 carries its length only in the Xing or Info tag that encoders such
// as LAME put in its first frame: when the tag counts more bytes than the
// stream holds, the file was cut short. Files without the tag can't tell.
bool IsCutShortMp3(std::string_view file)
{
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    constexpr size_t kId3HeaderLength = 10;
    size_t frame = 0;  // after an ID3v2 tag: "ID3", version, flags, then a 28-bit size
    if (bytes.size() >= kId3HeaderLength && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3')
        frame = kId3HeaderLength + (size_t(bytes[6] & 0x7F) << 21 | size_t(bytes[7] & 0x7F) << 14 |
                                    size_t(bytes[8] & 0x7F) << 7 | size_t(bytes[9] & 0x7F));
    // The tag follows the frame header and its side information: 4 + 9 to 32 bytes.
    constexpr size_t kTagSearchLength = 48;
    for (size_t at = frame; at + 16 <= bytes.size() && at < frame + kTagSearchLength; ++at) {
        const bool tag = std::equal(bytes.begin() + at, bytes.begin() + at + 4, "Xing") ||
                         std::equal(bytes.begin() + at, bytes.begin() + at + 4, "Info");
        if (!tag) continue;
        const uint32_t flags = BigEndian32(&bytes[at + 4]);
        constexpr uint32_t kFramesField = 1, kBytesField = 2;
        if (!(flags & kBytesField)) return false;
        const size_t bytesAt = at + 8 + ((flags & kFramesField) ? 4 : 0);
        return bytesAt + 4 <= bytes.size() && BigEndian32(&bytes[bytesAt]) > bytes.size() - frame;
    }
    return false;
}

uint32_t LittleEndian32(std::string_view bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

uint32_t LittleEndian16(std::string_view bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
}

// The largest effect file read, and the most memory its samples may take
// once converted to the output's 44.1 kHz stereo 16-bit (about three minutes).
constexpr size_t kEffectFileLimit = size_t{16} << 20;
constexpr uint64_t kConvertedEffectBudget = uint64_t{32} << 20;
constexpr size_t kMusicFileLimit = size_t{64} << 20;

// Whether the samples a WAV's header claims stay within the budget once
// converted. The count is what the data chunk's bytes can hold at the
// format's sample size (at least 4 bits for compressed formats); a file whose
// format can't be found is left to SDL, which refuses it.
bool WavFitsBudget(std::string_view bytes)
{
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") return true;
    uint32_t formatTag = 0, channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const uint64_t length = std::min<uint64_t>(LittleEndian32(bytes, at + 4), bytes.size() - at - 8);
        if (id == "fmt " && length >= 16) {
            formatTag = LittleEndian16(bytes, at + 8);
            channels = LittleEndian16(bytes, at + 10);
            rate = LittleEndian32(bytes, at + 12);
            bits = LittleEndian16(bytes, at + 22);
            haveFormat = true;
        }
        if (id == "data" && haveFormat) {
            if (rate == 0 || channels == 0) return false;
            constexpr uint32_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
            const bool plain = formatTag == kPcm || formatTag == kFloat || formatTag == kExtensible;
            const uint64_t bitsPerSample = plain ? std::max<uint32_t>(bits, 8) : 4;
            const uint64_t frames = length * 8 / (bitsPerSample * channels);
            constexpr uint64_t kOutputFrameBytes = uint64_t{kChannels} * 2;
            return frames * kFrequency / rate * kOutputFrameBytes <= kConvertedEffectBudget;
        }
        at += 8 + length + (length & 1);
    }
    return true;
}

template <typename T>
void Forget(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Starts SDL's audio on `driver` (null: the system's choice) and opens the
// mixer on it; on failure leaves SDL's audio stopped and says why.
bool OpenMixerOn(const char* driver, std::string& error)
{
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // the hint only matters while SDL's audio starts
    if (!started) {
        error = SDL_GetError();
        return false;
    }
    // No format changes allowed: SDL converts, and every mixed block is 44.1 kHz stereo 16-bit.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, kBlockFrames, nullptr, 0) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}
}  // namespace

platform::AudioOutputReport platform::OpenAudioOutput()
{
    platform::CloseAudioOutput();
    platform::AudioOutputReport report;
    if (g_unavailable) {
        report.deviceError = report.silentError = "no audio driver";
        return report;
    }
    if (!OpenMixerOn(nullptr, report.deviceError)) {
        if (!OpenMixerOn("dummy", report.silentError)) return report;
        report.silent = true;
    }
    g_open = true;
    report.open = true;
    report.mp3Ready = (Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) != 0;
    Mix_VolumeMusic(MusicVolume());
    Mix_SetPostMix(PostMix, nullptr);
    return report;
}

void platform::CloseAudioOutput()
{
    if (!g_open) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_SetPostMix(nullptr, nullptr);
    for (platform::AudioClip* clip : Live().clips) {
        Mix_FreeChunk(MixerChunk(clip->m_chunk));
        clip->m_chunk = nullptr;
    }
    for (platform::AudioChannel* channel : Live().channels) channel->m_index = -1;
    for (platform::AudioTrack* track : Live().tracks) track->Free();
    Live().channelTaken.clear();
    g_playingTrack = nullptr;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

bool platform::AudioOutputIsOpen() { return g_open; }

void platform::SetAudioUnavailable(bool unavailable) { g_unavailable = unavailable; }

void platform::SetAudioPostMix(platform::AudioPostMix hook, void* user)
{
    // Unhooking takes SDL's audio lock, so the audio thread is not inside PostMix
    // while the hook changes.
    if (g_open) Mix_SetPostMix(nullptr, nullptr);
    g_postMixHook = hook;
    g_postMixUser = user;
    if (g_open) Mix_SetPostMix(PostMix, nullptr);
}

platform::AudioClip::AudioClip(platform::PlatformClip* chunk) : m_chunk(chunk) { Live().clips.push_back(this); }

platform::AudioClip::~AudioClip()
{
    Mix_FreeChunk(MixerChunk(m_chunk));  // also stops every channel that plays it
    Forget(Live().clips, this);
}

std::unique_ptr<platform::AudioLoader> platform::AudioLoader::Create()
{
    if (!g_open || !Mix_HasChunkDecoder("WAVE")) return nullptr;
    return std::unique_ptr<platform::AudioLoader>(new platform::AudioLoader());
}

std::unique_ptr<platform::AudioClip> platform::AudioLoader::LoadWav(const char* path) const
{
    if (!g_open || !path) return nullptr;
    // A file whose samples stop before its data chunk says is cut short: refuse it
    // rather than play part of it (SDL would drop the missing end silently).
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    std::string refusal;  // the caller logs its own line for a clip it could not load
    const std::optional<std::string> bytes = platform::ReadDataFileQuietly(path, kEffectFileLimit, refusal);
    if (!bytes || !WavFitsBudget(*bytes)) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    if (!chunk) return nullptr;
    return std::unique_ptr<platform::AudioClip>(new platform::AudioClip(reinterpret_cast<platform::PlatformClip*>(chunk)));
}

platform::AudioChannel::AudioChannel(int index) : m_index(index) { Live().channels.push_back(this); }

platform::AudioChannel::~AudioChannel()
{
    if (m_index >= 0) {
        Mix_HaltChannel(m_index);
        Live().channelTaken[static_cast<size_t>(m_index)] = false;
    }
    Forget(Live().channels, this);
}

std::unique_ptr<platform::AudioChannel> platform::AudioChannel::Reserve()
{
    if (!g_open) return nullptr;
    std::vector<bool>& taken = Live().channelTaken;
    const auto slot = std::find(taken.begin(), taken.end(), false);
    const int index = static_cast<int>(slot - taken.begin());
    if (slot == taken.end()) taken.push_back(true);
    else *slot = true;
    if (index >= Mix_AllocateChannels(-1)) Mix_AllocateChannels(index + 1);
    return std::unique_ptr<platform::AudioChannel>(new platform::AudioChannel(index));
}

void platform::AudioChannel::Play(const platform::AudioClip& clip, int32_t repeats)
{
    // Playing on a busy channel first halts what it plays.
    if (m_index < 0 || !clip.m_chunk) return;
    Mix_Volume(m_index, EffectsVolume());
    Mix_PlayChannel(m_index, MixerChunk(clip.m_chunk), repeats);
}

void platform::SetAudioVolumes(int music, int effects)
{
    g_musicLevel = std::clamp(music, 0, platform::kAudioVolumeSteps);
    g_effectsLevel = std::clamp(effects, 0, platform::kAudioVolumeSteps);
    if (!g_open) return;
    Mix_VolumeMusic(MusicVolume());
    Mix_Volume(-1, EffectsVolume());  // the effects that sound now, too
}

void platform::AudioChannel::Stop()
{
    if (m_index >= 0) Mix_HaltChannel(m_index);
}

bool platform::AudioChannel::Playing() const { return m_index >= 0 && Mix_Playing(m_index) != 0; }

platform::AudioTrack::AudioTrack() { Live().tracks.push_back(this); }

platform::AudioTrack::~AudioTrack()
{
    Free();
    Forget(Live().tracks, this);
}

void platform::AudioTrack::Free()
{
    if (g_playingTrack == this) g_playingTrack = nullptr;
    Mix_FreeMusic(MixerMusic(m_music));  // halts it first if it plays
    m_music = nullptr;
    m_bytes.clear();
}

bool platform::AudioTrack::Open(const char* path)
{
    Free();
    if (!g_open || !path) return false;
    std::string refusal;
    std::optional<std::string> bytes = platform::ReadDataFileQuietly(path, kMusicFileLimit, refusal);
    if (!bytes || IsCutShortMp3(*bytes)) return false;
    m_bytes = std::move(*bytes);
    m_music = reinterpret_cast<platform::PlatformMusic*>(Mix_LoadMUS_RW(SDL_RWFromConstMem(m_bytes.data(), static_cast<int>(m_bytes.size())), 1));
    if (!m_music) m_bytes.clear();
    return m_music != nullptr;
}

void platform::AudioTrack::PlayFromStart()
{
    if (!m_music) return;
    // Starting the music halts any that plays, this track included, and
    // begins again at its first sample.
    if (Mix_PlayMusic(MixerMusic(m_music), 0) == 0) g_playingTrack = this;
}

void platform::AudioTrack::Stop()
{
    if (m_music && g_playingTrack == this) Mix_HaltMusic();
}

bool platform::AudioTrack::Playing() const { return m_music && g_playingTrack == this && Mix_PlayingMusic() != 0; }
