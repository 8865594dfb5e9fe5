#pragma once
// Private to the platform folder: putting frames into an X window from a
// thread of their own.
//
// With a software renderer, a swap waits until the renderer's threads have
// rasterized the whole frame and then copies it to the X server, while the
// thread that runs the frames sits idle. Frames drawn into framebuffer
// objects can instead be read out once the next frame is under way (by then
// their rasterizing is over) into shared memory, which this presenter's
// thread puts into the window over a connection of its own. It uses no GL:
// the one GL context stays on the frame thread. The pictures are the same
// pixels; each reaches the window a frame later than a swap would show it.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class XPresenter {
public:
    // A presenter for frames of width x height in `window`, with its thread
    // running; null when the window is not an X window, the X server lacks
    // shared memory images, or the window's pixels are not 32-bit BGRX.
    static std::unique_ptr<XPresenter> Open(SDL_Window* window, int width, int height);
    ~XPresenter();
    XPresenter(const XPresenter&) = delete;
    XPresenter& operator=(const XPresenter&) = delete;

    // The buffer the next frame goes into (width x height pixels, BGRA bytes,
    // its top row first, no padding between rows), once no put reads it.
    // Null after Stop.
    uint32_t* NextBuffer();
    // Puts the buffer NextBuffer gave into the window's top left corner, and
    // returns at once.
    void Show();
    // Waits until every frame shown is in the window.
    void WaitIdle();
    // Puts what was shown and ends the thread; the window must still be
    // alive. A thread that has not ended within kStopLimit is left to the
    // process's end (see Stop).
    void Stop();
    static constexpr std::chrono::milliseconds kStopLimit{2000};

    SDL_Window* Window() const { return m_window; }
    // The X server went away under the presenter's connection: it puts
    // nothing more, and frames are better swapped on the spot.
    bool Lost() const;
    bool OwnsDisplay(const void* display) const;
    // Stop gave up on the thread, which may still use this presenter: it must
    // not be deleted then (the process is ending anyway).
    bool Abandoned() const { return m_abandoned; }

    struct Connection;  // the X side: display, window, images (XPresenter.cpp)

private:
    XPresenter(SDL_Window* window, std::unique_ptr<Connection> connection);
    void Run();

    SDL_Window* m_window;
    std::unique_ptr<Connection> m_x;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_filling = 0;                   // the buffer NextBuffer gives
    bool m_putting[2] = {false, false};  // buffer i is shown and not yet in the window
    std::deque<int> m_queue;  // the buffers shown, in turn
    bool m_stopping = false;
    bool m_finished = false;   // the thread has left its loop
    bool m_abandoned = false;  // Stop gave up waiting for the thread
};

// What `window` shows at its top left, width x height pixels, top row first,
// as 0xFFRRGGBB; empty when it is not an X window or can't be read.
std::vector<uint32_t> ReadXWindow(SDL_Window* window, int width, int height);

}  // namespace platform
