#pragma once
// Our stand-in for the program's sound interfaces: one audio output for the
// whole run (44.1 kHz, stereo, 16-bit), WAV clips decoded into memory and each
// played on a mixer channel of its own, and one MP3 track streamed at a time.
// Over SDL2_mixer. Where no sound device or server exists the output opens on
// SDL's dummy driver instead, so that loading and playing behave the same and
// the program runs silently.
//
// Clips, tracks and channels still alive when the output closes turn empty
// then: they play nothing, and their owners may release them afterwards.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The mixer's own records behind a clip and a track, known only to Audio.cpp.
struct PlatformClip;
struct PlatformMusic;

struct AudioOutputReport {
    bool open = false;        // an output is open: the system's or the silent one
    bool silent = false;      // the dummy driver stands in for the system's output
    std::string deviceError;  // why the system's output did not open; empty if it did
    std::string silentError;  // why the dummy driver did not open either
    bool mp3Ready = false;    // MP3 decoding is available
};

// Opens the output, closing any open one first.
AudioOutputReport OpenAudioOutput();
// Stops everything and closes the output; harmless when none is open.
void CloseAudioOutput();
bool AudioOutputIsOpen();
// The music's and the effects' volume, each 0 (silent) to kAudioVolumeSteps
// (as loud as the game has always played them), applied at once, also to
// what sounds now, and kept for an output opened later.
inline constexpr int kAudioVolumeSteps = 10;
void SetAudioVolumes(int music, int effects);


// Tests listen to the mix and switch the audio off through shell/platform/test_hooks.h.

// A WAV file decoded into the output's format.
class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

private:
    friend class AudioLoader;
    friend class AudioChannel;
    friend void CloseAudioOutput();
    explicit AudioClip(PlatformClip* chunk);
    PlatformClip* m_chunk = nullptr;
};

// Reads WAV files into clips for the open output.
class AudioLoader {
public:
    // Null unless the output is open and can decode WAV files.
    static std::unique_ptr<AudioLoader> Create();
    // Null when the file is missing or no WAV, or the output has closed.
    std::unique_ptr<AudioClip> LoadWav(const char* path) const;

private:
    AudioLoader() = default;
};

// A mixer channel reserved for one sound alone: a new play replaces whatever
// this channel plays, and sounds on different channels mix.
class AudioChannel {
public:
    // Null when no output is open.
    static std::unique_ptr<AudioChannel> Reserve();
    ~AudioChannel();
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    // Starts the clip from its beginning, then `repeats` more times (-1: for ever).
    void Play(const AudioClip& clip, int32_t repeats);
    void Stop();
    bool Playing() const;

private:
    friend void CloseAudioOutput();
    explicit AudioChannel(int index);
    int m_index = -1;  // SDL_mixer channel; -1 once the output has closed
};

// The music: one MP3 file, streamed, a little under the effects. Only one
// track sounds at a time.
class AudioTrack {
public:
    AudioTrack();
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    // Replaces any file held before; false when the file can't be read.
    bool Open(const char* path);
    // Plays the file once from its beginning, rewinding it if it still plays.
    void PlayFromStart();
    // Stops it if it is the track that plays.
    void Stop();
    bool Playing() const;

private:
    friend void CloseAudioOutput();
    void Free();
    PlatformMusic* m_music = nullptr;
    std::string m_bytes;  // the file, which the stream reads while it plays
};

}  // namespace platform
