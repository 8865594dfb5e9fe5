#include "tools/datagen/sounds/Music.h"

#include "tools/datagen/sounds/Envelopes.h"
#include "tools/datagen/sounds/Filters.h"
#include "tools/datagen/sounds/Instruments.h"
#include "tools/datagen/sounds/Sequencer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <string_view>
#include <thread>

namespace synth {

namespace {

using namespace instruments;

constexpr double kBeatsPerMinute = 140.0;
constexpr double kBeatsPerBar = 4.0;
constexpr double kEighth = 0.5;      // beats
constexpr double kSixteenth = 0.25;  // beats
constexpr double kTailSeconds = 0.2;  // after the last bar: the room dies away, and the game starts the track again

// Harmony: A minor.

struct Chord {
    int bass = 0;               // the bass's root, MIDI, octave 1-2
    std::array<int, 3> pad{};   // the pad's voicing around middle C, moving by the nearest steps
};

constexpr Chord kAm{33, {57, 60, 64}};
constexpr Chord kC{36, {55, 60, 64}};
constexpr Chord kDm{38, {57, 62, 65}};
constexpr Chord kE{28, {56, 59, 64}};  // E major: the raised G# pulls back home to A
constexpr Chord kEm{28, {55, 59, 64}};
constexpr Chord kF{29, {57, 60, 65}};
constexpr Chord kG{31, {55, 59, 62}};

using Progression = std::array<Chord, 4>;  // one chord per bar
constexpr Progression kMain = {kAm, kF, kC, kG};     // i VI III VII
constexpr Progression kTension = {kDm, kAm, kF, kE};  // iv i VI V
constexpr Progression kHook = {kF, kG, kEm, kAm};     // VI VII v i

// Melodies, in eighths; "|" marks the bars.

// A rhythm of three, two, two and one eighths that the verse keeps, with new notes.
constexpr std::string_view kVerseMelody =
    "E5 - - D5 - C5 - A4 | C5 - - A4 - - . . | E5 - - D5 - C5 - G4 | B4 - - D5 - - . . |"
    "E5 - - D5 - C5 - A4 | C5 - - F5 - E5 - C5 | G5 - - E5 - C5 - E5 | D5 - - B4 - - G4 - |";
// Long notes climbing to the leading tone.
constexpr std::string_view kBuildMelody =
    "F5 - - - - - E5 - | E5 - - - C5 - - - | C5 - - - A4 - C5 - | B4 - - - - - G#4 - |"
    "D5 - F5 - A5 - - - | A5 - G5 - E5 - - - | F5 - E5 - C5 - A4 - | B4 - - - E5 - G#5 - |";
// The hook: one short figure, moved up a step each bar, then an answer.
constexpr std::string_view kChorusMelody =
    "C5 . A4 C5 . F5 E5 C5 | D5 . B4 D5 . G5 F5 D5 | E5 . B4 E5 . G5 A5 B5 | C6 - - B5 A5 - - - |"
    "C5 . A4 C5 . F5 E5 C5 | D5 . B4 D5 . G5 F5 D5 | E5 . G5 B5 . E6 D6 B5 | A5 - - - - - . . |";

// Rhythms: one bar of sixteenths.

constexpr std::string_view kFourOnTheFloor = "X...X...X...X...";
constexpr std::string_view kKickPush = "X...X...X...X.o.";
constexpr std::string_view kBackbeat = "....X.......X...";
constexpr std::string_view kBackbeatFill = "....X.......Xoxx";
constexpr std::string_view kOffbeatHats = "o.x.o.x.o.x.o.x.";
constexpr std::string_view kDrivingHats = "oxoXoxoXoxoXoxoX";
constexpr std::string_view kOpenOffbeats = "..x...x...x...x.";

// Bass figures, one bar: R the root, O an octave up, "-" hold, "." rest.
constexpr std::string_view kBassEighths = "R R R R R R R O";       // eighths
constexpr std::string_view kBassOctaves = "R O R O R O R O";       // eighths
constexpr std::string_view kBassGallop = "R . R R . R R . R . R R . R O .";  // sixteenths
constexpr std::string_view kBassHeld = "R - - - - - - -";          // eighths

// The order in which the arpeggio walks the chord: 0-2 the pad's notes an
// octave up, 3 the lowest two octaves up.
using ArpOrder = std::array<int, 8>;
constexpr ArpOrder kArpUp = {0, 1, 2, 3, 0, 1, 2, 3};
constexpr ArpOrder kArpRoll = {0, 2, 1, 3, 2, 1, 3, 2};
constexpr ArpOrder kArpDown = {3, 2, 1, 0, 3, 2, 1, 2};

// The form.

enum class Part { Intro, Verse, Build, Chorus, Breakdown, Rise, Outro, Ending };

struct Section {
    Part part = Part::Intro;
    int bars = 0;
    Progression chords{};
    int take = 0;  // 0 the first time a part comes, 1 the second: the arrangement grows
};

// 61 bars: 104.6 s at 140 beats per minute; the last chord rings through the
// last bar, so the track closes just before the game restarts it at 105 s.
constexpr std::array<Section, 10> kForm = {{
    {Part::Intro, 4, kMain, 0},
    {Part::Verse, 8, kMain, 0},
    {Part::Build, 8, kTension, 0},
    {Part::Chorus, 8, kHook, 0},
    {Part::Breakdown, 4, kHook, 0},
    {Part::Rise, 4, kTension, 0},
    {Part::Verse, 8, kMain, 1},
    {Part::Chorus, 8, kHook, 1},
    {Part::Outro, 8, kMain, 0},
    {Part::Ending, 1, {kAm, kAm, kAm, kAm}, 0},
}};

int TotalBars()
{
    int bars = 0;
    for (const Section& section : kForm) bars += section.bars;
    return bars;
}

// What every section writes into: the notes of each instrument.
struct Score {
    std::vector<Note> kick, snare, clap, closedHat, openHat, crash, subDrop;
    std::vector<Note> bass, lead, bell, pad, pluck;
    std::vector<std::pair<double, double>> risers;  // start beat, beats
};

double BarBeat(double startBeat, int bar) { return startBeat + kBeatsPerBar * bar; }

// A one-bar drum pattern on bars [from, to) of a section.
void Drum(std::vector<Note>& into, std::string_view bar, double startBeat, int from, int to)
{
    for (int b = from; b < to; ++b) Append(into, Hits(bar, BarBeat(startBeat, b), kSixteenth));
}

void Hit(std::vector<Note>& into, double beat, float velocity = 1.0f)
{
    into.push_back({beat, kSixteenth, 0.0, velocity});
}

// Sixteenths that swell over the bar: a snare roll into the next section.
void Roll(std::vector<Note>& into, double barStart, float from, float to)
{
    for (int step = 0; step < 16; ++step) Hit(into, barStart + step * kSixteenth, from + (to - from) * step / 15.0f);
}

// Adds the note, unless the same note at the same velocity ends just where
// it starts: then that one is held on (a tone two chords share is not struck again).
void Hold(std::vector<Note>& notes, const Note& note)
{
    for (auto it = notes.rbegin(); it != notes.rend() && it->beat + it->length >= note.beat - 1e-9; ++it) {
        const bool endsHere = std::abs(it->beat + it->length - note.beat) < 1e-9;
        if (endsHere && it->pitch == note.pitch && it->velocity == note.velocity) {
            it->length += note.length;
            return;
        }
    }
    notes.push_back(note);
}

void Pads(Score& score, const Section& section, double startBeat, float velocity, int from = 0)
{
    for (int b = from; b < section.bars; ++b)
        for (int note : section.chords[b % 4].pad)
            Hold(score.pad, {BarBeat(startBeat, b), kBeatsPerBar, double(note), velocity});
}

void BassLine(Score& score, const Section& section, double startBeat, std::string_view figure, double step,
              float brightness, int from, int to)
{
    for (int b = from; b < to; ++b) {
        const int root = section.chords[b % 4].bass;
        double beat = BarBeat(startBeat, b);
        for (char token : figure) {
            if (token == ' ') continue;
            if (token == '-' && !score.bass.empty()) score.bass.back().length += step;
            const int offset = token == 'R' ? 0 : token == 'O' ? 12 : -1;
            if (offset >= 0) score.bass.push_back({beat, step, double(root + offset), brightness});
            beat += step;
        }
    }
}

void Arpeggio(Score& score, const Section& section, double startBeat, const ArpOrder& order, float brightness,
              int from, int to)
{
    for (int b = from; b < to; ++b) {
        const auto& pad = section.chords[b % 4].pad;
        const std::array<int, 4> tones = {pad[0] + 12, pad[1] + 12, pad[2] + 12, pad[0] + 24};
        for (int step = 0; step < 16; ++step) {
            const double beat = BarBeat(startBeat, b) + step * kSixteenth;
            // Every fourth note a little brighter: the figure keeps its pulse.
            const float accent = step % 4 == 0 ? 1.0f : 0.8f;
            const int tone = tones[static_cast<size_t>(order[step % 8])];
            score.pluck.push_back({beat, kSixteenth, double(tone), brightness * accent});
        }
    }
}

// The melody's bars [from, to), sung by `into` (lead or bell).
void Sing(std::vector<Note>& into, std::string_view melody, double startBeat, float velocity, int transpose = 0,
          int from = 0, int to = 8)
{
    for (const Note& note : Melody(melody, startBeat, kEighth, velocity, transpose)) {
        const double bar = (note.beat - startBeat) / kBeatsPerBar;
        if (bar >= from && bar < to)
            into.push_back({note.beat - from * kBeatsPerBar, note.length, note.pitch, note.velocity});
    }
}

void CrashAt(Score& score, double beat, bool withDrop)
{
    Hit(score.crash, beat, 0.9f);
    if (withDrop) Hit(score.subDrop, beat, 1.0f);
}

void WriteIntro(Score& score, const Section& section, double start)
{
    // The arpeggio alone, opening up; the pad; the beat comes in halfway.
    for (int b = 0; b < section.bars; ++b) Arpeggio(score, section, start, kArpUp, 0.35f + 0.15f * b, b, b + 1);
    Pads(score, section, start, 0.7f);
    Drum(score.closedHat, kOffbeatHats, start, 0, 4);
    Drum(score.kick, kFourOnTheFloor, start, 2, 4);
    BassLine(score, section, start, kBassHeld, kEighth, 0.25f, 2, 4);
    Roll(score.snare, BarBeat(start, 3) + 2.0, 0.2f, 0.6f);
}

void WriteVerse(Score& score, const Section& section, double start)
{
    CrashAt(score, start, section.take == 1);
    const bool second = section.take == 1;
    for (int b = 0; b < section.bars; ++b) {
        Drum(score.kick, second && b % 2 == 1 ? kKickPush : kFourOnTheFloor, start, b, b + 1);
        Drum(score.snare, b % 4 == 3 ? kBackbeatFill : kBackbeat, start, b, b + 1);
    }
    Drum(score.closedHat, second ? kDrivingHats : kOffbeatHats, start, 0, section.bars);
    if (second) Drum(score.clap, kBackbeat, start, 0, section.bars);
    BassLine(score, section, start, second ? kBassGallop : kBassEighths, second ? kSixteenth : kEighth, 0.55f, 0,
             section.bars);
    Pads(score, section, start, 0.55f);
    Arpeggio(score, section, start, second ? kArpRoll : kArpUp, 0.6f, 0, section.bars);
    Sing(score.lead, kVerseMelody, start, 0.85f);
    if (second) Sing(score.bell, kVerseMelody, start, 0.5f, 12);  // an octave above, like a glint
}

void WriteBuild(Score& score, const Section& section, double start)
{
    Drum(score.kick, kFourOnTheFloor, start, 0, section.bars);
    Drum(score.snare, kBackbeat, start, 0, section.bars - 1);
    Roll(score.snare, BarBeat(start, section.bars - 1), 0.3f, 1.0f);
    Drum(score.closedHat, kDrivingHats, start, 0, section.bars);
    BassLine(score, section, start, kBassEighths, kEighth, 0.65f, 0, section.bars - 1);
    const int last = section.bars - 1;
    BassLine(score, section, start, "R R R R R R R R R R R R O O O O", kSixteenth, 0.8f, last, section.bars);
    Pads(score, section, start, 0.65f);
    Arpeggio(score, section, start, kArpRoll, 0.7f, 0, section.bars);
    Sing(score.lead, kBuildMelody, start, 0.9f);
    score.risers.push_back({BarBeat(start, section.bars - 2), 2 * kBeatsPerBar});
}

void WriteChorus(Score& score, const Section& section, double start)
{
    const bool second = section.take == 1;
    CrashAt(score, start, true);
    CrashAt(score, BarBeat(start, 4), false);
    Drum(score.kick, kFourOnTheFloor, start, 0, section.bars);
    for (int b = 0; b < section.bars; ++b)
        Drum(score.snare, b == section.bars - 1 ? kBackbeatFill : kBackbeat, start, b, b + 1);
    Drum(score.clap, kBackbeat, start, 0, section.bars);
    Drum(score.openHat, kOpenOffbeats, start, 0, section.bars);
    Drum(score.closedHat, kDrivingHats, start, 0, section.bars);
    BassLine(score, section, start, kBassOctaves, kEighth, 0.85f, 0, section.bars);
    Pads(score, section, start, 0.85f);
    Arpeggio(score, section, start, kArpDown, 0.55f, 0, section.bars);
    Sing(score.lead, kChorusMelody, start, 1.0f);
    Sing(score.bell, kChorusMelody, start, second ? 0.55f : 0.3f, 12);
}

void WriteBreakdown(Score& score, const Section& section, double start)
{
    // The hook on the bell over the bare chords: the drums drop out, the bass holds.
    CrashAt(score, start, false);
    Pads(score, section, start, 0.8f);
    Arpeggio(score, section, start, kArpRoll, 0.45f, 0, section.bars);
    BassLine(score, section, start, kBassHeld, kEighth, 0.2f, 0, section.bars);
    Sing(score.bell, kChorusMelody, start, 0.9f, 0, 0, 4);
    Drum(score.closedHat, kOffbeatHats, start, 2, section.bars);
    Drum(score.clap, kBackbeat, start, 2, section.bars);
}

void WriteRise(Score& score, const Section& section, double start)
{
    // Kicks ever closer, a roll, the sweep; the last beat holds its breath.
    Drum(score.kick, kFourOnTheFloor, start, 0, 2);
    Drum(score.kick, "X.X.X.X.X.X.X.X.", start, 2, 3);
    Drum(score.kick, "XxXxXxXxXxXx....", start, 3, 4);
    Drum(score.snare, "x.x.x.x.x.x.x.x.", start, 2, 3);
    Roll(score.snare, BarBeat(start, 3), 0.4f, 1.0f);
    Drum(score.closedHat, kDrivingHats, start, 0, section.bars);
    BassLine(score, section, start, kBassEighths, kEighth, 0.5f, 0, 3);
    BassLine(score, section, start, "R R R R R R R R R R R R . . . .", kSixteenth, 0.9f, 3, 4);
    Pads(score, section, start, 0.7f);
    Arpeggio(score, section, start, kArpUp, 0.8f, 0, section.bars);
    Sing(score.lead, kBuildMelody, start, 0.85f, 0, 4, 8);
    score.risers.push_back({start, section.bars * kBeatsPerBar - 1.0});
}

void WriteOutro(Score& score, const Section& section, double start)
{
    // The verse once more on the bell, then the band thins out to the last chord.
    CrashAt(score, start, false);
    Drum(score.kick, kFourOnTheFloor, start, 0, section.bars);
    Drum(score.snare, kBackbeat, start, 0, 4);
    Drum(score.closedHat, kOffbeatHats, start, 0, section.bars);
    BassLine(score, section, start, kBassEighths, kEighth, 0.5f, 0, 4);
    BassLine(score, section, start, kBassHeld, kEighth, 0.3f, 4, section.bars);
    Pads(score, section, start, 0.6f);
    Arpeggio(score, section, start, kArpUp, 0.55f, 0, section.bars);
    Sing(score.bell, kVerseMelody, start, 0.8f, 0, 0, 6);
    Roll(score.snare, BarBeat(start, section.bars - 1) + 2.0, 0.2f, 0.7f);
}

void WriteEnding(Score& score, const Section& section, double start)
{
    CrashAt(score, start, true);
    Hit(score.kick, start);
    score.bass.push_back({start, 2.0, double(section.chords[0].bass), 0.5f});
    for (int note : section.chords[0].pad) score.pad.push_back({start, 2.5, double(note), 0.9f});
    score.bell.push_back({start, 2.0, 81.0, 0.7f});  // A5
    score.lead.push_back({start, 2.0, 69.0, 0.8f});  // A4
}

Score WriteScore()
{
    Score score;
    double start = 0.0;
    for (const Section& section : kForm) {
        switch (section.part) {
        case Part::Intro: WriteIntro(score, section, start); break;
        case Part::Verse: WriteVerse(score, section, start); break;
        case Part::Build: WriteBuild(score, section, start); break;
        case Part::Chorus: WriteChorus(score, section, start); break;
        case Part::Breakdown: WriteBreakdown(score, section, start); break;
        case Part::Rise: WriteRise(score, section, start); break;
        case Part::Outro: WriteOutro(score, section, start); break;
        case Part::Ending: WriteEnding(score, section, start); break;
        }
        start += section.bars * kBeatsPerBar;
    }
    return score;
}

// Mixing.

// The bass, the pads and the arpeggio dip under every kick and swell back:
// the pumping that drives the groove.
Mono KickDucking(const std::vector<Note>& kicks, const Tempo& tempo, size_t frames)
{
    Mono gain(frames, 1.0f);
    const size_t length = Samples(0.45);
    for (const Note& kick : kicks) {
        const size_t start = tempo.SampleAt(kick.beat);
        for (size_t i = 0; i < length && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const float duck = 1.0f - kick.velocity * Rise(t, 0.004) * Decay(t, 0.09);
            gain[start + i] = std::min(gain[start + i], duck);
        }
    }
    return gain;
}

struct Channel {
    const std::vector<Note>& notes;
    Voice voice;
    float gain = 1.0f;
    float pan = 0.0f;     // -1 left to 1 right
    float reverb = 0.0f;  // send to the room
    float echo = 0.0f;    // send to the ping-pong delay
    float ducking = 0.0f; // how deep it dips under the kick, 0-1
};

struct Sends {
    explicit Sends(size_t frames) : dry(frames), reverb(frames, 0.0f), echo(frames, 0.0f) {}
    Stereo dry;
    Mono reverb;
    Mono echo;
};

Mono RenderChannel(const Channel& channel, const Tempo& tempo, const Mono& ducking)
{
    Mono bus(ducking.size(), 0.0f);
    Render(channel.notes, tempo, channel.voice, bus);
    if (channel.ducking > 0.0f)
        for (size_t i = 0; i < bus.size(); ++i) bus[i] *= 1.0f - channel.ducking * (1.0f - ducking[i]);
    return bus;
}

void SendChannel(const Channel& channel, const Mono& bus, Sends& sends)
{
    AddPanned(bus, channel.gain, channel.pan, sends.dry);
    AddInto(bus, channel.gain * channel.reverb, sends.reverb);
    AddInto(bus, channel.gain * channel.echo, sends.echo);
}

void MixRisers(const Score& score, const Tempo& tempo, Sends& sends)
{
    Mono bus(sends.dry.Frames(), 0.0f);
    for (const auto& [beat, beats] : score.risers) {
        const size_t start = tempo.SampleAt(beat);
        const size_t end = std::min(tempo.SampleAt(beat + beats), bus.size());
        AddRiser(std::span(bus).subspan(start, end - start));
    }
    AddPanned(bus, 0.35f, 0.0f, sends.dry);
    AddInto(bus, 0.35f, sends.reverb);
}

Stereo Mix(const Score& score, const Tempo& tempo, size_t frames)
{
    Sends sends(frames);
    const Mono ducking = KickDucking(score.kick, tempo, frames);
    const Channel channels[] = {
        {score.kick, Kick(), 0.55f, 0.0f, 0.0f, 0.0f, 0.0f},
        {score.snare, Snare(), 0.65f, 0.0f, 0.35f, 0.0f, 0.0f},
        {score.clap, Clap(), 0.6f, 0.05f, 0.4f, 0.0f, 0.0f},
        {score.closedHat, ClosedHat(), 0.35f, 0.35f, 0.05f, 0.0f, 0.0f},
        {score.openHat, OpenHat(), 0.2f, -0.35f, 0.1f, 0.0f, 0.0f},
        {score.crash, Crash(), 0.22f, -0.2f, 0.3f, 0.0f, 0.0f},
        {score.subDrop, SubDrop(), 0.6f, 0.0f, 0.0f, 0.0f, 0.0f},
        {score.bass, Bass(), 0.38f, 0.0f, 0.0f, 0.0f, 0.6f},
        {score.pad, Pad(1), 0.2f, -0.75f, 0.35f, 0.0f, 0.55f},
        {score.pad, Pad(2), 0.2f, 0.75f, 0.35f, 0.0f, 0.55f},
        {score.pluck, Pluck(), 0.09f, 0.25f, 0.25f, 0.3f, 0.35f},
        {score.lead, Lead(), 0.45f, 0.0f, 0.22f, 0.3f, 0.0f},
        {score.bell, Bell(), 0.2f, -0.15f, 0.4f, 0.35f, 0.0f},
    };
    // The channels render side by side, a few at a time (each bus holds the
    // whole piece); they are added in their fixed order, so the sum is the
    // same on every run.
    const size_t batch = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    for (size_t first = 0; first < std::size(channels); first += batch) {
        std::vector<std::future<Mono>> buses;
        for (size_t i = first; i < std::min(first + batch, std::size(channels)); ++i)
            buses.push_back(std::async(std::launch::async, RenderChannel, std::cref(channels[i]), std::cref(tempo),
                                       std::cref(ducking)));
        for (size_t i = 0; i < buses.size(); ++i) SendChannel(channels[first + i], buses[i].get(), sends);
    }
    MixRisers(score, tempo, sends);
    AddReverb(sends.reverb, 0.7f, 0.4f, 1.0f, sends.dry);
    // Dotted eighths: the echoes fall between the beats.
    AddPingPongDelay(sends.echo, static_cast<size_t>(0.75 * tempo.SamplesPerBeat()), 0.38f, 0.7f, sends.dry);
    return std::move(sends.dry);
}

// Evens the loudness out, then keeps every peak at -1.5 dBFS, leaving room
// for the MP3's own small overshoots; both ends fade to silence.
void Master(Stereo& mix)
{
    DcBlocker left;
    DcBlocker right;
    for (size_t i = 0; i < mix.Frames(); ++i) {
        mix.left[i] = left.Process(mix.left[i]);
        mix.right[i] = right.Process(mix.right[i]);
    }
    NormalizePeak(mix, 1.0f);
    Compress(mix, 0.18f, 2.5f, 0.02, 0.3);
    NormalizePeak(mix, 1.12f);  // about 1 dB into the limiter
    Limit(mix, DecibelsToGain(-1.5f), Samples(0.004));
    for (Mono* side : {&mix.left, &mix.right}) {
        FadeIn(*side, Samples(0.005));
        FadeOut(*side, Samples(0.4));
    }
}

}  // namespace

Stereo ComposeMusic()
{
    const Tempo tempo(kBeatsPerMinute);
    const size_t frames = tempo.SampleAt(TotalBars() * kBeatsPerBar) + Samples(kTailSeconds);
    Stereo mix = Mix(WriteScore(), tempo, frames);
    Master(mix);
    return mix;
}

}  // namespace synth
