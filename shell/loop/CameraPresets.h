#pragma once
// The seven fixed camera positions of game mode, chosen with the keys 1 to 7.
#include "math/Types.h"

namespace loop {

struct CameraPreset {
    math::Vector3 eye;     // scene units
    math::Vector3 target;  // scene units
};

inline constexpr int kCameraPresetCount = 7;
extern const CameraPreset kCameraPresets[kCameraPresetCount];

// ESC newly pressed toggles the exit prompt, unless a round or the match has
// just ended. A digit key 1-7 newly pressed chooses preset 0-6; when several
// go down in one frame the highest wins.
void ReadCameraKeys();
// Puts the chosen preset into the camera every game frame; a value outside
// 0-6 leaves the camera where it is.
void ApplyCameraPreset();

}  // namespace loop
