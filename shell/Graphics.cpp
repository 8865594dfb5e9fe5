/*
 * Creates the Direct3D 9 object and its device, keeps both in globals, and builds the projection
 * on top of them. InitGraphics works from the settings passed to it, while SetProjection reads the
 * near and far distances from g_graphicsSettings, so that global has to be filled first. If either
 * creation step fails the device pointer stays null, and the later functions here test for that
 * before using it.
 */
#include "shell/Graphics.h"

#include "math/MathUtil.h"
#include "shell/Log.h"
#include "shell/Window.h"

#include <string>

using namespace math;

IDirect3D9* g_pD3D = nullptr;
IDirect3DDevice9* g_pD3DDevice = nullptr;

namespace shell {

GraphicsSettings g_graphicsSettings;

namespace {
constexpr float kFieldOfView = 0.87266463f;  // radians, vertical: 50 degrees
constexpr float kAspectRatio = 1.3333334f;   // 4:3 whatever the window's size

void LogSettings(const GraphicsSettings& settings)
{
    LogWrite("Nastavenia:");
    LogFormat("   Sirka: %d  Vyska: %d", settings.width, settings.height);
    LogFormat("   Windowed: %d ", settings.windowed);
    LogFormat("   Max: %.2f  Min: %.2f", settings.farDistance, settings.nearDistance);
    LogFormat("   BackColor: %f %f %f", settings.backColor.r, settings.backColor.g, settings.backColor.b);
    LogFormat("   Format Obrazovky: %d ", static_cast<int>(settings.screenFormat));
    LogFormat("   Format Textur: %d ", static_cast<int>(settings.textureFormat));
}

D3DPRESENT_PARAMETERS PresentParameters(const GraphicsSettings& settings)
{
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = static_cast<UINT>(settings.width);
    params.BackBufferHeight = static_cast<UINT>(settings.height);
    params.BackBufferFormat = settings.screenFormat;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = settings.windowed;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    // The default interval waits for the monitor's refresh; the immediate one presents at once,
    // leaving the frame rate uncapped.
    params.PresentationInterval = settings.verticalSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
    return params;
}
}  // namespace

// verticalSync is not set here and keeps the struct's own default.
GraphicsSettings FixedGraphicsSettings()
{
    GraphicsSettings settings;
    settings.height = 600;
    settings.width = 800;
    settings.windowed = 0;
    settings.screenFormat = D3DFMT_R5G6B5;
    settings.textureFormat = D3DFMT_A8R8G8B8;
    settings.nearDistance = 2.0f;
    settings.farDistance = 500.0f;
    settings.backColor = Color{0.0f, 0.0f, 0.0f, 0.0f};
    settings.textureMipLevels = 8;
    return settings;
}

// g_hWnd must be set before this runs, because the device is created on that window.
void InitGraphics(const GraphicsSettings& settings)
{
    LogStart();
    LogWrite("Fusewick v1.1");
    LogWrite(">>>Inicializijem QUORL 1 Engine ");
    LogSettings(settings);

    g_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    LogWrite(g_pD3D ? "g_pD3D vytvorene" : "Nemozno vytvorit g_pD3D");
    if (!g_pD3D) {
        LogWrite("chyba pri inicializacii g_pD3D");  // no object to create a device with
        return;
    }

    D3DPRESENT_PARAMETERS params = PresentParameters(settings);
    const HRESULT created = g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_hWnd,
                                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &g_pD3DDevice);
    if (FAILED(created)) g_pD3DDevice = nullptr;
    LogWrite(g_pD3DDevice ? "inicializacia g_pD3D uspesna" : "chyba pri inicializacii g_pD3D");
    // Scaling in a world matrix scales the normals too; renormalizing them keeps the lighting's
    // brightness right.
    if (g_pD3DDevice) g_pD3DDevice->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
}

void ReleaseGraphics()
{
    // The device is released before the object that created it, and clearing both pointers makes a
    // second call do nothing.
    if (g_pD3DDevice) {
        g_pD3DDevice->Release();
        g_pD3DDevice = nullptr;
    }
    if (g_pD3D) {
        g_pD3D->Release();
        g_pD3D = nullptr;
    }
}

void SetProjection()
{
    // The matrix is stored even without a device, so readers of the settings still get it.
    g_graphicsSettings.projection = D3DXMatrixPerspectiveFovLH(kFieldOfView, kAspectRatio,
                                                               g_graphicsSettings.nearDistance,
                                                               g_graphicsSettings.farDistance);
    if (g_pD3DDevice) g_pD3DDevice->SetTransform(D3DTS_PROJECTION, &g_graphicsSettings.projection);
}

// Takes reports until none is left, one log line each.
void LogDeviceReports()
{
    if (!g_pD3DDevice) return;
    std::string line;
    while (g_pD3DDevice->TakeReport(line)) LogWrite(line);
}

D3DCOLOR BackColorARGB(const GraphicsSettings& settings)
{
    // Works on a copy, so the settings keep their alpha: the fixed settings' black with alpha 0
    // comes out as opaque black.
    Color color = settings.backColor;
    color.a = 1.0f;
    return PackColor(color);
}

}  // namespace shell
