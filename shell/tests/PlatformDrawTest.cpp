// Real frames through the OpenGL device under a private X server: what the
// fixed-function states put into the back buffer, read back pixel by pixel.
#include "shell/tests/PlatformTestWindow.h"

#include "math/MathUtil.h"
#include "shell/platform/d3dx9.h"
#include "shell/platform/pacing.h"
#include "shell/platform/test_hooks.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numeric>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace math;

namespace {

struct ScreenVertex {  // 0x144
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
struct ScreenVertex2 {  // XYZRHW | TEX2
    float x, y, z, rhw;
    float u0, v0, u1, v1;
};
struct LitVertex {  // 0x152
    Vector3 position, normal;
    D3DCOLOR diffuse;
    float u, v;
};
struct PlainVertex {  // XYZ | NORMAL
    Vector3 position, normal;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr D3DCOLOR kClearColor = 0xFF102030;

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Each colour channel within `tolerance` of the expected one.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
            char text[48];
            std::snprintf(text, sizeof text, "0x%08X is not near 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

class PlatformDrawTest : public platformtest::RealWindowTest {
protected:
    void SetUp() override
    {
        OpenDevice();
        if (IsSkipped() || HasFatalFailure()) return;
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
        m_device->BeginScene();
    }

    uint32_t Pixel(int x, int y)
    {
        if (m_pixels.empty()) m_pixels = m_device->ReadBackBuffer();
        return m_pixels.at(size_t(y) * 800 + size_t(x)) | 0xFF000000u;
    }

    void DrawScreenQuad(float left, float top, float right, float bottom, D3DCOLOR color)
    {
        const ScreenVertex quad[4] = {{left, top, 0, 1, color, 0, 0},
                                      {right, top, 0, 1, color, 1, 0},
                                      {right, bottom, 0, 1, color, 1, 1},
                                      {left, bottom, 0, 1, color, 0, 1}};
        m_device->SetFVF(kScreenFvf);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
        m_pixels.clear();
    }

    // A text writer of the system's 18-pixel Arial at `weight`; null when none was made.
    ID3DXFont* MakeFont(int weight = 400)
    {
        HFONT systemFont = CreateFontA(18, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        ID3DXFont* font = nullptr;
        EXPECT_EQ(D3DXCreateFont(m_device, systemFont, &font), D3D_OK);
        DeleteObject(systemFont);
        return font;
    }

    // A camera on the -z side of the origin looking at it, 50 degrees of view.
    void SetCamera(Vector3 eye)
    {
        const Matrix4 view = D3DXMatrixLookAtLH(eye, {0, 0, 0}, {0, 1, 0});
        const Matrix4 projection = D3DXMatrixPerspectiveFovLH(0.87266463f, 4.0f / 3.0f, 2.0f, 500.0f);
        m_device->SetTransform(D3DTS_VIEW, &view);
        m_device->SetTransform(D3DTS_PROJECTION, &projection);
    }

    IDirect3DTexture9* MakeTexture(UINT width, UINT height, UINT levels, std::vector<uint32_t> texels)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(CreateTextureFromTexels(m_device, width, height, levels, std::move(texels), &texture), D3D_OK);
        return texture;
    }

    void ExpectBlendFactors();

    std::vector<uint32_t> m_pixels;
};

TEST_F(PlatformDrawTest, ClearFillsTheBackBufferAndRowZeroIsTheTop)
{
    EXPECT_EQ(Pixel(0, 0), kClearColor);
    DrawScreenQuad(0, 0, 800, 1, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(400, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(400, 599), kClearColor);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PlatformDrawTest, ScreenQuadCoversExactlyItsPixelsInItsVertexColour)
{
    DrawScreenQuad(10, 20, 30, 40, 0xFF336699);
    EXPECT_EQ(Pixel(10, 20), 0xFF336699u);
    EXPECT_EQ(Pixel(29, 39), 0xFF336699u);
    EXPECT_EQ(Pixel(9, 20), kClearColor);
    EXPECT_EQ(Pixel(30, 20), kClearColor);
    EXPECT_EQ(Pixel(10, 19), kClearColor);
    EXPECT_EQ(Pixel(10, 40), kClearColor);
}

TEST_F(PlatformDrawTest, ScreenQuadsAtDepthZeroPassTheDepthTestAndWriteDepth)
{
    m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
    DrawScreenQuad(0, 0, 100, 100, 0xFFFF0000);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    DrawScreenQuad(0, 0, 100, 100, 0xFF00FF00);  // z 0 is not less than the z 0 written
    EXPECT_EQ(Pixel(50, 50), 0xFFFF0000u);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    DrawScreenQuad(200, 0, 300, 100, 0xFF0000FF);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    DrawScreenQuad(200, 0, 300, 100, 0xFFFFFF00);  // nothing was written there
    EXPECT_EQ(Pixel(250, 50), 0xFFFFFF00u);
}

// Each blend factor pair over kClearColor's colour, in the frame being drawn.
void PlatformDrawTest::ExpectBlendFactors()
{
    struct Case {
        D3DBLEND source, destination;
        D3DCOLOR color;
        uint32_t expected;  // over kClearColor 0x102030
    };
    const Case cases[] = {
        {D3DBLEND_ONE, D3DBLEND_ONE, 0xFF204060, 0xFF306090},                  // additive
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0x80204060, 0xFF204060},              // additive by alpha
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x80FFFFFF, 0xFF889098},      // half over
        {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xFF808080, 0xFF081018},             // multiply
        {D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0x00405060, 0xFF405060},            // no alpha in the buffer: 1
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_device->SetRenderState(D3DRS_SRCBLEND, c.source);
        m_device->SetRenderState(D3DRS_DESTBLEND, c.destination);
        const float left = float(i) * 50;
        DrawScreenQuad(left, 0, left + 40, 40, c.color);
        EXPECT_TRUE(Near(Pixel(int(left) + 20, 20), c.expected, 1)) << "case " << i;
    }
}

TEST_F(PlatformDrawTest, BlendFactors) { ExpectBlendFactors(); }

// Frames handed over to the presenting thread are drawn into buffers with an
// alpha channel of their own: blending there is as in the window, where
// destination alpha reads 1, even after a clear whose alpha is 0.
TEST_F(PlatformDrawTest, BlendFactorsInFramesHandedOver)
{
    struct WayBack {
        ~WayBack() { platform::SetFramePresenting(platform::FramePresenting::ByDrawingTime); }
    } wayBack;
    // The presenter starts at the second Present; the third frame goes to it.
    for (int frame = 0; frame < 2; ++frame) {
        m_device->EndScene();
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
        m_device->BeginScene();
    }
    platform::SetFramePresenting(platform::FramePresenting::OnThread);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor & 0xFFFFFF, 1.0f, 0);
    ExpectBlendFactors();
}

// A triangle around the origin in the z = 0 plane, facing the camera on the -z
// side, given in model space 5 units further away and moved back by the world.
template <typename Vertex>
void DrawFacingTriangle(IDirect3DDevice9& device, DWORD fvf, Vertex a, Vertex b, Vertex c, bool clockwise = true)
{
    a.position = {-3, -3, 5};
    b.position = {0, 3, 5};
    c.position = {3, -3, 5};
    const Matrix4 world = D3DXMatrixTranslation(0, 0, -5);
    device.SetTransform(D3DTS_WORLD, &world);
    const Vertex triangle[3] = {a, clockwise ? b : c, clockwise ? c : b};
    device.SetFVF(fvf);
    device.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex));
}

