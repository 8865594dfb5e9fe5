/*
 * Turns step patterns into timed notes and plays them into an audio bus. Melody and Hits lay a
 * pattern out on the beat grid, Append joins such lists, and Render converts beats to samples and
 * hands each note's slice of the bus to the voice. Voices add to what is there, so several Render
 * calls can share one bus.
 */
#include "tools/datagen/sounds/Sequencer.h"

#include "tools/datagen/sounds/Oscillators.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace synth {

namespace {

// The views point into `text`, whose characters must outlive them. Bar lines separate steps just
// as blanks do.
std::vector<std::string_view> Steps(std::string_view text)
{
    std::vector<std::string_view> steps;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(" \t\n|", at);
        if (start == std::string_view::npos) break;
        const size_t end = std::min(text.find_first_of(" \t\n|", start), text.size());
        steps.push_back(text.substr(start, end - start));
        at = end;
    }
    return steps;
}

}  // namespace

size_t Tempo::SampleAt(double beat) const { return static_cast<size_t>(std::llround(beat * m_samplesPerBeat)); }

int NoteNumber(std::string_view name)
{
    static constexpr int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G above C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int semitone = kSemitones[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#' || name[at] == 'b') semitone += name[at++] == '#' ? 1 : -1;
    // Exactly one octave digit must remain; the length test comes first so that "C#" is rejected
    // before its missing digit is read.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9') return -1;
    // C#5 gives 12 * 6 + 1 = 73.
    return 12 * (name[at] - '0' + 1) + semitone;
}

std::vector<Note> Melody(std::string_view steps, double startBeat, double stepBeats, float velocity, int transpose)
{
    std::vector<Note> notes;
    bool holding = false;
    double beat = startBeat;
    for (std::string_view step : Steps(steps)) {
        if (step == "-") {
            if (holding) notes.back().length += stepBeats;
        } else if (step == ".") {
            // After a rest, "-" only lets time pass, because there is no sounding note to
            // lengthen.
            holding = false;
        } else {
            const int number = NoteNumber(step);
            assert(number >= 0 && "a melody step is a note name such as C#5, '-' or '.'");
            notes.push_back({beat, stepBeats, static_cast<double>(number + transpose), velocity});
            holding = true;
        }
        beat += stepBeats;
    }
    return notes;
}

// Here each character is a step, with no blanks needed between them: "x.o." in quarter beats hits
// at 0 and 0.5.
std::vector<Note> Hits(std::string_view steps, double startBeat, double stepBeats)
{
    std::vector<Note> notes;
    double beat = startBeat;
    for (char step : steps) {
        if (step == ' ' || step == '|') continue;
        const float velocity = step == 'X' ? 1.0f : step == 'x' ? 0.75f : step == 'o' ? 0.4f : 0.0f;
        if (velocity > 0.0f) notes.push_back({beat, stepBeats, 0.0, velocity});
        beat += stepBeats;
    }
    return notes;
}

void Append(std::vector<Note>& notes, const std::vector<Note>& more)
{
    notes.insert(notes.end(), more.begin(), more.end());
}

void Render(std::span<const Note> notes, const Tempo& tempo, const Voice& voice, std::span<float> bus)
{
    for (const Note& note : notes) {
        const size_t start = tempo.SampleAt(note.beat);
        if (start >= bus.size()) continue;
        const double held = tempo.Seconds(note.length);
        // Clipped to the rest of the bus, which keeps the subspan below in range.
        const size_t length = std::min(static_cast<size_t>((held + voice.tail) * 44100.0), bus.size() - start);
        // The seed depends only on the start sample, so noise repeats from run to run.
        const NoteEvent event{MidiToHz(note.pitch), note.pitch, held, note.velocity,
                              static_cast<uint32_t>(start * 2654435761u + 12345u)};
        voice.render(event, bus.subspan(start, length));
    }
}

}  // namespace synth
