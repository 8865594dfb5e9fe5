#pragma once
// The window of the yardstick programs, made as the game makes its own: an
// OpenGL 2.1 compatibility context on a double-buffered window without a
// depth buffer, full screen over the desktop, presented without waiting for
// the vertical blank. Only the yardsticks use SDL and OpenGL directly.
#include <SDL.h>

#include <cstdio>

namespace bench {

class YardstickWindow {
public:
    YardstickWindow() = default;
    YardstickWindow(const YardstickWindow&) = delete;
    YardstickWindow& operator=(const YardstickWindow&) = delete;
    ~YardstickWindow()
    {
        if (m_context) SDL_GL_DeleteContext(m_context);
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_Quit();
    }

    bool Open()
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, m_depthBits);
        SDL_Rect desktop{0, 0, 800, 600};
        SDL_GetDisplayBounds(0, &desktop);
        m_window = SDL_CreateWindow("yardstick", desktop.x, desktop.y, desktop.w, desktop.h,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (!m_window) return Fail("SDL_CreateWindow");
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) return Fail("SDL_GL_CreateContext");
        SDL_GL_SetSwapInterval(0);
        SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
        return true;
    }

    // A depth buffer of this many bits in the window (before Open).
    void UseDepthBits(int bits) { m_depthBits = bits; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void PumpEvents()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {}
    }
    void Present() { SDL_GL_SwapWindow(m_window); }

private:
    static bool Fail(const char* step)
    {
        std::fprintf(stderr, "%s: %s\n", step, SDL_GetError());
        return false;
    }

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    int m_depthBits = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace bench