// A white directional light shining along `direction`.
D3DLIGHT9 WhiteLight(Vector3 direction)
{
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = direction;
    return light;
}

void UseLight(IDirect3DDevice9& device, const Material& material, const D3DLIGHT9& light, BOOL lightOn = TRUE)
{
    device.SetMaterial(&material);
    device.SetLight(0, &light);
    device.LightEnable(0, lightOn);
    device.SetRenderState(D3DRS_LIGHTING, TRUE);
}

TEST_F(PlatformDrawTest, DirectionalLightAndMaterialInWorldSpace)
{
    struct Case {
        const char* name;
        Vector3 eye;
        Material material;
        D3DLIGHT9 light;
        BOOL lightOn;
        uint32_t expected;
    };
    const D3DLIGHT9 white = WhiteLight({0, 0, 2});  // along +z, onto the triangle's face; need not be of unit length
    D3DLIGHT9 dim = white;
    dim.Diffuse = {};
    dim.Ambient = {0.25f, 0.25f, 0.25f, 1};
    const D3DLIGHT9 sideways = WhiteLight({1, 0, 1});  // 45 degrees: cos = 0.707
    Material coloured;
    coloured.Diffuse = {0.5f, 0.25f, 1, 1};
    Material ambientOnly;
    ambientOnly.Ambient = {1, 0.5f, 0, 1};
    Material glowing;
    glowing.Emissive = {0.5f, 0.5f, 0.5f, 1};
    const Case cases[] = {
        {"diffuse", {0, 0, -10}, coloured, white, TRUE, 0xFF8040FF},
        {"camera elsewhere, same world light", {-5, 0, -8.66f}, coloured, white, TRUE, 0xFF8040FF},
        {"slanted light", {0, 0, -10}, coloured, sideways, TRUE, 0xFF5A2DB4},
        {"no global ambient", {0, 0, -10}, ambientOnly, white, FALSE, 0xFF000000},
        {"light's ambient", {0, 0, -10}, ambientOnly, dim, TRUE, 0xFF402000},
        {"emissive", {0, 0, -10}, glowing, white, FALSE, 0xFF808080},
    };
    for (const Case& c : cases) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
        SetCamera(c.eye);
        UseLight(*m_device, c.material, c.light, c.lightOn);
        const PlainVertex vertex{{}, {0, 0, -1}};
        DrawFacingTriangle(*m_device, D3DFVF_XYZ | D3DFVF_NORMAL, vertex, vertex, vertex);
        m_pixels.clear();
        EXPECT_TRUE(Near(Pixel(400, 300), c.expected, 2)) << c.name;
    }
}

