#include "shell/platform/x_presenter.h"

#include "shell/platform/sdl_window.h"
#include "shell/platform/test_hooks.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace platform {

// The presenter's own connection to the X server, so that its thread never
// shares Xlib's state with SDL's (or the GL driver's) connection, and two
// shared memory images to put frames from.
struct XPresenter::Connection {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XShmSegmentInfo segments[2] = {};
    XImage* images[2] = {};
    bool attached[2] = {false, false};
    std::atomic<bool> lost{false};  // the server went away (set on the presenter's thread)

    ~Connection()
    {
        for (int i = 0; i < 2; ++i) {
            if (attached[i] && !lost) XShmDetach(display, &segments[i]);
            if (images[i]) {
                images[i]->data = nullptr;  // the shared memory is not Xlib's to free
                XDestroyImage(images[i]);
            }
            if (segments[i].shmaddr) shmdt(segments[i].shmaddr);
        }
        if (gc && !lost) XFreeGC(display, gc);
        if (display) XCloseDisplay(display);  // without a word to a server that is gone
    }

    // Frames are copied as the renderer reads them out: 32-bit pixels with
    // blue in the lowest byte, rows packed. The window's pixels must be the same.
    static bool TakesBgrx(const XImage& image, const Visual& visual)
    {
        return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && visual.red_mask == 0xFF0000 &&
               visual.green_mask == 0xFF00 && visual.blue_mask == 0xFF;
    }

    bool MakeImage(int i, const XWindowAttributes& attributes, int width, int height)
    {
        images[i] = XShmCreateImage(display, attributes.visual, unsigned(attributes.depth), ZPixmap, nullptr,
                                    &segments[i], unsigned(width), unsigned(height));
        if (!images[i] || !TakesBgrx(*images[i], *attributes.visual) || images[i]->bytes_per_line != width * 4)
            return false;
        segments[i].shmid = shmget(IPC_PRIVATE, size_t(images[i]->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (segments[i].shmid < 0) return false;
        void* address = shmat(segments[i].shmid, nullptr, 0);
        // Marked for removal at once, so that it goes when both sides have let
        // it go, even if this process is killed the next moment (a segment
        // nobody removes outlives every process). Linux lets the X server
        // attach a segment so marked.
        shmctl(segments[i].shmid, IPC_RMID, nullptr);
        if (address == reinterpret_cast<void*>(-1)) return false;
        segments[i].shmaddr = images[i]->data = static_cast<char*>(address);
        segments[i].readOnly = True;
        attached[i] = XShmAttach(display, &segments[i]) != 0;
        return attached[i];
    }
};

namespace {
std::atomic<void (*)()> g_putHook{nullptr};

// The presenters running, so that a window that goes, or the process as it
// exits, stops the thread that puts frames into it first.
std::mutex g_runningMutex;
std::vector<XPresenter*> g_running;

// Stops the running presenters that put frames into `window`, or all of them
// for null. Each is stopped outside the lock, which Stop takes to unregister.
void StopRunning(SDL_Window* window)
{
    std::vector<XPresenter*> running;
    {
        std::lock_guard lock(g_runningMutex);
        running = g_running;
    }
    for (XPresenter* presenter : running)
        if (!window || presenter->Window() == window) presenter->Stop();
}

void StopAll() { StopRunning(nullptr); }

void Register(XPresenter* presenter)
{
    static const bool atExit = std::atexit(StopAll) == 0;
    (void)atExit;
    std::lock_guard lock(g_runningMutex);
    g_running.push_back(presenter);
}

void Unregister(XPresenter* presenter)
{
    std::lock_guard lock(g_runningMutex);
    std::erase(g_running, presenter);
}

// A server that cannot reach this machine's memory refuses the attach with
// an X error, which would end the process through the handler in place: for
// the one XSync that sees it, the presenter's connection has a handler of its
// own (errors on other connections go on to theirs).
std::mutex g_errorMutex;
Display* g_checkedDisplay = nullptr;
bool g_errorSeen = false;
int (*g_otherHandler)(Display*, XErrorEvent*) = nullptr;

int OnXError(Display* display, XErrorEvent* error)
{
    if (display == g_checkedDisplay) {
        g_errorSeen = true;
        return 0;
    }
    return g_otherHandler ? g_otherHandler(display, error) : 0;
}

// A server that goes away ends the process through the handler in place,
// from whichever connection sees it first. The presenter's connection must
// not: the presenting thread would end the process under the frame thread.
// Its loss goes to the connection's exit handler, which marks it lost and
// so stops the presenter; SDL's connection ends the process as before.
int (*g_otherIoHandler)(Display*) = nullptr;

bool IsPresenterDisplay(Display* display)
{
    std::lock_guard lock(g_runningMutex);
    return std::any_of(g_running.begin(), g_running.end(),
                       [display](const XPresenter* presenter) { return presenter->OwnsDisplay(display); });
}

int OnXIoError(Display* display)
{
    if (IsPresenterDisplay(display)) return 0;
    return g_otherIoHandler ? g_otherIoHandler(display) : 0;
}
}  // namespace

std::unique_ptr<XPresenter> XPresenter::Open(SDL_Window* window, int width, int height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto x = std::make_unique<Connection>();
    x->display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (!x->display || !XShmQueryExtension(x->display)) return nullptr;
    x->window = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x->display, x->window, &attributes)) return nullptr;
    for (int i = 0; i < 2; ++i)
        if (!x->MakeImage(i, attributes, width, height)) return nullptr;
    x->gc = XCreateGC(x->display, x->window, 0, nullptr);
    {
        std::lock_guard lock(g_errorMutex);
        g_checkedDisplay = x->display;
        g_errorSeen = false;
        g_otherHandler = XSetErrorHandler(OnXError);
        XSync(x->display, False);
        XSetErrorHandler(g_otherHandler);
        g_checkedDisplay = nullptr;
        if (g_errorSeen) return nullptr;
    }
    std::unique_ptr<XPresenter> presenter(new XPresenter(window, std::move(x)));
    static const bool ioHandlerSet = (g_otherIoHandler = XSetIOErrorHandler(OnXIoError), true);
    (void)ioHandlerSet;
    XSetIOErrorExitHandler(
        presenter->m_x->display, [](Display*, void* connection) { static_cast<Connection*>(connection)->lost = true; },
        presenter->m_x.get());
    Register(presenter.get());
    presenter->m_thread = std::thread([raw = presenter.get()] { raw->Run(); });
    return presenter;
}

