// The long-lived objects, defined in one place so that they are constructed in
// this order before the entry function runs and destroyed in reverse after it.
#include "overlay/ScreenPanel.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "shell/Graphics.h"
#include "shell/Input.h"
#include "shell/Lights.h"
#include "sound/Sound.h"

// 1: Screens g_screens       (screens/Screens.h)
// 2: GameAssets g_gameAssets (game/GameAssets.h)
Camera g_camera;
GraphicsSettings g_graphicsSettings;
InputState g_input;
LightList g_lights;
Scene g_scene;
ScreenPanel g_background;
Sound g_music;
// GameWorld g_gameWorld      (game/GameWorld.h)