// Direct3D's depth: 0 on the near plane, 1 on the far one, q (z - near) / z
// with q = far / (far - near) = 500 / 498 for a point z in front of the
// camera. Whether GL is given that range directly (clip control) or it is
// mapped onto GL's own, the same points are clipped and each lands on the
// same depth, which the depth test compares with the cleared value.
TEST_F(PlatformDrawTest, DepthRunsFromTheNearPlaneToTheFarPlaneAsInDirect3D)
{
    struct Case {
        const char* name;
        float distance;    // from the eye, along the view
        float clearDepth;
        bool drawn;
    };
    const Case cases[] = {
        {"between the eye and the near plane: clipped", 1.5f, 1.0f, false},
        {"just beyond the near plane", 2.5f, 1.0f, true},
        {"depth 0.335 passes a depth cleared to 0.5", 3.0f, 0.5f, true},
        {"depth 0.753 fails a depth cleared to 0.5", 8.0f, 0.5f, false},
        {"depth 0.496 passes a depth cleared to 0.5", 3.95f, 0.5f, true},
        {"depth 0.514 fails a depth cleared to 0.5", 4.1f, 0.5f, false},
        {"just before the far plane", 499.0f, 1.0f, true},
        {"beyond the far plane: clipped", 501.0f, 1.0f, false},
    };
    struct ColouredVertex {
        Vector3 position;
        D3DCOLOR diffuse;
    };
    constexpr D3DCOLOR kTriangle = 0xFFE0A010;
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
    const Matrix4 identity = IdentityMatrix();
    m_device->SetTransform(D3DTS_WORLD, &identity);
    for (const Case& c : cases) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, c.clearDepth, 0);
        SetCamera({0, 0, -10});
        const float z = c.distance - 10.0f, size = c.distance * 0.2f;  // a small triangle over the centre
        const ColouredVertex triangle[3] = {
            {{-size, -size, z}, kTriangle}, {{0, size, z}, kTriangle}, {{size, -size, z}, kTriangle}};
        m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ColouredVertex));
        m_pixels.clear();
        EXPECT_TRUE(Near(Pixel(400, 300), c.drawn ? kTriangle : kClearColor, 1)) << c.name;
    }
}

TEST_F(PlatformDrawTest, VertexColourIsTheLitDiffuseOnly)
{
    SetCamera({0, 0, -10});
    Material material;
    material.Diffuse = {1, 0, 0, 1};
    material.Ambient = {0, 0, 1, 1};
    D3DLIGHT9 light = WhiteLight({0, 0, 1});
    light.Ambient = {0.5f, 0.5f, 0.5f, 1};
    UseLight(*m_device, material, light);
    const LitVertex vertex{{}, {0, 0, -1}, 0xFF00FF00, 0, 0};
    DrawFacingTriangle(*m_device, kLitFvf, vertex, vertex, vertex);
    EXPECT_TRUE(Near(Pixel(400, 300), 0xFF00FF80, 2));  // green from the vertex, blue from the material's ambient

    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    const LitVertex unlit{{}, {0, 0, -1}, 0xFF336699, 0, 0};
    DrawFacingTriangle(*m_device, kLitFvf, unlit, unlit, unlit);
    m_pixels.clear();
    EXPECT_EQ(Pixel(400, 300), 0xFF336699u);
}

TEST_F(PlatformDrawTest, SpecularIsAddedOnlyWhileEnabled)
{
    SetCamera({0, 0, -10});
    Material material;
    material.Diffuse = {0.25f, 0, 0, 1};
    material.Specular = {1, 1, 1, 1};
    material.Power = 4;
    D3DLIGHT9 light = WhiteLight({0, 0, 1});
    light.Specular = {1, 1, 1, 1};
    UseLight(*m_device, material, light);
    const PlainVertex vertex{{}, {0, 0, -1}};
    DrawFacingTriangle(*m_device, D3DFVF_XYZ | D3DFVF_NORMAL, vertex, vertex, vertex);
    EXPECT_TRUE(Near(Pixel(400, 300), 0xFF400000, 2));

    m_device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    DrawFacingTriangle(*m_device, D3DFVF_XYZ | D3DFVF_NORMAL, vertex, vertex, vertex);
    m_pixels.clear();
    const uint32_t lit = Pixel(400, 300);
    EXPECT_GT(Channel(lit, 8), 160) << std::hex << lit;  // the highlight faces the camera
    EXPECT_EQ(Channel(lit, 16), 255);
}

TEST_F(PlatformDrawTest, CullModesUseClockwiseFrontFaces)
{
    struct Case {
        DWORD cullMode;
        bool clockwiseShown, counterClockwiseShown;
    };
    const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    SetCamera({0, 0, -10});
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    const LitVertex white{{}, {0, 0, -1}, 0xFFFFFFFF, 0, 0};
    for (const Case& c : cases) {
        for (bool clockwise : {true, false}) {
            m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
            m_device->SetRenderState(D3DRS_CULLMODE, c.cullMode);
            DrawFacingTriangle(*m_device, kLitFvf, white, white, white, clockwise);
            m_pixels.clear();
            const bool shown = Pixel(400, 300) == 0xFFFFFFFFu;
            EXPECT_EQ(shown, clockwise ? c.clockwiseShown : c.counterClockwiseShown)
                << "cull mode " << c.cullMode << (clockwise ? ", clockwise" : ", counter-clockwise");
        }
    }
}

TEST_F(PlatformDrawTest, WireframeLeavesTheInsideEmpty)
{
    SetCamera({0, 0, -10});
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    const LitVertex white{{}, {0, 0, -1}, 0xFFFFFFFF, 0, 0};
    DrawFacingTriangle(*m_device, kLitFvf, white, white, white);
    EXPECT_EQ(Pixel(400, 300), kClearColor);
}

TEST_F(PlatformDrawTest, StageZeroColourOperations)
{
    struct Case {
        DWORD colorOp;
        uint32_t expected;  // texture 0x808080, vertex colour 0x00FF00
    };
    const Case cases[] = {{D3DTOP_MODULATE, 0xFF008000},
                          {D3DTOP_SELECTARG1, 0xFF808080},
                          {D3DTOP_SELECTARG2, 0xFF00FF00},
                          {D3DTOP_DISABLE, 0xFF00FF00}};
    IDirect3DTexture9* grey = MakeTexture(1, 1, 1, {0xFF808080});
    m_device->SetTexture(0, grey);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    for (size_t i = 0; i < std::size(cases); ++i) {
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, cases[i].colorOp);
        const float left = float(i) * 50;
        DrawScreenQuad(left, 0, left + 40, 40, 0xFF00FF00);
        EXPECT_TRUE(Near(Pixel(int(left) + 20, 20), cases[i].expected, 1)) << "colour op " << cases[i].colorOp;
    }
    grey->Release();
}

