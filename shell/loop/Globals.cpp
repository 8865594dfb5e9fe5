// The long-lived objects, defined in one place so that they are constructed in
// this order before the entry function runs and destroyed in reverse after it.
#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "overlay/ScreenPanel.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "screens/Screens.h"
#include "shell/Graphics.h"
#include "shell/Input.h"
#include "shell/Lights.h"
#include "shell/loop/ModeFlags.h"
#include "sound/Sound.h"

Screens g_screens;
GameAssets g_gameAssets;
Camera g_camera;
GraphicsSettings g_graphicsSettings;
InputState g_input;
LightList g_lights;
Scene g_scene;
ScreenPanel g_background;
Sound g_music;
GameWorld g_gameWorld;

ModeFlags g_modeFlags = {&g_screens.inMenu, &g_screens.matchOver, &g_screens.roundOver, &g_screens.exitPrompt,
                         &g_gameWorld.cameraPreset};
