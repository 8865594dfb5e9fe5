// The frame-rate yardstick of a frame that does nothing: a bare SDL2 + OpenGL
// program that opens the window the game opens (full screen over the whole
// desktop, double-buffered, no depth buffer), then only clears and presents,
// uncapped. Prints its frames per second after a warm-up.
#include "bench/FrameRate.h"
#include "bench/YardstickWindow.h"

#include <SDL.h>
#include <SDL_opengl.h>

int main(int argc, char** argv)
{
    const bench::FrameRateOptions options = bench::ParseFrameRateOptions(argc, argv);
    bench::YardstickWindow window;
    if (!window.Open()) return 1;
    const bench::FrameRateResult result = bench::MeasureFrames(options, [&] {
        window.PumpEvents();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        window.Present();
    });
    bench::PrintFrameRate("bare loop", result);
    return 0;
}
