#pragma once
// A small sequencer: notes on a beat grid, written as readable step patterns,
// rendered by voices into a bus. Beats count from the start of the piece.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace synth {

struct Note {
    double beat = 0.0;      // start
    double length = 0.0;    // beats held
    double pitch = 0.0;     // MIDI note number (69 = A4); unused by drums
    float velocity = 1.0f;  // 0-1
};

class Tempo {
public:
    explicit Tempo(double beatsPerMinute) : m_samplesPerBeat(44100.0 * 60.0 / beatsPerMinute) {}
    double SamplesPerBeat() const { return m_samplesPerBeat; }
    double Seconds(double beats) const { return beats * m_samplesPerBeat / 44100.0; }
    // The first sample of `beat`.
    size_t SampleAt(double beat) const;

private:
    double m_samplesPerBeat = 0.0;
};

// What a voice is asked to play for one note.
struct NoteEvent {
    double hz = 0.0;
    double pitch = 0.0;         // MIDI note number
    double heldSeconds = 0.0;   // from the start to the release
    float velocity = 1.0f;
    uint32_t seed = 1;          // different for every note, the same on every run
};

struct Voice {
    double tail = 0.1;  // seconds the voice still sounds after a note's release
    // Adds the note into `out`, which starts at the note's first sample and
    // reaches to the end of its tail (or of the bus).
    std::function<void(const NoteEvent& note, std::span<float> out)> render;
};

// The MIDI number of a note name such as "A4", "C#5" or "Bb3" (octave 4
// holds A4 = 440 Hz); -1 for anything else.
int NoteNumber(std::string_view name);

// Whitespace-separated steps of `stepBeats` each, from `startBeat`: a note
// name plays that note, "-" holds the previous note one step longer, "."
// rests. Each note transposed by `transpose` semitones.
std::vector<Note> Melody(std::string_view steps, double startBeat, double stepBeats, float velocity = 1.0f,
                         int transpose = 0);
// Drum steps of `stepBeats` each: 'X' an accented hit, 'x' a normal one, 'o'
// a soft (ghost) one, anything else a rest; spaces are ignored.
std::vector<Note> Hits(std::string_view steps, double startBeat, double stepBeats);

void Append(std::vector<Note>& notes, const std::vector<Note>& more);

// Renders every note with `voice`, adding into `bus` (sample 0 = beat 0).
void Render(std::span<const Note> notes, const Tempo& tempo, const Voice& voice, std::span<float> bus);

}  // namespace synth
