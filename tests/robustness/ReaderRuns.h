#pragma once
// One input through one of the game's file readers, the way the game uses the
// file, followed by what the loaded result is used for (queries, drawing,
// frames of play) and the checks that must hold whatever the bytes were. The
// fuzz targets run every input they make through these; the regression test
// replays the inputs kept in tests/robustness/inputs/<reader>/.
//
// The readers open their files by fixed paths and write log.txt into the
// working directory, so each run works in a private folder (made once per
// process under the temporary directory) with a headless device.
#include <cstdint>
#include <span>
#include <string>

namespace robust {

// Quick runs, for a fuzzer that tries thousands of inputs a second on one
// core: MD2 keyframes are built on the calling thread and a model is loaded
// once, with 2 keyframes (1 when the file has a single frame), and the level is set
// up once (its blocks alone) and played for 1 frame instead of 4 set-ups
// and 32 frames. The regression
// test replays its inputs in full.
void SetQuickRuns(bool quick);

// Each returns what went wrong, in words, or an empty string. A memory error
// or undefined behaviour stops the process under the sanitizers instead.

// "models/scene.geo": LoadScene (reading, checks, textures, vertex buffer,
// smoothing, octree), segment queries through and around the faces, and two
// drawn frames (20 ms and 0 ms, the animation timer's extremes).
std::string RunSceneInput(std::span<const uint8_t> bytes);

// ASE: the counting pass, then the keyframes. Bytes holding a zero byte are
// two files: the text before it sizes the model and fills keyframe 0, the text
// after it fills keyframe 1, as a second keyframe file would. Every keyframe
// is then drawn.
std::string RunAseInput(std::span<const uint8_t> bytes);

// MD2: LoadMd2 with 1 keyframe (the bomb), 2 (the fewest that blend) and 50
// (a player figure), each drawn at every keyframe and halfway to the next.
std::string RunMd2Input(std::span<const uint8_t> bytes);

// "models/level.txt": SetupLevel with the menu's extreme and default settings,
// the last round then played for 8 s in frames of 250 ms with both players
// walking and dropping bombs; the world checked after every set-up and frame.
std::string RunLevelInput(std::span<const uint8_t> bytes);

// A replay file: DecodeReplay; a replay it accepts must hold together (its
// frames and digests within bounds, encoded again to the same replay) and is
// then played back headless on the run's own arena to its end or its first
// divergence, which must come within its frames.
std::string RunReplayInput(std::span<const uint8_t> bytes);

// A settings file: ParseSettings; what it gives, written out by
// FormatSettings, must read back the same with no problem found.
std::string RunSettingsInput(std::span<const uint8_t> bytes);

// Messages of an online match, as they come off the wire: the bytes are a
// run of packets, each a length byte (taken modulo 128) and that many bytes (the last
// one cut short if the bytes end). Each goes through ReadMessage, and when it
// refuses it through ReadLinkPacket (the IPv6 link's datagrams) and then the
// message the datagram carries through ReadMessage. What a reader accepts
// must be written again to the same bytes; a message is given to a match
// peer, which runs a frame after each packet. The peer must stay within its
// window and never confirm a step twice or out of order.
std::string RunPacketInput(std::span<const uint8_t> bytes);

}  // namespace robust