TEST_F(PlatformDrawTest, SecondStageAddsSignedWithItsOwnTextureCoordinates)
{
    IDirect3DTexture9* base = MakeTexture(1, 1, 1, {0xFF808080});
    IDirect3DTexture9* layer = MakeTexture(2, 1, 1, {0xFF404040, 0xFFC0C0C0});
    m_device->SetTexture(0, base);
    m_device->SetTexture(1, layer);
    m_device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    m_device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
    // Set 0 points at the layer's dark texel, set 1 at its light one.
    const ScreenVertex2 quad[4] = {{0, 0, 0, 1, 0.25f, 0.5f, 0.75f, 0.5f},
                                   {40, 0, 0, 1, 0.25f, 0.5f, 0.75f, 0.5f},
                                   {40, 40, 0, 1, 0.25f, 0.5f, 0.75f, 0.5f},
                                   {0, 40, 0, 1, 0.25f, 0.5f, 0.75f, 0.5f}};
    m_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX2);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex2));
    EXPECT_TRUE(Near(Pixel(20, 20), 0xFFC0C0C0, 2));  // 0x80 + 0xC0 - 0x80

    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex2));
    m_pixels.clear();
    EXPECT_TRUE(Near(Pixel(20, 20), 0xFF808080, 1));
    base->Release();
    layer->Release();
}

// A 64 x 64 picture, magenta on the left half (the colour key), green on the right.
std::filesystem::path WriteKeyedPicture(const testsupport::TempDir& dir)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect left{0, 0, 32, 64}, right{32, 0, 32, 64};
    SDL_FillRect(surface, &left, 0xFFFF00FF);
    SDL_FillRect(surface, &right, 0xFF00FF00);
    const auto path = dir.Path() / "keyed.bmp";
    SDL_SaveBMP(surface, path.c_str());
    SDL_FreeSurface(surface);
    return path;
}

TEST_F(PlatformDrawTest, ColourKeyedMipMappedTextureWithAlphaTest)
{
    testsupport::TempDir dir;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileExA(m_device, WriteKeyedPicture(dir).c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 8, 0,
                                           D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0xFFFF00FF,
                                           nullptr, nullptr, &texture),
              D3D_OK);
    for (DWORD sampler : {0u, 1u}) {
        m_device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        m_device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    m_device->SetTexture(0, texture);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ALPHAREF, 1);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);

    DrawScreenQuad(100, 100, 164, 164, 0xFFFFFFFF);  // unscaled
    DrawScreenQuad(300, 100, 316, 116, 0xFFFFFFFF);  // a quarter: drawn from a smaller level
    EXPECT_EQ(Pixel(110, 130), kClearColor);
    EXPECT_TRUE(Near(Pixel(150, 130), 0xFF00FF00, 2));
    EXPECT_EQ(Pixel(301, 108), kClearColor);
    EXPECT_TRUE(Near(Pixel(313, 108), 0xFF00FF00, 2));

    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    DrawScreenQuad(500, 100, 564, 164, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(510, 130), 0xFF000000u);  // keyed texels are transparent black
    texture->Release();
}

TEST_F(PlatformDrawTest, SmallerLevelsAreTheRoundedAverageOfTheTexelsTheyCover)
{
    // 2 x 2 (red, green / blue, white) and its one smaller level, drawn at one
    // pixel from the nearest level: level 1.
    IDirect3DTexture9* texture = MakeTexture(2, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    m_device->SetTexture(0, texture);
    DrawScreenQuad(10, 10, 11, 11, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(10, 10), 0xFF808080u);  // each channel (255 + 255 + 2) / 4
    texture->Release();
}

TEST_F(PlatformDrawTest, TextIsDrawnTopLeftInItsRectangleAndCutToIt)
{
    ID3DXFont* font = MakeFont();
    ASSERT_NE(font, nullptr);
    RECT line{140, 580, 800, 600};
    EXPECT_EQ(font->DrawTextA(nullptr, "Fusewick 1.1", -1, &line, 0, 0xFFFFFFFF), 18);
    RECT narrow{140, 100, 160, 110};
    font->DrawTextA(nullptr, "WWWWWWWW", -1, &narrow, 0, 0xFFFF0000);
    m_pixels.clear();

    int bright = 0, brightOutside = 0, red = 0, redOutside = 0;
    for (int y = 90; y < 600; ++y) {
        for (int x = 130; x < 400; ++x) {
            const uint32_t pixel = Pixel(x, y);
            const bool inLine = x >= 140 && y >= 580 && y < 598;
            const bool inNarrow = x >= 140 && x < 160 && y >= 100 && y < 110;
            if (Channel(pixel, 0) > 200) (inLine ? bright : brightOutside)++;
            if (Channel(pixel, 16) > 200 && Channel(pixel, 8) < 0x40) (inNarrow ? red : redOutside)++;
        }
    }
    EXPECT_GT(bright, 100);
    EXPECT_EQ(brightOutside, 0);
    EXPECT_GT(red, 20);
    EXPECT_EQ(redOutside, 0);
    font->Release();
}

// Lines are kept rendered by their text: a line drawn again comes out of the
// writer's store pixel for pixel, and the first bytes of a line (a count) are
// a line of their own, not the whole one found under the same start.
TEST_F(PlatformDrawTest, TextDrawnAgainOrCutByACountShowsItsOwnPixels)
{
    ID3DXFont* font = MakeFont();
    ASSERT_NE(font, nullptr);
    const auto drawn = [&](const char* text, int count) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kClearColor, 1.0f, 0);
        RECT line{140, 580, 800, 600};
        font->DrawTextA(nullptr, text, count, &line, 0, 0xFFFFFFFF);
        m_pixels.clear();
        std::vector<uint32_t> band;
        for (int y = 580; y < 600; ++y)
            for (int x = 140; x < 400; ++x) band.push_back(Pixel(x, y));
        return band;
    };
    const std::vector<uint32_t> first = drawn("Fusewick 1.1", -1);
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](uint32_t p) { return Channel(p, 0) > 200; }), 100);
    EXPECT_EQ(drawn("Fusewick 1.1", -1), first);
    const std::vector<uint32_t> cut = drawn("Fusewick 1.1", 8);
    EXPECT_NE(cut, first);
    EXPECT_EQ(drawn("Fusewick", -1), cut);
    font->Release();
}

