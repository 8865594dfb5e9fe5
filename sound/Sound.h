#pragma once
// Sound effects and the music. A Sound's kind is fixed when it is created: an
// effect plays a WAV file on a mixer channel of its own, so that a new play
// replaces only its own playback while different effects sound together; the
// music streams one MP3 file. Playing is fire and forget: the program never
// waits for a sound and is not told when one ends.
#include "shell/platform/audio.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace sound {

enum SoundKind : int32_t {
    kSoundNone = 0,    // never created: loads and plays nothing
    kSoundMusic = 1,   // MP3, streamed
    kSoundEffect = 2,  // WAV, decoded into memory
};

class Sound {
public:
    Sound() = default;
    virtual ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Makes this Sound an effect: reserves its own channel, readies its WAV
    // loader and checks that the audio output is open, logging each step with
    // "OK" or "CHYBA". The kind is set even when a step fails; the effect then
    // stays silent.
    void CreateEffect();
    // Makes this Sound the music.
    void CreateMusic();
    // Logs the file name, then loads the file into the created Sound. False,
    // loading nothing, when the Sound was never created. A file that can't be
    // loaded is logged and leaves the Sound silent.
    bool Load(std::string_view file);
    // From the beginning. An effect plays 1 + `repeats` times (-1: for ever);
    // the music plays once, rewinding if it still plays.
    void Play(int32_t repeats);
    void Stop();

    std::unique_ptr<platform::AudioClip> segment;         // the loaded effect (effect kind)
    std::unique_ptr<platform::AudioChannel> performance;  // this effect's own channel
    std::unique_ptr<platform::AudioLoader> loader;        // this effect's own WAV loader
    std::unique_ptr<platform::AudioTrack> graph;          // the music, which it also runs and rewinds (music kind)
    int32_t kind = kSoundNone;                            // SoundKind
};

// Opens the audio output for the run. Where no sound device or server exists
// this is logged and a silent output stands in, so that everything loads and
// plays the same without being heard. Called once at start-up, before any
// Sound is created.
void InitSound();
// Closes the audio output; Sounds still alive fall silent and may be
// destroyed later (the music global is).
void ShutdownSound();

extern Sound g_music;

}  // namespace sound
