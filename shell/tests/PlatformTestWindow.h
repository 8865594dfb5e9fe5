#pragma once
// A real window (and, on request, an OpenGL device on it) on a private X
// server, for the platform tests that need the window system.
#include "shell/platform/d3d9.h"
#include "shell/platform/sdl_window.h"
#include "testsupport/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace platformtest {

constexpr const char* kClassName = "QUORL1 - FUSEWICK";

// The messages the window procedure saw, in order.
inline std::vector<UINT>& SeenMessages()
{
    static std::vector<UINT> seen;
    return seen;
}

inline LRESULT RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SeenMessages().push_back(message);
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Alt+Enter on the window, as the window system would deliver it: the next pump toggles full screen.
inline void PushAltEnter(HWND window)
{
    SDL_Event altEnter{};
    altEnter.type = SDL_KEYDOWN;
    altEnter.key.windowID = SDL_GetWindowID(platform::SdlWindowOf(window));
    altEnter.key.keysym.scancode = SDL_SCANCODE_RETURN;
    altEnter.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&altEnter);
}

// Fixture: Xvfb, the OpenGL device mode and an 800 x 600 window (WS_POPUP when
// `fullScreen`). Skips the test when Xvfb can't start.
class RealWindowTest : public ::testing::Test {
protected:
    void OpenWindow(bool fullScreen)
    {
        if (!m_xvfb) m_xvfb = std::make_unique<testsupport::XvfbServer>();
        if (!m_xvfb->Running()) GTEST_SKIP() << "Xvfb can't start";
        SetDeviceMode(DeviceMode::OpenGL);
        SeenMessages().clear();
        WNDCLASSEXA windowClass;
        windowClass.style = CS_CLASSDC;
        windowClass.lpfnWndProc = RecordingWindowProc;
        windowClass.lpszClassName = kClassName;
        RegisterClassExA(&windowClass);
        const DWORD style = fullScreen ? WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN : WS_OVERLAPPEDWINDOW;
        m_window = CreateWindowExA(0, kClassName, kClassName, style, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                   nullptr);
        ASSERT_NE(m_window, nullptr);
        ShowWindow(m_window, SW_SHOWDEFAULT);
    }

    void OpenDevice(bool fullScreen = false)
    {
        OpenWindow(fullScreen);
        if (IsSkipped() || HasFatalFailure()) return;
        m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = 800;
        params.BackBufferHeight = 600;
        params.BackBufferFormat = D3DFMT_R5G6B5;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &m_device),
                  D3D_OK);
    }

    void TearDown() override
    {
        if (m_device) m_device->Release();
        if (m_d3d) m_d3d->Release();
        if (m_window) DestroyWindow(m_window);
        UnregisterClassA(kClassName, nullptr);
        MSG drained;
        while (PeekMessageA(&drained, nullptr, 0, 0, PM_REMOVE)) {}
    }

    // Takes and dispatches every waiting message; returns the quit code, or -1 if none came.
    int PumpAll()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                if (!IsWindowAlive()) m_window = nullptr;
                return int(msg.wParam);
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return -1;
    }

    bool IsWindowAlive() const
    {
        for (UINT message : SeenMessages())
            if (message == WM_DESTROY) return false;
        return true;
    }

    std::unique_ptr<testsupport::XvfbServer> m_xvfb;
    HWND m_window = nullptr;
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
};

}  // namespace platformtest
