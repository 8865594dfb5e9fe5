// The long-lived objects, defined in one place so that they are constructed in
// this order before the entry function runs and destroyed in reverse after it.
#include "overlay/ScreenPanel.h"
#include "scene/Camera.h"
#include "shell/Graphics.h"

// 1: Screens g_screens       (screens/Screens.h)
// 2: GameAssets g_gameAssets (game/GameAssets.h)
Camera g_camera;
GraphicsSettings g_graphicsSettings;
// 5: InputState g_input      (shell/Input.h)
// 6: LightList g_lights      (shell/Lights.h)
// 7: Scene g_scene           (scene/Scene.h)
ScreenPanel g_background;
// 9: Sound g_music           (sound/Sound.h)
// GameWorld g_gameWorld      (game/GameWorld.h)