TEST_F(PlatformDrawTest, TexturesAndTextWritersMayOutliveTheDevice)
{
    IDirect3DTexture9* texture = MakeTexture(2, 2, 2, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF});
    ID3DXFont* font = MakeFont(700);
    ASSERT_NE(font, nullptr);
    RECT rect{0, 0, 800, 600};
    font->DrawTextA(nullptr, "bold", -1, &rect, 0, 0xFFFFFFFF);
    m_device->Release();
    m_device = nullptr;
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(font->Release(), 0u);
}

// The device hands GL only the states that changed since its last draw: each
// case's state set, drawn, set the other way, drawn, and set back must show
// in every quad. Quads of 0x80204060 over the clear colour 0x102030.
TEST_F(PlatformDrawTest, StatesSetAndSetBackBetweenDrawsTakeEffectEachTime)
{
    IDirect3DTexture9* white = MakeTexture(1, 1, 1, {0xFFFFFFFF});
    IDirect3DTexture9* red = MakeTexture(1, 1, 1, {0xFFFF0000});
    struct Case {
        const char* name;
        std::function<void(IDirect3DDevice9&, bool)> set;
        uint32_t expectedOn, expectedOff;
    };
    const Case cases[] = {
        {"additive blending",
         [](IDirect3DDevice9& d, bool on) {
             d.SetRenderState(D3DRS_ALPHABLENDENABLE, on);
             d.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
             d.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         },
         0xFF306090, 0xFF204060},
        {"alpha test",
         [](IDirect3DDevice9& d, bool on) {
             d.SetRenderState(D3DRS_ALPHATESTENABLE, on);
             d.SetRenderState(D3DRS_ALPHAREF, 0x81);
             d.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
         },
         kClearColor, 0xFF204060},
        {"texture", [red](IDirect3DDevice9& d, bool on) { d.SetTexture(0, on ? red : nullptr); }, 0xFF200000,
         0xFF204060},
        {"colour operation",
         [white](IDirect3DDevice9& d, bool on) {
             d.SetTexture(0, white);
             d.SetTextureStageState(0, D3DTSS_COLOROP, on ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
         },
         0xFFFFFFFF, 0xFF204060},
        {"wireframe",
         [](IDirect3DDevice9& d, bool on) { d.SetRenderState(D3DRS_FILLMODE, on ? D3DFILL_WIREFRAME : D3DFILL_SOLID); },
         kClearColor, 0xFF204060},
        {"culling clockwise faces",
         [](IDirect3DDevice9& d, bool on) { d.SetRenderState(D3DRS_CULLMODE, on ? D3DCULL_CW : D3DCULL_NONE); },
         kClearColor, 0xFF204060},
    };
    for (const Case& c : cases) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
        const bool sequence[] = {true, false, true, false};
        for (size_t i = 0; i < std::size(sequence); ++i) {
            c.set(*m_device, sequence[i]);
            const float left = float(i) * 50;
            DrawScreenQuad(left, 0, left + 40, 40, 0x80204060);
        }
        for (size_t i = 0; i < std::size(sequence); ++i)
            // Off the fan's diagonal, which wireframe draws.
            EXPECT_TRUE(Near(Pixel(int(i) * 50 + 28, 12), sequence[i] ? c.expectedOn : c.expectedOff, 1))
                << c.name << ", quad " << i;
        c.set(*m_device, false);
    }
    m_device->SetTexture(0, nullptr);
    white->Release();
    red->Release();
}

// While vertex colours feed GL's diffuse material, it holds the last colour
// drawn: a draw without them must get the material's own diffuse again.
TEST_F(PlatformDrawTest, LitDrawsWithAndWithoutVertexColoursTakeTheirOwnDiffuse)
{
    SetCamera({0, 0, -10});
    Material material;
    material.Diffuse = {1, 0, 0, 1};
    UseLight(*m_device, material, WhiteLight({0, 0, 1}));
    const PlainVertex plain{{}, {0, 0, -1}};
    const LitVertex green{{}, {0, 0, -1}, 0xFF00FF00, 0, 0};
    const uint32_t expected[] = {0xFFFF0000, 0xFF00FF00, 0xFFFF0000};
    for (size_t i = 0; i < std::size(expected); ++i) {
        if (i == 1)
            DrawFacingTriangle(*m_device, kLitFvf, green, green, green);
        else
            DrawFacingTriangle(*m_device, D3DFVF_XYZ | D3DFVF_NORMAL, plain, plain, plain);
        m_pixels.clear();
        EXPECT_TRUE(Near(Pixel(400, 300), expected[i], 2)) << "draw " << i;
    }
}

