#pragma once
// The flags the frame loop reads and writes but other subsystems own: the
// screens' mode flags and the game world's camera choice. Each field points
// at its owner's value (defined beside the owners in Globals.cpp), so the
// owner's field is the one truth.
#include <cstdint>

namespace loop {

struct ModeFlags {
    uint8_t* inMenu;        // 1: the menu runs the frame; 0: game mode
    uint8_t* matchOver;     // 1 while the match-winner screen is up: the world is frozen
    uint8_t* roundOver;     // 1 while the round-end scoreboard runs
    uint8_t* exitPrompt;    // 1 while the exit prompt is up
    int32_t* cameraPreset;  // 0-6 chooses a preset camera; other values leave the camera alone
};

extern ModeFlags g_modeFlags;

}  // namespace loop
