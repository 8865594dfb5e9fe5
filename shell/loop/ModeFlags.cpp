/*
 * Gives each mode flag zeroed storage and binds the shared pointers to it.
 */
#include "shell/loop/ModeFlags.h"

namespace {
uint8_t g_inMenu = 0;
uint8_t g_matchOver = 0;
uint8_t g_roundOver = 0;
uint8_t g_exitPrompt = 0;
int32_t g_cameraPreset = 0;
}  // namespace

ModeFlags g_modeFlags = {&g_inMenu, &g_matchOver, &g_roundOver, &g_exitPrompt, &g_cameraPreset};