// The text writer draws with states of its own (its picture as the texture,
// blending, no depth test): the next draw must set the device's again.
TEST_F(PlatformDrawTest, ADrawAfterTextHasTheDevicesStates)
{
    ID3DXFont* font = MakeFont();
    ASSERT_NE(font, nullptr);
    RECT rect{300, 300, 400, 320};
    font->DrawTextA(nullptr, "text", -1, &rect, 0, 0xFFFFFFFF);  // the text's picture is made once
    m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    DrawScreenQuad(0, 0, 100, 100, 0xFFFF0000);  // depth 0
    font->DrawTextA(nullptr, "text", -1, &rect, 0, 0xFFFFFFFF);
    DrawScreenQuad(0, 0, 100, 200, 0xFF00FF00);  // depth 0 again: not less where the first quad is
    EXPECT_EQ(Pixel(50, 50), 0xFFFF0000u);
    EXPECT_EQ(Pixel(50, 150), 0xFF00FF00u);
    font->Release();
}

ScreenVertex* LockQuads(IDirect3DVertexBuffer9& buffer, UINT firstQuad)
{
    void* locked = nullptr;
    EXPECT_EQ(buffer.Lock(firstQuad * 6 * sizeof(ScreenVertex), 0, &locked, 0), D3D_OK);
    return static_cast<ScreenVertex*>(locked);
}

// Quad `index` of a row of 40-pixel squares, 50 pixels apart, as two triangles.
void WriteQuad(ScreenVertex* vertices, int index, D3DCOLOR color)
{
    const float left = float(index) * 50, right = left + 40;
    const ScreenVertex corners[4] = {{left, 0, 0, 1, color, 0, 0},
                                     {right, 0, 0, 1, color, 1, 0},
                                     {right, 40, 0, 1, color, 1, 1},
                                     {left, 40, 0, 1, color, 0, 1}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k) vertices[k] = corners[order[k]];
}

// The GL copy of a vertex buffer follows what the game writes into it, drawn
// or not, whole or from an offset; buffers of one format drawn in turn, or
// one made after another was released, each draw their own vertices.
TEST_F(PlatformDrawTest, VertexBuffersDrawWhatWasLastWrittenIntoThem)
{
    constexpr UINT kQuads = 2;
    auto makeBuffer = [this] {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(m_device->CreateVertexBuffer(kQuads * 6 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf,
                                               D3DPOOL_DEFAULT, &buffer, nullptr),
                  D3D_OK);
        return buffer;
    };
    auto fill = [](IDirect3DVertexBuffer9* buffer, D3DCOLOR color) {
        ScreenVertex* vertices = LockQuads(*buffer, 0);
        for (int quad = 0; quad < int(kQuads); ++quad) WriteQuad(vertices + quad * 6, quad, color);
        buffer->Unlock();
    };
    auto drawQuads = [this](IDirect3DVertexBuffer9* buffer) {
        m_device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
        m_device->SetFVF(kScreenFvf);
        for (UINT quad : {1u, 0u}) m_device->DrawPrimitive(D3DPT_TRIANGLELIST, quad * 6, 2);
        m_pixels.clear();
    };
    IDirect3DVertexBuffer9* buffer = makeBuffer();
    fill(buffer, 0xFFFF0000);
    drawQuads(buffer);
    EXPECT_EQ(Pixel(20, 20), 0xFFFF0000u);
    EXPECT_EQ(Pixel(70, 20), 0xFFFF0000u);

    fill(buffer, 0xFF00FF00);
    drawQuads(buffer);
    EXPECT_EQ(Pixel(20, 20), 0xFF00FF00u);
    EXPECT_EQ(Pixel(70, 20), 0xFF00FF00u);

    WriteQuad(LockQuads(*buffer, 1), 1, 0xFF0000FF);
    buffer->Unlock();
    drawQuads(buffer);
    EXPECT_EQ(Pixel(20, 20), 0xFF00FF00u);
    EXPECT_EQ(Pixel(70, 20), 0xFF0000FFu);

    IDirect3DVertexBuffer9* another = makeBuffer();
    fill(another, 0xFFFFFF00);
    for (const auto& [drawn, expected] : {std::pair{another, 0xFFFFFF00u}, {buffer, 0xFF00FF00u}}) {
        drawQuads(drawn);
        EXPECT_EQ(Pixel(20, 20), expected);
    }
    buffer->Release();
    IDirect3DVertexBuffer9* third = makeBuffer();
    fill(third, 0xFF00FFFF);
    drawQuads(third);
    EXPECT_EQ(Pixel(20, 20), 0xFF00FFFFu);
    EXPECT_EQ(Pixel(70, 20), 0xFF00FFFFu);
    another->Release();
    third->Release();
}

// GL may hand a released texture's name to the next one made: a draw must
// still bind the new texture.
TEST_F(PlatformDrawTest, ATextureMadeAfterAnotherWasReleasedIsTheOneDrawn)
{
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    IDirect3DTexture9* red = MakeTexture(1, 1, 1, {0xFFFF0000});
    m_device->SetTexture(0, red);
    DrawScreenQuad(0, 0, 40, 40, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(20, 20), 0xFFFF0000u);
    red->Release();
    IDirect3DTexture9* green = MakeTexture(1, 1, 1, {0xFF00FF00});
    m_device->SetTexture(0, green);
    DrawScreenQuad(0, 0, 40, 40, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(20, 20), 0xFF00FF00u);
    green->Release();
}