XPresenter::XPresenter(SDL_Window* window, std::unique_ptr<Connection> connection)
    : m_window(window), m_x(std::move(connection))
{
}

XPresenter::~XPresenter()
{
    Stop();
    if (m_abandoned) (void)m_x.release();  // the thread may still be inside Xlib with it
}

bool XPresenter::OwnsDisplay(const void* display) const { return m_x && m_x->display == display; }

bool XPresenter::Lost() const { return m_x->lost; }

uint32_t* XPresenter::NextBuffer()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_putting[m_filling] || m_stopping || m_finished; });
    if (m_stopping || m_finished) return nullptr;
    return reinterpret_cast<uint32_t*>(m_x->images[m_filling]->data);
}

void XPresenter::Show()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_finished) return;
        m_putting[m_filling] = true;
        m_queue.push_back(m_filling);
        m_filling ^= 1;
    }
    m_changed.notify_all();
}

void XPresenter::WaitIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return (!m_putting[0] && !m_putting[1]) || m_finished; });
}

void XPresenter::Stop()
{
    // An X error that ends the process on the presenter's connection runs the
    // exit handlers, which stop this presenter, on its own thread.
    const bool onOwnThread = m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
    bool finished = true;
    {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
        if (m_thread.joinable())
            finished = !onOwnThread && m_changed.wait_for(lock, kStopLimit, [this] { return m_finished; });
    }
    if (finished) {
        if (m_thread.joinable()) m_thread.join();
    } else {
        // The thread is stuck inside Xlib, waiting on a server that does not
        // answer. The process goes without the thread then; its owner leaves
        // this presenter, which the thread still uses, alive.
        m_abandoned = true;
        m_thread.detach();
    }
    Unregister(this);
}

void XPresenter::Run()
{
    // A put to a server that has gone writes to a closed socket: that must
    // reach Xlib as an error (and end this thread, see Open), not end the
    // process by SIGPIPE from here.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        int buffer = 0;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            // What was shown is put even when stopping: it holds the last frames drawn.
            if (m_queue.empty()) break;
            buffer = m_queue.front();
            m_queue.pop_front();
        }
        if (void (*hook)() = g_putHook) hook();
        XImage* image = m_x->images[buffer];
        XShmPutImage(m_x->display, m_x->window, m_x->gc, image, 0, 0, 0, 0, unsigned(image->width),
                     unsigned(image->height), False);
        // Once the server has answered, it has copied the picture out of the
        // buffer, and the next put on any connection comes after this one.
        XSync(m_x->display, False);
        if (m_x->lost) break;
        {
            std::lock_guard lock(m_mutex);
            m_putting[buffer] = false;
        }
        m_changed.notify_all();
    }
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_putting[0] = m_putting[1] = false;
    }
    m_changed.notify_all();
}

void SetFramePutHook(void (*hook)()) { g_putHook = hook; }

std::vector<uint32_t> ReadXWindow(SDL_Window* window, int width, int height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image =
        XGetImage(display, info.info.x11.window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) | 0xFF000000u;
    XDestroyImage(image);
    return pixels;
}

void StopPresentingTo(SDL_Window* window)
{
    if (window) StopRunning(window);
}

}  // namespace platform
