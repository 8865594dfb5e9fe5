#pragma once
// The platform layer's hooks for tests, benchmarks and fuzzers that drive the
// program with nobody at the keyboard: a clock and a keyboard that move only
// when told to, an audio system that refuses to open, a look at every block
// the mixer plays, game controllers limited to virtual ones, picture workers
// held up as by a file system that does not answer, where the headless
// device's call records go, and how the OpenGL device shows its frames. The
// game itself never calls them.
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class DeviceCallSink;

// The millisecond clock (timeGetTime, PlatformMilliseconds) replaced by a
// scripted one that only moves when told to.
void SetScriptedClock(bool enabled);
void AdvanceScriptedClock(double milliseconds);

// While a script is set, the keyboard device reads these 256 bytes (bit 7 =
// down) instead of the window system's keys.
void SetScriptedKeyboard(bool enabled);
void SetScriptedKey(int dikCode, bool down);
void ClearScriptedKeys();

// While set, the game controllers (controllers.h) see only the virtual
// joysticks SDL attaches in-process, never a device of the machine.
void SetVirtualControllersOnly(bool only);

// While set, every opening of the audio output fails, as on a system without
// any audio driver.
void SetAudioUnavailable(bool unavailable);

// Called on the audio thread with every block the output mixes: interleaved
// stereo samples (left, right, ...) at 44.1 kHz. Kept across reopening; null
// removes it. The hook must not call back into this layer.
using AudioPostMix = void (*)(void* user, std::span<const int16_t> samples);
void SetAudioPostMix(AudioPostMix hook, void* user);

// The longest the texture loader and FinishTexturePrefetch wait for a picture
// a worker decodes ahead (20 s); negative sets it back.
void SetPictureWaitLimit(int64_t milliseconds);
// Called on a picture worker before each picture it decodes ahead, as a slow
// or stuck file system would hold it there; null removes it.
void SetPictureWorkerHook(void (*hook)());
// Where every headless device sends the calls it records (shell/platform/recorded_call.h);
// null, as at start, makes them record nothing.
void SetDeviceCallSink(DeviceCallSink* sink);

// How the OpenGL device shows frames when a software renderer draws them: by
// each frame's drawing time, as the game does (the default), or every frame
// from the second on through the presenting thread (x_presenter.h), or every
// frame swapped on the spot.
enum class FramePresenting { ByDrawingTime, OnThread, OnTheSpot };
void SetFramePresenting(FramePresenting way);
// What the OpenGL device's window shows, once every frame presented has
// reached it: its top left back-buffer-sized part, top row first, as
// 0xFFRRGGBB. Empty without an OpenGL device on an X window.
std::vector<uint32_t> ShownPixels();
// Called on the presenting thread before each frame it puts into the window,
// as a slow X server would hold it there; null removes it.
void SetFramePutHook(void (*hook)());

}  // namespace platform