// A lit, vertex-coloured bumpy surface of 8 x 8 quads, its inner corners
// shared by six triangles, drawn as 384 vertices and again as 81 vertices
// with 384 indices: the same pixels exactly, through 16- and 32-bit indices,
// with a base vertex past the stream's start or before it and a first index
// past 0. A draw refused for an index past its vertices leaves the picture alone.
TEST_F(PlatformDrawTest, IndexedDrawsShowTheSamePixelsAsTheSameTrianglesUnindexed)
{
    constexpr int kCells = 8, kSide = kCells + 1;
    std::vector<LitVertex> corners;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column) {
            const float x = float(column) - 4.0f, y = float(row) - 4.0f;
            Vector3 normal{0.3f * std::cos(x), -0.3f * std::sin(y), -1.0f};
            const D3DCOLOR color = 0xFF000000u | DWORD(column * 28) << 16 | DWORD(row * 28) << 8 | 0x80u;
            corners.push_back({{x, y, 0.4f * std::sin(x) * std::cos(y)}, Vec3Normalize(normal), color, 0, 0});
        }
    std::vector<uint32_t> order;  // two clockwise triangles a quad
    for (int row = 0; row < kCells; ++row)
        for (int column = 0; column < kCells; ++column) {
            const uint32_t a = uint32_t(row * kSide + column), b = a + kSide, c = b + 1, d = a + 1;
            order.insert(order.end(), {a, b, c, a, c, d});
        }
    const UINT triangles = UINT(order.size() / 3);

    SetCamera({0, 0, -10});
    Material material;
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {0.2f, 0.2f, 0.2f, 1};
    UseLight(*m_device, material, WhiteLight({0.3f, -0.4f, 1.0f}));
    m_device->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
    m_device->SetFVF(kLitFvf);
    auto makeVertices = [this](const std::vector<LitVertex>& vertices) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(m_device->CreateVertexBuffer(UINT(vertices.size() * sizeof(LitVertex)), D3DUSAGE_WRITEONLY, kLitFvf,
                                               D3DPOOL_DEFAULT, &buffer, nullptr),
                  D3D_OK);
        void* locked = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &locked, 0), D3D_OK);
        std::memcpy(locked, vertices.data(), vertices.size() * sizeof(LitVertex));
        buffer->Unlock();
        return buffer;
    };
    auto picture = [this] {
        m_pixels.clear();
        std::vector<uint32_t> pixels = m_device->ReadBackBuffer();
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
        return pixels;
    };

    std::vector<LitVertex> expanded;
    for (uint32_t corner : order) expanded.push_back(corners[corner]);
    IDirect3DVertexBuffer9* unindexed = makeVertices(expanded);
    m_device->SetStreamSource(0, unindexed, 0, sizeof(LitVertex));
    m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    const std::vector<uint32_t> expected = picture();
    ASSERT_EQ(expected.size(), 800u * 600u);
    const size_t covered = size_t(std::count_if(expected.begin(), expected.end(),
                                                [](uint32_t p) { return (p & 0xFFFFFF) != (kClearColor & 0xFFFFFF); }));
    EXPECT_GT(covered, 100000u) << "the surface fills much of the picture";
    unindexed->Release();

    struct Case {
        const char* name;
        D3DFORMAT format;
        UINT paddingVertices;  // in front of the corners in the vertex buffer
        INT base;
        UINT added;            // to every index
        UINT startIndex;       // indices in front of the drawn ones
    };
    for (const Case& c : {Case{"16-bit", D3DFMT_INDEX16, 0, 0, 0, 0},
                          Case{"16-bit, base 3, from index 2", D3DFMT_INDEX16, 3, 3, 0, 2},
                          Case{"32-bit, base -5", D3DFMT_INDEX32, 0, -5, 5, 1}}) {
        SCOPED_TRACE(c.name);
        std::vector<LitVertex> vertices(c.paddingVertices, corners[0]);
        vertices.insert(vertices.end(), corners.begin(), corners.end());
        IDirect3DVertexBuffer9* buffer = makeVertices(vertices);
        const UINT size = c.format == D3DFMT_INDEX32 ? 4 : 2;
        IDirect3DIndexBuffer9* indices = nullptr;
        ASSERT_EQ(m_device->CreateIndexBuffer(UINT(c.startIndex + order.size()) * size, D3DUSAGE_WRITEONLY, c.format,
                                              D3DPOOL_DEFAULT, &indices, nullptr),
                  D3D_OK);
        uint8_t* locked = nullptr;
        ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&locked), 0), D3D_OK);
        for (size_t k = 0; k < order.size(); ++k) {
            const uint32_t index = order[k] + c.added;
            std::memcpy(locked + (c.startIndex + k) * size, &index, size);  // little-endian: the low bytes
        }
        indices->Unlock();
        m_device->SetStreamSource(0, buffer, 0, sizeof(LitVertex));
        m_device->SetIndices(indices);
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.base, c.added, UINT(corners.size()),
                                                 c.startIndex, triangles),
                  D3D_OK);
        const std::vector<uint32_t> drawn = picture();
        ASSERT_EQ(drawn.size(), expected.size());
        const size_t differing = size_t(std::inner_product(drawn.begin(), drawn.end(), expected.begin(), size_t(0),
                                                           std::plus<>(), std::not_equal_to<>()));
        EXPECT_EQ(differing, 0u);

        // One vertex fewer than the indices name: refused, nothing drawn.
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.base, c.added, UINT(corners.size()) - 1,
                                                 c.startIndex, triangles),
                  D3DERR_INVALIDCALL);
        const std::vector<uint32_t> refused = picture();
        EXPECT_TRUE(std::all_of(refused.begin(), refused.end(),
                                [](uint32_t p) { return (p & 0xFFFFFF) == (kClearColor & 0xFFFFFF); }));
        indices->Release();
        buffer->Release();
    }
}

