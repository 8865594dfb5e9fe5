/*
 * Turns newly pressed keys into mode flags, and one of those flags into a camera position.
 * ReadCameraKeys stores the preset's index in g_modeFlags and ApplyCameraPreset copies that row
 * into scene::g_camera, so a choice lasts until another key replaces it.
 */
#include "shell/loop/CameraPresets.h"

#include "scene/Camera.h"
#include "shell/Input.h"
#include "shell/loop/ModeFlags.h"

namespace loop {

// Row 0 answers to key 1 and row 6 to key 7, so changing the order changes what the keys show.
const CameraPreset kCameraPresets[kCameraPresetCount] = {
    {{75.0f, 164.0f, 165.0f}, {65.0f, 74.0f, 111.0f}},
    {{84.0f, 170.0f, 148.0f}, {76.0f, 75.0f, 103.0f}},
    {{59.0f, 215.0f, 75.0f}, {59.0f, 110.0f, 66.0f}},
    {{56.0f, 147.0f, 147.0f}, {56.0f, 0.0f, 62.0f}},
    {{-4.0f, 149.0f, 178.0f}, {25.0f, 65.0f, 121.0f}},
    {{143.0f, 127.0f, 146.0f}, {101.0f, 44.0f, 96.0f}},
    {{-2.0f, 70.0f, 176.0f}, {45.0f, 22.0f, 95.0f}},
};

void ReadCameraKeys()
{
    if (shell::g_input.keyPressed[DIK_ESCAPE] && *g_modeFlags.roundOver == 0 && *g_modeFlags.matchOver == 0)
        *g_modeFlags.exitPrompt = *g_modeFlags.exitPrompt == 0 ? 1 : 0;
    // DIK_1 .. DIK_7 are consecutive codes; later keys overwrite earlier ones.
    for (int preset = 0; preset < kCameraPresetCount; ++preset)
        if (shell::g_input.keyPressed[DIK_1 + preset]) *g_modeFlags.cameraPreset = preset;
}

void ApplyCameraPreset()
{
    const int32_t preset = *g_modeFlags.cameraPreset;
    if (preset < 0 || preset >= kCameraPresetCount) return;
    scene::g_camera.eye = kCameraPresets[preset].eye;
    scene::g_camera.target = kCameraPresets[preset].target;
}

}  // namespace loop
