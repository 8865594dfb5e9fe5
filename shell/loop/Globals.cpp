// The frame loop's view of the flags other subsystems own; each subsystem
// defines its own long-lived objects beside its code.
#include "game/GameWorld.h"
#include "screens/Screens.h"
#include "shell/loop/ModeFlags.h"

namespace loop {

ModeFlags g_modeFlags = {&screens::g_screens.inMenu, &game::g_match.matchOver, &game::g_match.roundOver, &screens::g_screens.exitPrompt,
                         &game::g_gameWorld.cameraPreset};

}  // namespace loop