// With Mesa's software renderer, frames are either put into the window by a
// thread of their own or swapped on the spot, and the device may turn from one way to the
// other between any two frames: each frame still reaches the window upright
// and in turn (never overtaken by the one before), and the back buffer read
// after a Present is the frame just drawn.
TEST_F(PlatformDrawTest, PresentedFramesReachTheWindowUprightAndInTurn)
{
    using platform::FramePresenting;
    // The first two frames are swapped on the spot (the thread starts at the
    // second Present); then both ways, and each turn between them.
    constexpr FramePresenting kWays[] = {
        FramePresenting::OnTheSpot, FramePresenting::OnTheSpot, FramePresenting::OnThread,
        FramePresenting::OnThread,  FramePresenting::OnTheSpot, FramePresenting::OnThread,
        FramePresenting::OnTheSpot, FramePresenting::OnTheSpot, FramePresenting::OnThread};
    constexpr int kFrames = int(std::size(kWays));
    const auto squareLeft = [](int frame) { return 20 + 85 * frame; };

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(platform::SdlWindowOf(m_window), &windowX, &windowY);
    const auto shown = [&](int x, int y) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), windowX + x, windowY + y, 1, 1, AllPlanes,
                                  ZPixmap);
        const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image) XDestroyImage(image);
        return pixel;
    };

    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        platform::SetFramePresenting(kWays[frame]);
        if (frame > 0) {
            m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
            m_device->BeginScene();
        }
        const float left = float(squareLeft(frame));
        DrawScreenQuad(left, 20, left + 40, 60, 0xFFFFFFFF);
        m_device->EndScene();
        m_device->Present(nullptr, nullptr, nullptr, nullptr);

        const std::vector<uint32_t> pixels = m_device->ReadBackBuffer();
        ASSERT_EQ(pixels.size(), 800u * 600u);
        for (int earlier = std::max(0, frame - 1); earlier <= frame; ++earlier)
            EXPECT_EQ(pixels[40 * 800 + size_t(squareLeft(earlier) + 20)] | 0xFF000000u,
                      earlier == frame ? 0xFFFFFFFFu : kClearColor)
                << "read back: the square of frame " << earlier;

        // A frame handed over reaches the window a moment after the frame
        // loop idles (or the next frame is presented).
        platform::SleepUntilMilliseconds(0.0);
        const int square = squareLeft(frame) + 20;
        for (int wait = 0; wait < 200 && shown(square, 40) != 0xFFFFFF; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(shown(square, 40), 0xFFFFFFu) << "this frame's square, near the window's top";
        EXPECT_EQ(shown(square, 559), kClearColor & 0xFFFFFF) << "and not near its bottom";
        if (frame > 0)
            EXPECT_EQ(shown(squareLeft(frame - 1) + 20, 40), kClearColor & 0xFFFFFF) << "the frame before is gone";
    }

    // A heavy frame handed over, and a light one swapped on the spot straight
    // after it, while the thread is still putting the first (held up as by a
    // slow X server): the light one is what the window keeps.
    platform::SetFramePutHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    const auto drawFrame = [&](FramePresenting way, int layers, int squareX) {
        platform::SetFramePresenting(way);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
        m_device->BeginScene();
        for (int layer = 0; layer < layers; ++layer) DrawScreenQuad(0, 0, 800, 600, kClearColor);
        DrawScreenQuad(float(squareX), 20, float(squareX + 40), 60, 0xFFFFFFFF);
        m_device->EndScene();
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    constexpr int kHeavyX = 100, kLightX = 500;
    for (int turn = 0; turn < 5; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        drawFrame(FramePresenting::OnThread, 300, kHeavyX);
        drawFrame(FramePresenting::OnTheSpot, 0, kLightX);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(shown(kLightX + 20, 40), 0xFFFFFFu) << "the light frame";
        EXPECT_EQ(shown(kHeavyX + 20, 40), kClearColor & 0xFFFFFF) << "the heavy frame before it";
    }
    platform::SetFramePutHook(nullptr);
    platform::SetFramePresenting(FramePresenting::ByDrawingTime);
    XCloseDisplay(display);
}

// The states stay the device's across a switch to full screen, and a new
// device starts from its own: either way the first frame is drawn right.
TEST_F(PlatformDrawTest, FirstFrameAfterFullScreenOrOnANewDeviceIsRight)
{
    IDirect3DTexture9* red = nullptr;
    auto setStates = [&] {
        red = MakeTexture(1, 1, 1, {0xFFFF0000});
        m_device->SetTexture(0, red);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    };
    auto drawFrame = [this](const char* name) {
        PumpAll();
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
        DrawScreenQuad(0, 0, 40, 40, 0xFF204060);
        EXPECT_TRUE(Near(Pixel(20, 20), 0xFF302030, 1)) << name;  // red texel x the colour, added
        EXPECT_EQ(Pixel(60, 20), kClearColor) << name;
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    setStates();
    drawFrame("window");
    platformtest::PushAltEnter(m_window);
    drawFrame("full screen");
    ASSERT_TRUE(IsFullScreenWindow(m_window));

    red->Release();
    m_device->Release();
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 800;
    params.BackBufferHeight = 600;
    params.EnableAutoDepthStencil = TRUE;
    ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window,
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &m_device),
              D3D_OK);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    setStates();
    drawFrame("new device");
    red->Release();
}

}  // namespace
