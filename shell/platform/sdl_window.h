#pragma once
// Private to the platform folder: the SDL side of a window, and where the
// back buffer's picture lands inside it.
#include "shell/platform/win.h"

struct SDL_Window;

namespace platform {

// The SDL window behind a window handle; null for a headless window.
SDL_Window* SdlWindowOf(HWND window);

// Stops the thread that puts frames into `window`, if one does (see
// x_presenter.h), before the window goes.
void StopPresentingTo(SDL_Window* window);

// Whether a window manager runs that can grant a full-screen request.
bool WindowManagerRuns(SDL_Window* window);

// A rectangle in pixels, measured from the top-left corner.
struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest rectangle of the picture's aspect that fits the area, centred in
// it (black bars fill the rest). An area of the picture's own size gives the
// picture unscaled at (0, 0).
PictureRect FitPicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

}  // namespace platform
