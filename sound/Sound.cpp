/*
 * Plays effects and music through the platform's audio layer and logs set-up as it goes. The kind
 * set by CreateEffect or CreateMusic decides which members Load fills and Play uses: segment and
 * performance for an effect, graph for the music. So a Create call must come before Load, and Load
 * before Play. A failed effect step leaves its pointer null, which Load and Play test for, so the
 * later calls still run, without sound.
 */
#include "sound/Sound.h"

#include "shell/Log.h"

#include <string>

namespace sound {

Sound g_music;

namespace {
void LogStep(const char* step, bool succeeded) { shell::LogFormat("  %s: %s", step, succeeded ? "OK" : "CHYBA"); }
}  // namespace

void InitSound()
{
    shell::LogWrite("Inicializujem Zvuk");
    const platform::AudioOutputReport output = platform::OpenAudioOutput();
    if (!output.deviceError.empty()) shell::LogFormat("  Zvukove zariadenie: CHYBA (%s)", output.deviceError.c_str());
    if (output.silent) shell::LogWrite("  Tichy vystup: OK");
    if (!output.open) shell::LogFormat("  Tichy vystup: CHYBA (%s)", output.silentError.c_str());
    if (output.open && !output.mp3Ready) shell::LogWrite("  MP3 dekoder: CHYBA");
}

void ShutdownSound() { platform::CloseAudioOutput(); }

Sound::~Sound()
{
    // Playback stops before the clip is freed, because Play handed the clip to the channel by
    // reference.
    Stop();
    segment.reset();
    graph.reset();
    loader.reset();
    performance.reset();
}

void Sound::CreateEffect()
{
    shell::LogWrite("Vytvaram zvuk WavMidi");
    performance = platform::AudioChannel::Reserve();
    LogStep("Create Performance", performance != nullptr);
    loader = platform::AudioLoader::Create();
    LogStep("Create Loader", loader != nullptr);
    LogStep("Initialise Loader", platform::AudioOutputIsOpen());
    kind = kSoundEffect;
}

void Sound::CreateMusic()
{
    shell::LogWrite("Vytvaram zvuk MP3");
    graph = std::make_unique<platform::AudioTrack>();
    kind = kSoundMusic;
}

bool Sound::Load(std::string_view file)
{
    shell::LogFormat("  Zvuk: %.*s", static_cast<int>(file.size()), file.data());
    // A string_view need not end in a zero byte, so the path is copied to get a C string for the
    // loaders.
    const std::string path(file);
    bool loaded = false;
    if (kind == kSoundMusic) {
        loaded = graph && graph->Open(path.c_str());
    } else if (kind == kSoundEffect) {
        segment = loader ? loader->LoadWav(path.c_str()) : nullptr;
        loaded = segment != nullptr;
    } else {
        return false;
    }
    if (!loaded) shell::LogWrite("   Nepodarilo sa nahrat zvuk");
    return true;
}

void Sound::Play(int32_t repeats)
{
    if (kind == kSoundMusic && graph) graph->PlayFromStart();
    if (kind == kSoundEffect && performance && segment) performance->Play(*segment, repeats);
}

void Sound::Stop()
{
    if (graph) graph->Stop();
    if (performance) performance->Stop();
}

}  // namespace sound
