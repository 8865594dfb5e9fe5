/*
 * Synthesises four sound effects and the music, encodes the effects as mono WAV and the music as
 * MP3, and writes them all below one root folder. Failures travel up as bools that WriteSounds
 * joins into a single result.
 */
#include "game/AssetPaths.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/sounds/Effects.h"
#include "tools/datagen/sounds/Mp3.h"
#include "tools/datagen/sounds/Music.h"
#include "tools/datagen/sounds/Oscillators.h"
#include "tools/datagen/sounds/Wav.h"

namespace {

constexpr int kMusicKbps = 160;

bool WriteEffect(const std::filesystem::path& path, const synth::Mono& sound)
{
    return synth::WriteFileBytes(path, synth::EncodeWav(sound, 1, synth::kSampleRate));
}

bool WriteMusic(const std::filesystem::path& path)
{
    const synth::Stereo music = synth::ComposeMusic();
    const std::vector<uint8_t> mp3 = synth::EncodeMp3(music.left, music.right, kMusicKbps);
    // An encoder that returns no bytes counts as a failure, and nothing is written then.
    return !mp3.empty() && synth::WriteFileBytes(path, mp3);
}

}  // namespace

bool synth::WriteSounds(const std::filesystem::path& root)
{
    bool ok = WriteEffect(root / game::kExplosionSoundPath, synth::MakeExplosion());
    // The call stands left of && so that it runs even when ok is already false: one failure
    // doesn't keep the later files from being written.
    ok = WriteEffect(root / game::kDeathSoundPath, synth::MakeDeath()) && ok;
    ok = WriteEffect(root / game::kBonusSoundPath, synth::MakeBonus()) && ok;
    ok = WriteEffect(root / game::kMenuSoundPath, synth::MakeMenuBlip()) && ok;
    ok = WriteMusic(root / game::kMusicPath) && ok;
    return ok;
}
