// The device's OpenGL side: Direct3D 9's fixed-function model mapped onto an
// OpenGL compatibility context. The 800 x 600 back buffer is the window's
// own when the window is exactly that size (nothing to copy at Present), and
// otherwise a framebuffer object that Present scales into the window; each
// frame picks one at its first drawing call. Matrices are loaded exactly as
// Direct3D keeps them (row vectors in memory are GL's column-major layout).
// Direct3D's clip depth runs from 0 to w, GL's from -w to w: glClipControl
// gives Direct3D's range where the context has it (GL 4.5, or the
// extension); elsewhere (GL 2.1 and up) every projection is followed by
// z' = 2z - w, which lands each point on the same window depth.
#include "shell/platform/device_backend.h"
#include "shell/platform/pacing.h"
#include "shell/platform/sdl_window.h"
#include "shell/platform/test_hooks.h"
#include "shell/platform/x_presenter.h"

#include "math/MathUtil.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace math;

struct GlContext;

namespace {
std::atomic<bool> g_presentWaitsForVerticalSync{false};
std::atomic<platform::FramePresenting> g_framePresenting{platform::FramePresenting::ByDrawingTime};
GlContext* g_drawing = nullptr;  // the OpenGL device's context (the frame thread's)
}  // namespace

bool platform::PresentWaitsForVerticalSync() { return g_presentWaitsForVerticalSync; }

void platform::SetFramePresenting(FramePresenting way) { g_framePresenting = way; }

// A piece of GL state as the backend last set it. Unknown after the context
// is made or after GL was called outside the tracked paths, so that the next
// draw sets it again.
template <typename T>
struct Shadowed {
    static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>,
                  "compared byte by byte: no padding, and floats as their bits");
    bool known = false;
    T value{};

    // True when GL must be told `wanted` (unknown, or different); it is then taken as told.
    bool Update(const T& wanted)
    {
        if (known && std::memcmp(&value, &wanted, sizeof(T)) == 0) return false;
        known = true;
        value = wanted;
        return true;
    }
};

// Floats kept by their bits, so that a shadow compares them byte by byte.
template <size_t N>
using FloatBits = std::array<uint32_t, N>;

template <typename... Floats>
FloatBits<sizeof...(Floats)> BitsOf(Floats... values)
{
    return {std::bit_cast<uint32_t>(float(values))...};
}

// Where an enabled vertex array reads: `pointer` is an offset into `buffer`, or an address when it is 0.
struct ArrayPointer {
    GLuint buffer = 0;
    GLint size = 0;
    GLenum type = 0;
    GLsizei stride = 0;
    uintptr_t pointer = 0;
};

struct TextureUnitShadow {
    Shadowed<bool> enabled;        // GL_TEXTURE_2D
    Shadowed<GLuint> texture;
    Shadowed<GLuint> sampler;
    Shadowed<std::array<GLint, 7>> combine;  // env mode, then function and two sources of colour and of alpha
    Shadowed<bool> coordArray;
    Shadowed<ArrayPointer> coords;
    Shadowed<bool> constantCoords;  // (0, 0, 0, 1) while the array is off
};

// Everything a draw sets, as it stands in GL.
struct GlShadow {
    Shadowed<bool> depthTest;
    Shadowed<GLenum> depthFunc;
    Shadowed<bool> depthMask;
    Shadowed<bool> alphaTest;
    Shadowed<std::array<uint32_t, 2>> alphaFunc;  // function, reference bits
    Shadowed<bool> blend;
    Shadowed<std::array<GLenum, 2>> blendFunc;
    Shadowed<DWORD> cullMode;
    Shadowed<GLenum> polygonMode;
    Shadowed<GLenum> shadeModel;

    Shadowed<GLenum> matrixMode;
    // The projection and modelview loaded: a first word of 1 for screen
    // pixels, or 0 and the bits of Direct3D's projection (loaded with the
    // pixel-centre shift), and of the view and world.
    Shadowed<std::array<uint32_t, 17>> projection;
    Shadowed<std::array<uint32_t, 33>> modelview;

    Shadowed<bool> lighting;
    Shadowed<D3DCOLOR> globalAmbient;
    Shadowed<bool> normalize;
    Shadowed<bool> lightEnabled[8];
    Shadowed<std::array<uint32_t, 16 + 26>> lights[8];  // the view it was set under, then the record
    Shadowed<FloatBits<4>> diffuse;     // unknown while colour material feeds it
    Shadowed<FloatBits<13>> material;   // ambient, emission, specular, shininess
    Shadowed<bool> separateSpecular;
    Shadowed<bool> colorMaterial;

    Shadowed<GLenum> activeTexture;
    Shadowed<GLenum> clientActiveTexture;
    TextureUnitShadow units[2];
    Shadowed<std::array<GLint, 2>> samplerFilters[2];  // of each stage's sampler object: mag, min

    Shadowed<GLuint> arrayBuffer;
    Shadowed<GLuint> elementBuffer;
    Shadowed<bool> vertexArray;
    Shadowed<ArrayPointer> vertices;
    Shadowed<bool> normalArray;
    Shadowed<ArrayPointer> normals;
    Shadowed<bool> constantNormal;  // (0, 0, 0) while the array is off
    Shadowed<bool> colorArray;
    Shadowed<ArrayPointer> colors;
    Shadowed<bool> constantColor;   // white while the array is off
};

struct GlContext {
    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0;
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;
    GLuint samplers[2] = {};
    int width = 0;   // back buffer, pixels
    int height = 0;
    // The window's buffers can stand in for the back buffer: a depth buffer
    // like the offscreen one's, and no alpha (destination alpha reads as 1).
    bool windowCanHoldFrame = false;
    bool frameTargetChosen = false;  // since the last Present
    bool frameInWindow = false;      // the frame being drawn (or, after Present, the last one) is the window's
    bool presentedAny = false;
    // Once the back buffer has been read, Present copies each frame drawn in
    // the window to the offscreen buffer, where it can still be read after
    // the swap.
    bool keepsPresentedFrame = false;
    bool presentedFrameKept = false;
    // Screen vertices (pixels, y down, depth 0..1) to clip space, as a row-vector matrix.
    Matrix4 screenProjection;
    // Clip space to clip space: the picture moved to Direct3D's pixel centres
    // (and, without clip control, Direct3D's depth range mapped onto GL's).
    Matrix4 pixelCentreShift;
    bool clipControl = false;  // GL takes Direct3D's 0..w clip depth as it is
    bool holdsVideo = false;
    GlShadow shadow;
    // Vertices drawn from memory go through this buffer, each draw's after
    // the last one's; a full buffer is swapped for a fresh store.
    GLuint streamBuffer = 0;
    size_t streamCapacity = 0;  // bytes
    size_t streamUsed = 0;
    bool mapBufferRange = false;  // GL 3.0, or its extension
    // A software renderer on X: from the second frame on, frames that take a
    // while to draw go to a presenter, drawn by turns into framebuffers[0]
    // and [1] (which share the depth buffer), `drawingInto` the next one. A
    // frame presented there is read out for the presenter at the next
    // Present, once the frame after it is on its way (or sooner, when the
    // frame loop idles: ShowFramesHandedOver); `handedOver` is its buffer.
    bool presentsOnThread = false;
    std::unique_ptr<platform::XPresenter> presenter;
    GLuint framebuffers[2] = {};
    GLuint colorBuffers[2] = {};  // renderbuffers
    GLuint offscreenFramebuffer = 0;  // the one of CreateBackBuffer, for frames swapped on the spot
    int drawingInto = 0;
    int handedOver = -1;
    bool frameTopRowFirst = false;  // drawn with the clip origin at the top (see ChooseFrameTarget)
    // Whether this frame, and the next ones, go to the presenter: see HandsFramesOver.
    bool frameToPresenter = false;
    bool framesToPresenter = false;
    std::chrono::steady_clock::time_point frameDrawingSince;  // the frame's first drawing call
    float drawingMs = 0.0f;  // the frame thread's time from a frame's first drawing call to Present, smoothed

    GlContext() = default;
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    // Deleting the context frees every GL object in it: nothing is shared.
    ~GlContext()
    {
        if (g_drawing == this) g_drawing = nullptr;
        if (presenter) presenter->Stop();
        if (presenter && presenter->Abandoned()) (void)presenter.release();
        presenter.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (holdsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {
constexpr int kStages = 2;
constexpr int kLights = 8;

// The context when it can still draw: its window is alive. Makes it current
// if another device's context was.
GlContext* Usable(GlContext* context)
{
    if (!context || SDL_GetWindowFromID(context->windowId) != context->window) return nullptr;
    if (SDL_GL_GetCurrentContext() != context->context) SDL_GL_MakeCurrent(context->window, context->context);
    return context;
}

void ShowEveryFrameHandedOver(GlContext& context);

// The first drawing call of a frame binds where the frame goes: the window
// when it shows the back buffer unscaled, the offscreen buffer otherwise, or
// a presenter's back buffer. The window's size can only change between
// frames (the pump runs between them).
void ChooseFrameTarget(GlContext& context)
{
    if (context.frameTargetChosen) return;
    int areaWidth = 0, areaHeight = 0;
    SDL_GL_GetDrawableSize(context.window, &areaWidth, &areaHeight);
    context.frameInWindow = context.windowCanHoldFrame && areaWidth == context.width && areaHeight == context.height;
    const platform::FramePresenting way = g_framePresenting;
    const bool toPresenter = way == platform::FramePresenting::ByDrawingTime
                                 ? context.framesToPresenter
                                 : way == platform::FramePresenting::OnThread;
    // Only frames the window shows unscaled are handed over: the presenter
    // puts pixels as they are.
    context.frameToPresenter = context.presenter && !context.presenter->Lost() && toPresenter && context.frameInWindow;
    if (context.frameToPresenter) {
        context.frameInWindow = false;
        context.framebuffer = context.framebuffers[context.drawingInto];
    } else if (context.presenter) {
        // The frames handed over reach the window before this one is swapped there.
        ShowEveryFrameHandedOver(context);
        context.framebuffer = context.offscreenFramebuffer;
    }
    // Mesa rasterizes a window's buffer top row first, a framebuffer object's
    // bottom row first. A presenter's back buffers are drawn with the clip
    // origin at the top, which makes the two the same transform to the
    // float: the frames come out as in the window to the pixel (drawn with
    // the origin at the bottom, polygon edges and texture samples round
    // differently). Their rows then lie top row first. Their alpha, which a
    // buffer without one reads as 1, stays 1.
    const bool topRowFirst = context.frameToPresenter;
    if (context.frameTopRowFirst != topRowFirst) {
        glClipControl(topRowFirst ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, topRowFirst ? GL_FALSE : GL_TRUE);
        context.frameTopRowFirst = topRowFirst;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, context.frameInWindow ? 0 : context.framebuffer);
    context.frameTargetChosen = true;
    context.frameDrawingSince = std::chrono::steady_clock::now();
}

struct MipLevel {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> texels;  // ARGB, rows from the top
};

// The average of four ARGB texels, channel by channel, rounded to nearest
// ((sum + 2) / 4). Two channels are summed at once, each in a 16-bit lane,
// where four of them and the rounding (at most 1022) fit.
uint32_t AverageOfFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    constexpr uint32_t kLanes = 0x00FF00FFu;  // red and blue; shifted by 8, alpha and green
    constexpr uint32_t kHalf = 0x00020002u;
    const uint32_t redBlue = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + kHalf;
    const uint32_t alphaGreen =
        (a >> 8 & kLanes) + (b >> 8 & kLanes) + (c >> 8 & kLanes) + (d >> 8 & kLanes) + kHalf;
    return (redBlue >> 2 & kLanes) | (alphaGreen >> 2 & kLanes) << 8;
}

// The next smaller level: each texel the average of the (up to) 2 x 2 texels
// it covers, channel by channel, rounded to nearest.
MipLevel HalveLevel(const MipLevel& level)
{
    MipLevel half{std::max<UINT>(level.width / 2, 1), std::max<UINT>(level.height / 2, 1), {}};
    half.texels.resize(size_t(half.width) * half.height);
    for (UINT y = 0; y < half.height; ++y) {
        const UINT top = std::min(2 * y, level.height - 1), bottom = std::min(2 * y + 1, level.height - 1);
        for (UINT x = 0; x < half.width; ++x) {
            const UINT left = std::min(2 * x, level.width - 1), right = std::min(2 * x + 1, level.width - 1);
            half.texels[size_t(y) * half.width + x] = AverageOfFour(
                level.texels[size_t(top) * level.width + left], level.texels[size_t(top) * level.width + right],
                level.texels[size_t(bottom) * level.width + left], level.texels[size_t(bottom) * level.width + right]);
        }
    }
    return half;
}

void SwapWindow(GlContext& context)
{
    SDL_GL_SwapWindow(context.window);
    if (!context.presentedAny) OutputDebugStringA("first frame presented");
    context.presentedAny = true;
}

// Usable, with the frame's target bound: for every call that draws.
GlContext* Drawable(GlContext* context)
{
    if (Usable(context)) ChooseFrameTarget(*context);
    return Usable(context);
}

DWORD RenderState(const IDirect3DDevice9& device, D3DRENDERSTATETYPE state)
{
    DWORD value = 0;
    device.GetRenderState(state, &value);
    return value;
}

DWORD StageState(const IDirect3DDevice9& device, DWORD stage, D3DTEXTURESTAGESTATETYPE type)
{
    DWORD value = 0;
    device.GetTextureStageState(stage, type, &value);
    return value;
}

DWORD SamplerState(const IDirect3DDevice9& device, DWORD sampler, D3DSAMPLERSTATETYPE type)
{
    DWORD value = 0;
    device.GetSamplerState(sampler, type, &value);
    return value;
}

void Enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

GLenum CompareFunction(DWORD function)
{
    switch (function) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum BlendFactor(DWORD factor, GLenum otherwise)
{
    switch (factor) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return otherwise;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Enables or disables `capability` when the shadow says GL holds the other.
void EnableTracked(Shadowed<bool>& shadow, GLenum capability, bool on)
{
    if (shadow.Update(on)) Enable(capability, on);
}

void ApplyRasterStates(const IDirect3DDevice9& device, GlShadow& gl)
{
    EnableTracked(gl.depthTest, GL_DEPTH_TEST, RenderState(device, D3DRS_ZENABLE) != FALSE);
    const GLenum depthFunc = CompareFunction(RenderState(device, D3DRS_ZFUNC));
    if (gl.depthFunc.Update(depthFunc)) glDepthFunc(depthFunc);
    const bool depthWrite = RenderState(device, D3DRS_ZWRITEENABLE) != FALSE;
    if (gl.depthMask.Update(depthWrite)) glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);

    EnableTracked(gl.alphaTest, GL_ALPHA_TEST, RenderState(device, D3DRS_ALPHATESTENABLE) != FALSE);
    const GLenum alphaFunc = CompareFunction(RenderState(device, D3DRS_ALPHAFUNC));
    const float alphaReference = float(RenderState(device, D3DRS_ALPHAREF) & 0xFF) / 255.0f;
    if (gl.alphaFunc.Update({alphaFunc, std::bit_cast<uint32_t>(alphaReference)}))
        glAlphaFunc(alphaFunc, alphaReference);

    EnableTracked(gl.blend, GL_BLEND, RenderState(device, D3DRS_ALPHABLENDENABLE) != FALSE);
    const std::array<GLenum, 2> blendFunc = {BlendFactor(RenderState(device, D3DRS_SRCBLEND), GL_ONE),
                                             BlendFactor(RenderState(device, D3DRS_DESTBLEND), GL_ZERO)};
    if (gl.blendFunc.Update(blendFunc)) glBlendFunc(blendFunc[0], blendFunc[1]);

    // Direct3D's front faces are clockwise on the screen. The picture is not
    // flipped on its way to GL's window coordinates, so the winding seen is the
    // same. GL culls its back faces (its default, never changed).
    const DWORD cullMode = RenderState(device, D3DRS_CULLMODE);
    if (gl.cullMode.Update(cullMode)) {
        switch (cullMode) {
        case D3DCULL_CW:  // cull the clockwise faces
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            break;
        case D3DCULL_CCW:
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            break;
        default: glDisable(GL_CULL_FACE);
        }
    }

    GLenum polygonMode = GL_FILL;
    switch (RenderState(device, D3DRS_FILLMODE)) {
    case D3DFILL_POINT: polygonMode = GL_POINT; break;
    case D3DFILL_WIREFRAME: polygonMode = GL_LINE; break;
    default: break;
    }
    if (gl.polygonMode.Update(polygonMode)) glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    const GLenum shadeModel = RenderState(device, D3DRS_SHADEMODE) == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH;
    if (gl.shadeModel.Update(shadeModel)) glShadeModel(shadeModel);
}

FloatBits<4> ColorBits(const Color& color) { return BitsOf(color.r, color.g, color.b, color.a); }

void SetLightColor(GLenum light, GLenum name, const Color& color)
{
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    glLightfv(light, name, rgba);
}

Color ColorFromArgb(D3DCOLOR argb)
{
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
            float(argb >> 24) / 255.0f};
}

// A light enabled without ever being set is Direct3D's default: white, shining along +z.
D3DLIGHT9 LightOrDefault(const IDirect3DDevice9& device, DWORD index)
{
    D3DLIGHT9 light;
    if (device.GetLight(index, &light) == D3D_OK) return light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

void SetMatrixMode(GlShadow& gl, GLenum mode)
{
    if (gl.matrixMode.Update(mode)) glMatrixMode(mode);
}

template <size_t N>
void AppendBits(uint32_t*& out, const void* values)
{
    std::memcpy(out, values, N * sizeof(uint32_t));
    out += N;
}

static_assert(sizeof(Matrix4) == 16 * sizeof(uint32_t) && sizeof(D3DLIGHT9) == 26 * sizeof(uint32_t));

void SendLight(GLenum name, const D3DLIGHT9& light)
{
    SetLightColor(name, GL_DIFFUSE, light.Diffuse);
    SetLightColor(name, GL_SPECULAR, light.Specular);
    SetLightColor(name, GL_AMBIENT, light.Ambient);
    if (light.Type == D3DLIGHT_DIRECTIONAL) {
        // GL's directional position points toward the light.
        const float toLight[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
        glLightfv(name, GL_POSITION, toLight);
        glLightf(name, GL_SPOT_CUTOFF, 180.0f);
        return;
    }
    const float position[4] = {light.Position.x, light.Position.y, light.Position.z, 1.0f};
    glLightfv(name, GL_POSITION, position);
    glLightf(name, GL_CONSTANT_ATTENUATION, light.Attenuation0);
    glLightf(name, GL_LINEAR_ATTENUATION, light.Attenuation1);
    glLightf(name, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
    if (light.Type == D3DLIGHT_SPOT) {
        const float direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
        glLightfv(name, GL_SPOT_DIRECTION, direction);
        glLightf(name, GL_SPOT_CUTOFF, std::clamp(light.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
        glLightf(name, GL_SPOT_EXPONENT, std::clamp(light.Falloff, 0.0f, 128.0f));
    } else {
        glLightf(name, GL_SPOT_CUTOFF, 180.0f);
    }
}

// Lights are given in world space: GL takes their positions through the
// modelview of the moment, so a light is sent again when it or the view
// changed, with the modelview holding only the view.
void ApplyLights(const IDirect3DDevice9& device, GlShadow& gl, const Matrix4& view)
{
    bool viewLoaded = false;
    for (int index = 0; index < kLights; ++index) {
        const GLenum name = GL_LIGHT0 + GLenum(index);
        BOOL enabled = FALSE;
        device.GetLightEnable(DWORD(index), &enabled);
        EnableTracked(gl.lightEnabled[index], name, enabled != FALSE);
        if (!enabled) continue;
        const D3DLIGHT9 light = LightOrDefault(device, DWORD(index));
        std::array<uint32_t, 16 + 26> sent{};
        uint32_t* out = sent.data();
        AppendBits<16>(out, &view);
        AppendBits<26>(out, &light);
        if (!gl.lights[index].Update(sent)) continue;
        if (!viewLoaded) {
            SetMatrixMode(gl, GL_MODELVIEW);
            glLoadMatrixf(&view.m[0][0]);
            gl.modelview.known = false;  // the world is multiplied in again after the lights
            viewLoaded = true;
        }
        SendLight(name, light);
    }
}

// The material, with the vertex colour as the diffuse (and so the alpha)
// source when the vertex has one; ambient, specular and emissive always come
// from the material. Specular light is added only while it is enabled.
void ApplyMaterial(const IDirect3DDevice9& device, GlShadow& gl, bool vertexColor)
{
    Material material;
    device.GetMaterial(&material);
    const bool specular = RenderState(device, D3DRS_SPECULARENABLE) != FALSE;
    if (!vertexColor) {
        EnableTracked(gl.colorMaterial, GL_COLOR_MATERIAL, false);
        if (gl.diffuse.Update(ColorBits(material.Diffuse))) {
            const float rgba[4] = {material.Diffuse.r, material.Diffuse.g, material.Diffuse.b, material.Diffuse.a};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
        }
    }
    const Color specularColor = specular ? material.Specular : Color{};
    const float shininess = std::clamp(material.Power, 0.0f, 128.0f);
    const Color* colors[3] = {&material.Ambient, &material.Emissive, &specularColor};
    std::array<uint32_t, 13> wanted{};
    for (int i = 0; i < 3; ++i) std::memcpy(&wanted[size_t(4 * i)], colors[i], sizeof(Color));
    wanted[12] = std::bit_cast<uint32_t>(shininess);
    if (gl.material.Update(wanted)) {
        const GLenum names[3] = {GL_AMBIENT, GL_EMISSION, GL_SPECULAR};
        for (int i = 0; i < 3; ++i) {
            const float rgba[4] = {colors[i]->r, colors[i]->g, colors[i]->b, colors[i]->a};
            glMaterialfv(GL_FRONT_AND_BACK, names[i], rgba);
        }
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    }
    // Specular added after texturing, and only while there is any: without
    // it every pixel is spared the second colour.
    if (gl.separateSpecular.Update(specular))
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
    if (vertexColor && gl.colorMaterial.Update(true)) {
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    // While colour material is on, GL's diffuse is whatever colour it was last fed.
    if (gl.colorMaterial.value) gl.diffuse.known = false;
}

void ApplyTransformsAndLighting(const IDirect3DDevice9& device, GlContext& context, const FvfLayout& layout)
{
    GlShadow& gl = context.shadow;
    std::array<uint32_t, 17> projection{};
    std::array<uint32_t, 33> modelview{};
    if (layout.pretransformed) {
        // Screen vertices are never lit and ignore the transforms.
        projection[0] = modelview[0] = 1;
        if (gl.projection.Update(projection)) {
            SetMatrixMode(gl, GL_PROJECTION);
            glLoadMatrixf(&context.screenProjection.m[0][0]);
        }
        if (gl.modelview.Update(modelview)) {
            SetMatrixMode(gl, GL_MODELVIEW);
            glLoadIdentity();
        }
        EnableTracked(gl.lighting, GL_LIGHTING, false);
        return;
    }
    Matrix4 projectionMatrix, view, world;
    device.GetTransform(D3DTS_PROJECTION, &projectionMatrix);
    device.GetTransform(D3DTS_VIEW, &view);
    device.GetTransform(D3DTS_WORLD, &world);
    uint32_t* out = projection.data() + 1;
    AppendBits<16>(out, &projectionMatrix);
    if (gl.projection.Update(projection)) {
        // GL multiplies on the right what Direct3D multiplies on the left: this is projection x shift.
        SetMatrixMode(gl, GL_PROJECTION);
        glLoadMatrixf(&context.pixelCentreShift.m[0][0]);
        glMultMatrixf(&projectionMatrix.m[0][0]);
    }
    const bool lit = RenderState(device, D3DRS_LIGHTING) != FALSE;
    EnableTracked(gl.lighting, GL_LIGHTING, lit);
    if (lit) {
        const D3DCOLOR ambient = RenderState(device, D3DRS_AMBIENT);
        if (gl.globalAmbient.Update(ambient)) {
            const Color color = ColorFromArgb(ambient);
            const float globalAmbient[4] = {color.r, color.g, color.b, color.a};
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
        }
        EnableTracked(gl.normalize, GL_NORMALIZE, RenderState(device, D3DRS_NORMALIZENORMALS) != FALSE);
        ApplyLights(device, gl, view);
        ApplyMaterial(device, gl, layout.diffuse >= 0);
    }
    out = modelview.data() + 1;
    AppendBits<16>(out, &view);
    AppendBits<16>(out, &world);
    if (gl.modelview.Update(modelview)) {
        SetMatrixMode(gl, GL_MODELVIEW);
        glLoadMatrixf(&view.m[0][0]);
        glMultMatrixf(&world.m[0][0]);
    }
}

// Binds `buffer` to `target` unless the shadow of that binding says it is bound.
void BindBuffer(Shadowed<GLuint>& binding, GLenum target, GLuint buffer)
{
    if (binding.Update(buffer)) glBindBuffer(target, buffer);
}

void BindArrayBuffer(GlShadow& gl, GLuint buffer) { BindBuffer(gl.arrayBuffer, GL_ARRAY_BUFFER, buffer); }

void EnableClientTracked(Shadowed<bool>& shadow, GLenum array, bool on)
{
    if (!shadow.Update(on)) return;
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

// Where the draw's vertices are: `base` bytes into `buffer` (or an address
// when `buffer` is 0), drawn from vertex `first` on.
struct VertexSource {
    GLuint buffer = 0;
    uintptr_t base = 0;
    GLint first = 0;
};

ArrayPointer PointerOf(const VertexSource& source, GLint size, GLenum type, UINT stride, int offset)
{
    return {source.buffer, size, type, GLsizei(stride), source.base + uintptr_t(offset)};
}

const void* AsPointer(const ArrayPointer& pointer) { return reinterpret_cast<const void*>(pointer.pointer); }

void SetVertexArrays(GlShadow& gl, const FvfLayout& layout, const VertexSource& source, UINT stride)
{
    BindArrayBuffer(gl, source.buffer);
    EnableClientTracked(gl.vertexArray, GL_VERTEX_ARRAY, true);
    // Screen vertices keep w = 1: their rhw is not used (the game gives every one rhw 1).
    const ArrayPointer position = PointerOf(source, 3, GL_FLOAT, stride, 0);
    if (gl.vertices.Update(position)) glVertexPointer(3, GL_FLOAT, GLsizei(stride), AsPointer(position));
    if (layout.normal >= 0) {
        EnableClientTracked(gl.normalArray, GL_NORMAL_ARRAY, true);
        gl.constantNormal.known = false;  // drawing from the array leaves the current normal undefined
        const ArrayPointer normal = PointerOf(source, 3, GL_FLOAT, stride, layout.normal);
        if (gl.normals.Update(normal)) glNormalPointer(GL_FLOAT, GLsizei(stride), AsPointer(normal));
    } else {
        // Lit vertices without a normal get only the ambient and emissive light.
        EnableClientTracked(gl.normalArray, GL_NORMAL_ARRAY, false);
        if (gl.constantNormal.Update(true)) glNormal3f(0.0f, 0.0f, 0.0f);
    }
    if (layout.diffuse >= 0) {
        // D3DCOLOR in memory is B, G, R, A.
        EnableClientTracked(gl.colorArray, GL_COLOR_ARRAY, true);
        gl.constantColor.known = false;
        const ArrayPointer color = PointerOf(source, GL_BGRA, GL_UNSIGNED_BYTE, stride, layout.diffuse);
        if (gl.colors.Update(color)) glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(stride), AsPointer(color));
    } else {
        EnableClientTracked(gl.colorArray, GL_COLOR_ARRAY, false);
        if (gl.constantColor.Update(true)) glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

GLenum CombineSource(DWORD argument)
{
    switch (argument & 0xF) {
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_DIFFUSE: return GL_PRIMARY_COLOR;
    default: return GL_PREVIOUS;  // D3DTA_CURRENT: the previous stage's result, the diffuse colour on stage 0
    }
}

// One half (colour or alpha) of a texture stage as a texture_env_combine
// function and its two sources.
std::array<GLint, 3> Combine(DWORD op, DWORD argument1, DWORD argument2)
{
    GLenum mode = GL_MODULATE;
    GLenum first = CombineSource(argument1);
    switch (op) {
    case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
    case D3DTOP_SELECTARG2: mode = GL_REPLACE; first = CombineSource(argument2); break;
    case D3DTOP_ADD: mode = GL_ADD; break;
    case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case D3DTOP_DISABLE: mode = GL_REPLACE; first = GL_PREVIOUS; break;
    default: break;
    }
    return {GLint(mode), GLint(first), GLint(CombineSource(argument2))};
}

GLint MinFilter(DWORD minFilter, DWORD mipFilter)
{
    const bool linear = minFilter >= D3DTEXF_LINEAR;
    switch (mipFilter) {
    case D3DTEXF_NONE: return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

void ApplySampler(const IDirect3DDevice9& device, GlShadow& gl, GLuint sampler, DWORD stage)
{
    const std::array<GLint, 2> filters = {
        SamplerState(device, stage, D3DSAMP_MAGFILTER) >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST,
        MinFilter(SamplerState(device, stage, D3DSAMP_MINFILTER), SamplerState(device, stage, D3DSAMP_MIPFILTER))};
    if (!gl.samplerFilters[stage].Update(filters)) return;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filters[0]);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filters[1]);
}

void SetActiveTexture(GlShadow& gl, GLenum unit)
{
    if (gl.activeTexture.Update(unit)) glActiveTexture(GL_TEXTURE0 + unit);
}

void SetClientActiveTexture(GlShadow& gl, GLenum unit)
{
    if (gl.clientActiveTexture.Update(unit)) glClientActiveTexture(GL_TEXTURE0 + unit);
}

void EnableUnit(GlShadow& gl, GLenum unit, bool on)
{
    if (gl.units[unit].enabled.known && gl.units[unit].enabled.value == on) return;
    SetActiveTexture(gl, unit);
    EnableTracked(gl.units[unit].enabled, GL_TEXTURE_2D, on);
}

void EnableCoordArray(GlShadow& gl, GLenum unit, bool on)
{
    if (gl.units[unit].coordArray.known && gl.units[unit].coordArray.value == on) return;
    SetClientActiveTexture(gl, unit);
    EnableClientTracked(gl.units[unit].coordArray, GL_TEXTURE_COORD_ARRAY, on);
}

// Stage i is texture unit i. The stages run up to the first disabled one; a
// stage with no texture passes the colour on unchanged. Each stage reads the
// texture-coordinate set its TEXCOORDINDEX names.
void ApplyTextureStages(const IDirect3DDevice9& device, GlContext& context, const GLuint (&textures)[kStages],
                        const FvfLayout& layout, const VertexSource& source, UINT stride)
{
    GlShadow& gl = context.shadow;
    bool running = true;
    for (DWORD stage = 0; stage < kStages; ++stage) {
        const GLenum unit = GLenum(stage);
        TextureUnitShadow& shadow = gl.units[unit];
        const DWORD colorOp = StageState(device, stage, D3DTSS_COLOROP);
        running = running && colorOp != D3DTOP_DISABLE;
        if (!running || textures[stage] == 0) {
            EnableUnit(gl, unit, false);
            EnableCoordArray(gl, unit, false);
            continue;
        }
        EnableUnit(gl, unit, true);
        if (shadow.texture.Update(textures[stage])) {
            SetActiveTexture(gl, unit);
            glBindTexture(GL_TEXTURE_2D, textures[stage]);
        }
        ApplySampler(device, gl, context.samplers[stage], stage);
        if (shadow.sampler.Update(context.samplers[stage])) glBindSampler(unit, context.samplers[stage]);
        const std::array<GLint, 3> color = Combine(colorOp, StageState(device, stage, D3DTSS_COLORARG1),
                                                   StageState(device, stage, D3DTSS_COLORARG2));
        const std::array<GLint, 3> alpha =
            Combine(StageState(device, stage, D3DTSS_ALPHAOP), StageState(device, stage, D3DTSS_ALPHAARG1),
                    StageState(device, stage, D3DTSS_ALPHAARG2));
        if (shadow.combine.Update({GL_COMBINE, color[0], color[1], color[2], alpha[0], alpha[1], alpha[2]})) {
            SetActiveTexture(gl, unit);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, color[0]);
            glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, color[1]);
            glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, color[2]);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, alpha[0]);
            glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, alpha[1]);
            glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, alpha[2]);
        }

        const int set = int(StageState(device, stage, D3DTSS_TEXCOORDINDEX) & 0xFFFF);
        if (set < layout.texCoordCount) {
            EnableCoordArray(gl, unit, true);
            shadow.constantCoords.known = false;
            const ArrayPointer coords = PointerOf(source, 2, GL_FLOAT, stride, layout.texCoords[set]);
            if (shadow.coords.Update(coords)) {
                BindArrayBuffer(gl, source.buffer);
                SetClientActiveTexture(gl, unit);
                glTexCoordPointer(2, GL_FLOAT, GLsizei(stride), AsPointer(coords));
            }
        } else {
            EnableCoordArray(gl, unit, false);
            if (shadow.constantCoords.Update(true)) glMultiTexCoord4f(GL_TEXTURE0 + unit, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
}

// Direct3D puts pixel centres on integer coordinates and GL on half-integers,
// so the picture moves right and down by half a pixel. A hair less than half
// (63/128): an edge that falls exactly on pixel centres then keeps Direct3D's
// top-left rule, the top row and left column in, the bottom and right out.
constexpr float kPixelCentreShift = 63.0f / 128.0f;

// Without clip control, clip depth z (0..w, Direct3D's) becomes 2z - w
// (-w..w, GL's): GL's window depth (z'/w + 1) / 2 is then Direct3D's z / w,
// and GL's near and far clip planes are Direct3D's.
void MapDepthRange(Matrix4& m, bool clipControl)
{
    if (clipControl) return;
    for (int row = 0; row < 4; ++row) m.m[row][2] = 2.0f * m.m[row][2] - m.m[row][3];
}

Matrix4 PixelCentreShift(int width, int height, bool clipControl)
{
    Matrix4 m = IdentityMatrix();
    m.m[3][0] = 2.0f * kPixelCentreShift / float(width);  // times w: a shift in clip space
    m.m[3][1] = -2.0f * kPixelCentreShift / float(height);
    MapDepthRange(m, clipControl);
    return m;
}

// Back-buffer pixels (y down) to clip space, with the pixel-centre shift.
Matrix4 ScreenProjection(int width, int height, bool clipControl)
{
    Matrix4 m;
    m.m[0][0] = 2.0f / float(width);
    m.m[1][1] = -2.0f / float(height);
    m.m[2][2] = 1.0f;
    m.m[3][0] = 2.0f * kPixelCentreShift / float(width) - 1.0f;
    m.m[3][1] = 1.0f - 2.0f * kPixelCentreShift / float(height);
    m.m[3][3] = 1.0f;
    MapDepthRange(m, clipControl);
    return m;
}

// The context's version from its version string ("2.1 Mesa ...", "4.5 (Compatibility Profile) ..."):
// GL_MAJOR_VERSION is unknown below 3.0.
std::pair<int, int> ContextVersion()
{
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (text) std::sscanf(text, "%d.%d", &major, &minor);
    return {major, minor};
}

bool AtLeast(std::pair<int, int> version, int major, int minor)
{
    return version.first > major || (version.first == major && version.second >= minor);
}

// What the backend calls beyond GL 2.1: framebuffer objects (the back
// buffer, Present's blit) and sampler objects (the stages' filters). Both
// are core in 3.3; a 2.1 context needs their extensions. A missing
// provoking-vertex choice only changes which colour a flat face takes.
bool HasRequiredFeatures(std::pair<int, int> version)
{
    if (AtLeast(version, 3, 3)) return true;
    return AtLeast(version, 2, 1) && SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object") &&
           SDL_GL_ExtensionSupported("GL_ARB_sampler_objects");
}

bool HasClipControl(std::pair<int, int> version)
{
    return AtLeast(version, 4, 5) || SDL_GL_ExtensionSupported("GL_ARB_clip_control");
}

bool HasMapBufferRange(std::pair<int, int> version)
{
    return AtLeast(version, 3, 0) || SDL_GL_ExtensionSupported("GL_ARB_map_buffer_range");
}

bool HasProvokingVertex(std::pair<int, int> version)
{
    return AtLeast(version, 3, 2) || SDL_GL_ExtensionSupported("GL_ARB_provoking_vertex");
}

bool CreateBackBuffer(GlContext& context)
{
    glGenFramebuffers(1, &context.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, context.framebuffer);
    glGenRenderbuffers(1, &context.colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, context.colorBuffer);
    // No alpha channel, like the 16-bit back buffer asked for: destination alpha reads as 1.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, context.width, context.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, context.colorBuffer);
    glGenRenderbuffers(1, &context.depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, context.depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, context.width, context.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, context.depthBuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The two back buffers frames for the presenter are drawn into, sharing the
// offscreen one's depth buffer. Their colour has an alpha channel, so that
// the renderer reads them out in the window's own pixel layout with a plain
// copy (from a buffer without one it would convert through a draw of its
// own, which waits for the frame and costs a millisecond). The alpha stays
// 1, as in a buffer without it: it is cleared so here, and frames drawn
// into these buffers write no alpha (see ChooseFrameTarget).
bool CreatePresenterBackBuffers(GlContext& context)
{
    glGenFramebuffers(2, context.framebuffers);
    glGenRenderbuffers(2, context.colorBuffers);
    bool complete = true;
    for (int i = 0; i < 2; ++i) {
        glBindRenderbuffer(GL_RENDERBUFFER, context.colorBuffers[i]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, context.width, context.height);
        glBindFramebuffer(GL_FRAMEBUFFER, context.framebuffers[i]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, context.colorBuffers[i]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, context.depthBuffer);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!complete) break;
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, context.frameInWindow ? 0 : context.framebuffer);
    return complete;
}

// Frames go to a presenter when the renderer is a software one (whose swap
// waits for the whole frame's rasterizing) that can draw top row first,
// unless FUSEWICK_INLINE_PRESENT=1 asks for every swap on the spot. With
// vertical sync the swaps pace the frames, and they stay on the spot.
bool PresentsOnThread(std::pair<int, int> version)
{
    const char* inlinePresent = std::getenv("FUSEWICK_INLINE_PRESENT");
    if (inlinePresent && std::string_view(inlinePresent) == "1") return false;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string_view name = renderer ? renderer : "";
    const bool software = name.find("llvmpipe") != name.npos || name.find("softpipe") != name.npos;
    return software && HasClipControl(version) && !g_presentWaitsForVerticalSync;
}

// Started at the second Present, so the first frame is shown by the swap
// itself (and the start-up trace's "first frame presented" stays where it was).
void StartPresenter(GlContext& context)
{
    context.presentsOnThread = false;  // tried once
    context.offscreenFramebuffer = context.framebuffer;
    if (!CreatePresenterBackBuffers(context)) return;
    context.presenter = platform::XPresenter::Open(context.window, context.width, context.height);
}

// The states that never change: Direct3D's conventions for what GL leaves open.
void SetFixedStates(GlContext& context, bool provokingVertex)
{
    if (context.clipControl) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glViewport(0, 0, context.width, context.height);
    glDepthRange(0.0, 1.0);
    if (provokingVertex) glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex's colour
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGenSamplers(kStages, context.samplers);
}

bool WindowCanHoldFrame()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depthBits = 0, alphaBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    return depthBits >= 24 && alphaBits == 0;
}
void DisableUnit(GLenum unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glDisable(GL_TEXTURE_2D);
    glClientActiveTexture(GL_TEXTURE0 + unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// What the text writer draws with: the picture tinted and blended over the
// back buffer, on top of everything (the next draw sets the device's own states again).
void SetTextStates(const GlContext& context, GLuint image)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&context.screenProjection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DisableUnit(1);
    glClientActiveTexture(GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, image);
    glBindSampler(0, 0);  // the picture's own nearest filter
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}
}  // namespace

namespace {
// A vertex or index buffer's GL copy (`name`, 0 before there is one) of
// `bytes`, bound to `target` through the shadow `binding`, brought up to
// date through byte `end`: what the game wrote since the last upload is sent
// once, at the first draw that needs it. A store that draws
// have already read from is never written again but replaced by a fresh
// one: a software renderer would first finish every draw queued so far
// (writing to a store that queued draws read makes it wait for them), and
// the frame would be rasterized in as many small pieces as there are rewrites.
GLuint UpToDate(Shadowed<GLuint>& binding, GLenum target, unsigned& name, UINT& currentBytes, bool& drawnFrom,
                std::span<const uint8_t> bytes, size_t end)
{
    if (name == 0) {
        glGenBuffers(1, &name);
        BindBuffer(binding, target, name);
        glBufferData(target, GLsizeiptr(bytes.size()), nullptr, GL_DYNAMIC_DRAW);
        currentBytes = 0;
        drawnFrom = false;
    }
    if (currentBytes < end) {
        BindBuffer(binding, target, name);
        if (drawnFrom) {
            glBufferData(target, GLsizeiptr(bytes.size()), nullptr, GL_DYNAMIC_DRAW);
            currentBytes = 0;
        }
        glBufferSubData(target, GLintptr(currentBytes), GLsizeiptr(end - currentBytes), bytes.data() + currentBytes);
        currentBytes = UINT(end);
    }
    drawnFrom = true;
    return name;
}

constexpr size_t kMinimumStreamBytes = 64 * 1024;

// Copies vertices drawn from memory into the stream buffer, at a whole
// number of vertices from its start, so that draws of one format share
// their array pointers.
VertexSource Streamed(GlContext& context, const uint8_t* vertices, size_t bytes, UINT stride)
{
    if (context.streamBuffer == 0) glGenBuffers(1, &context.streamBuffer);
    BindArrayBuffer(context.shadow, context.streamBuffer);
    size_t offset = (context.streamUsed + stride - 1) / stride * stride;
    // Each draw's vertices go where no draw has read yet. Written through an
    // unsynchronized map, the store is never waited for; without maps
    // (GL 2.1 and no extension) every draw gets a fresh store instead, as a
    // write into a store queued draws read waits for them (see UpToDate).
    if (offset + bytes > context.streamCapacity || !context.mapBufferRange) {
        // A fresh store: draws already made keep reading the old one.
        context.streamCapacity = std::max({context.streamCapacity, std::bit_ceil(bytes), kMinimumStreamBytes});
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(context.streamCapacity), nullptr, GL_STREAM_DRAW);
        offset = 0;
    }
    void* mapped = context.mapBufferRange
                       ? glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes),
                                          GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT)
                       : nullptr;
    if (mapped) {
        std::memcpy(mapped, vertices, bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), vertices);
    }
    context.streamUsed = offset + bytes;
    return {context.streamBuffer, 0, GLint(offset / stride)};
}

// Every state a draw of `source` needs. `textures`: the GL textures bound to the stages, 0 for none.
void ApplyDrawStates(const IDirect3DDevice9& device, GlContext& context, const VertexSource& source, UINT stride,
                     const FvfLayout& layout, const GLuint (&textures)[kStages])
{
    ApplyRasterStates(device, context.shadow);
    ApplyTransformsAndLighting(device, context, layout);
    ApplyTextureStages(device, context, textures, layout, source, stride);
    SetVertexArrays(context.shadow, layout, source, stride);
}

void DrawWithStates(const IDirect3DDevice9& device, GlContext& context, D3DPRIMITIVETYPE type,
                    const VertexSource& source, UINT vertexCount, UINT stride, const FvfLayout& layout,
                    const GLuint (&textures)[kStages])
{
    ApplyDrawStates(device, context, source, stride, layout, textures);
    glDrawArrays(PrimitiveMode(type), source.first, GLsizei(vertexCount));
}
}  // namespace

namespace {
// The OpenGL side of one device. Every state lives in the device's front;
// at each draw the backend hands GL the states that differ from what it last
// set there. The GL names of the device's textures and vertex buffers are
// kept here, by resource.
class OpenGlBackend final : public platform::DeviceBackend {
public:
    OpenGlBackend(const IDirect3DDevice9& device, std::unique_ptr<GlContext> context)
        : m_device(device), m_gl(std::move(context))
    {
    }

    bool Draws() const override { return true; }
    void Clear(DWORD flags, D3DCOLOR color, float z) override;
    // Shows the back buffer: the window's own, swapped, or the offscreen one
    // scaled and letter-boxed to the window.
    void Present() override;
    // Mesa's software renderer then rasterizes the scene on its threads
    // while the game goes on binning the next one.
    void EndScene() override { glFlush(); }
    void DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount, UINT vertexCount) override;
    void DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT vertexCount,
                         UINT stride) override;
    void DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                              UINT startIndex, UINT primitiveCount, UINT indexCount) override;
    // Hands the texels to GL with the texture's chain of smaller levels; the texture keeps none.
    void TextureCreated(IDirect3DTexture9& texture) override;
    void TextureReleased(const IDirect3DTexture9& texture) override;
    void BufferWritten(const IDirect3DVertexBuffer9& buffer, UINT offset) override;
    void BufferReleased(const IDirect3DVertexBuffer9& buffer) override;
    void IndexBufferWritten(const IDirect3DIndexBuffer9& buffer, UINT offset) override;
    void IndexBufferReleased(const IDirect3DIndexBuffer9& buffer) override;
    // The picture last drawn, before or after it was presented; rows from the top.
    std::vector<uint32_t> ReadBackBuffer() override;
    unsigned CreateTextImage(const uint32_t* argb, int width, int height, int pitch) override;
    void FreeTextImage(unsigned image) override;
    void DrawTextImage(unsigned image, int width, int height, int x, int y, const RECT& clip,
                       D3DCOLOR color) override;
    // Deletes the context, and with it every GL object the device made.
    void Shutdown() override { m_gl.reset(); }

private:
    // A vertex or index buffer's GL copy, brought up to date through `currentBytes`.
    struct BufferCopy {
        GLuint name = 0;
        UINT currentBytes = 0;
        bool drawnFrom = false;  // a draw has read the store
    };
    // Forgets what the backend has set in GL, so that the next draw sets
    // every state again: for any GL call made outside the backend's draws.
    void ForgetState()
    {
        if (m_gl) m_gl->shadow = {};
    }
    // A write from byte `offset` on: the copy is up to date only before it.
    template <typename Buffer>
    void CopyWritten(std::unordered_map<const Buffer*, BufferCopy>& copies, const Buffer& buffer, UINT offset);
    // The buffer is released: its GL copy goes too.
    template <typename Buffer>
    void DeleteCopy(std::unordered_map<const Buffer*, BufferCopy>& copies, const Buffer& buffer);
    // GL texture names of stages 0 and 1, 0 for none.
    void BoundTextures(GLuint (&names)[kStages]) const;
    // Draws `vertexCount` vertices from `source` with the device's current states.
    void DrawFrom(GlContext& context, D3DPRIMITIVETYPE type, const VertexSource& source, UINT vertexCount,
                  UINT stride, const FvfLayout& layout);

    const IDirect3DDevice9& m_device;
    std::unique_ptr<GlContext> m_gl;  // from creation to Shutdown
    std::unordered_map<const IDirect3DTexture9*, GLuint> m_textures;
    std::unordered_map<const IDirect3DVertexBuffer9*, BufferCopy> m_buffers;
    std::unordered_map<const IDirect3DIndexBuffer9*, BufferCopy> m_indexBuffers;
};
}  // namespace

std::unique_ptr<platform::DeviceBackend> platform::CreateOpenGlBackend(const IDirect3DDevice9& device, HWND deviceWindow,
                                                   const D3DPRESENT_PARAMETERS& params)
{
    SDL_Window* window = platform::SdlWindowOf(deviceWindow);
    if (!window) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "OpenGL device: no window to draw into");
        return nullptr;
    }
    auto context = std::make_unique<GlContext>();
    context->holdsVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    context->window = window;
    context->windowId = SDL_GetWindowID(window);
    context->context = context->holdsVideo ? SDL_GL_CreateContext(window) : nullptr;
    if (!context->context) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "OpenGL device: no context: %s", SDL_GetError());
        return nullptr;
    }
    const std::pair<int, int> version = ContextVersion();
    if (!HasRequiredFeatures(version)) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER,
                     "OpenGL device: %s (OpenGL %d.%d) lacks OpenGL 3.3, or 2.1 with framebuffer and sampler objects",
                     reinterpret_cast<const char*>(glGetString(GL_RENDERER)), version.first, version.second);
        return nullptr;
    }
    context->clipControl = HasClipControl(version);
    context->mapBufferRange = HasMapBufferRange(version);
    // Vsync, as Direct3D's default presentation interval; X servers without it just refuse.
    const bool vsyncAsked = params.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    const bool vsyncGranted = SDL_GL_SetSwapInterval(vsyncAsked ? 1 : 0) == 0 && SDL_GL_GetSwapInterval() != 0;
    g_presentWaitsForVerticalSync = vsyncAsked && vsyncGranted;
    context->width = params.BackBufferWidth ? int(params.BackBufferWidth) : 800;
    context->height = params.BackBufferHeight ? int(params.BackBufferHeight) : 600;
    context->screenProjection = ScreenProjection(context->width, context->height, context->clipControl);
    context->pixelCentreShift = PixelCentreShift(context->width, context->height, context->clipControl);
    context->windowCanHoldFrame = WindowCanHoldFrame();
    if (!CreateBackBuffer(*context)) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "OpenGL device: the back buffer can't be made");
        return nullptr;
    }
    SetFixedStates(*context, HasProvokingVertex(version));
    context->presentsOnThread = PresentsOnThread(version);
    g_drawing = context.get();
    return std::make_unique<OpenGlBackend>(device, std::move(context));
}

void OpenGlBackend::Clear(DWORD flags, D3DCOLOR color, float z)
{
    GlContext* context = Drawable(m_gl.get());
    if (!context) return;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        const Color clear = ColorFromArgb(color);
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        // Direct3D clears depth whatever ZWRITEENABLE says.
        if (context->shadow.depthMask.Update(true)) glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(mask);
}

namespace {
// A frame goes to the presenter when the frame thread has enough of its own
// to do that handing it over pays: each hand-over costs the frame thread a
// read-out of the frame, and a frame that draws in a fraction of a
// millisecond (a menu) is shown sooner swapped on the spot. Judged by the
// time from a frame's first drawing call to Present, smoothed, with a margin
// between the two ways so that frames near the line do not switch back and
// forth.
void HandsFramesOver(GlContext& context)
{
    constexpr float kHandOverAboveMs = 1.2f;
    constexpr float kSwapAgainBelowMs = 0.8f;
    constexpr float kSmoothing = 0.1f;  // the share of the newest frame
    const float frameMs =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - context.frameDrawingSince).count();
    context.drawingMs += kSmoothing * (frameMs - context.drawingMs);
    if (context.drawingMs > kHandOverAboveMs) context.framesToPresenter = true;
    if (context.drawingMs < kSwapAgainBelowMs) context.framesToPresenter = false;
}

// The frame handed over last, read out into the presenter's next buffer and
// put into the window (at its top left: frames are handed over only when
// the window is their size). Reads go back to the framebuffer last bound,
// context.framebuffer: a handed-over frame is still pending only while no
// frame has bound the window since.
void ShowFrameHandedOver(GlContext& context)
{
    if (context.handedOver < 0) return;
    uint32_t* pixels = context.presenter->NextBuffer();
    if (pixels) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, context.framebuffers[context.handedOver]);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Drawn top row first, so the rows come out as the window takes them.
        glReadPixels(0, 0, context.width, context.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, context.framebuffer);
        context.presenter->Show();
    }
    context.handedOver = -1;
}

// The same, and waits until every frame handed over is in the window.
void ShowEveryFrameHandedOver(GlContext& context)
{
    ShowFrameHandedOver(context);
    context.presenter->WaitIdle();
}

// Hands the frame over and turns to the other back buffer. The renderer
// starts on the frame's last scene now, and the frame before it, whose
// rasterizing has had this frame's drawing time to finish, goes to the
// window. The frame's framebuffer stays bound (and read by ReadBackBuffer)
// until the next frame's first draw binds its own.
void PresentOnThread(GlContext& context)
{
    glFlush();
    ShowFrameHandedOver(context);
    context.handedOver = context.drawingInto;
    context.drawingInto ^= 1;
}
}  // namespace

void platform::ShowFramesHandedOver()
{
    if (g_drawing && g_drawing->presenter && Usable(g_drawing)) ShowFrameHandedOver(*g_drawing);
}

std::vector<uint32_t> platform::ShownPixels()
{
    if (!g_drawing || !Usable(g_drawing)) return {};
    if (g_drawing->presenter) ShowEveryFrameHandedOver(*g_drawing);
    return ReadXWindow(g_drawing->window, g_drawing->width, g_drawing->height);
}

void OpenGlBackend::Present()
{
    GlContext* context = Drawable(m_gl.get());
    if (!context) return;
    if (context->frameTargetChosen) HandsFramesOver(*context);
    context->frameTargetChosen = false;
    if (context->frameToPresenter) {
        PresentOnThread(*context);
        return;
    }
    if (context->presentsOnThread && context->presentedAny) StartPresenter(*context);
    if (context->frameInWindow) {
        if (context->keepsPresentedFrame) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context->framebuffer);
            glBlitFramebuffer(0, 0, context->width, context->height, 0, 0, context->width, context->height,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        }
        context->presentedFrameKept = context->keepsPresentedFrame;
        SwapWindow(*context);
        return;
    }
    int areaWidth = 0, areaHeight = 0;
    SDL_GL_GetDrawableSize(context->window, &areaWidth, &areaHeight);
    const platform::PictureRect picture = platform::FitPicture(areaWidth, areaHeight, context->width, context->height);
    const bool unscaled = picture.width == context->width && picture.height == context->height;
    const int bottom = areaHeight - picture.y - picture.height;  // GL counts rows from the bottom

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, context->framebuffer);
    glBlitFramebuffer(0, 0, context->width, context->height, picture.x, bottom, picture.x + picture.width,
                      bottom + picture.height, GL_COLOR_BUFFER_BIT, unscaled ? GL_NEAREST : GL_LINEAR);
    SwapWindow(*context);
}

void OpenGlBackend::TextureCreated(IDirect3DTexture9& texture)
{
    if (!Usable(m_gl.get())) return;
    glActiveTexture(GL_TEXTURE0);
    GLuint& name = m_textures[&texture];
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row 0 is the top row, which Direct3D addresses with v = 0, as GL does with t = 0.
    // The levels are made here rather than by glGenerateMipmap, which a
    // software renderer runs as one draw per level, with shaders of its own
    // to build first: a start-up cost many times that of the arithmetic.
    MipLevel level{texture.Width(), texture.Height(), texture.TakeTexels()};  // GL holds them now
    const GLint levelsAsked = GLint(std::max<UINT>(texture.LevelCount(), 1));
    GLint lastLevel = 0;
    for (;; ++lastLevel) {
        glTexImage2D(GL_TEXTURE_2D, lastLevel, GL_RGBA8, GLsizei(level.width), GLsizei(level.height), 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, level.texels.data());
        if (lastLevel + 1 == levelsAsked || (level.width == 1 && level.height == 1)) break;
        level = HalveLevel(level);
    }
    // Exactly the levels there are: a mip-mapped filter never meets a missing level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lastLevel);
    ForgetState();  // the upload binds its texture
}

void OpenGlBackend::TextureReleased(const IDirect3DTexture9& texture)
{
    const auto found = m_textures.find(&texture);
    if (found == m_textures.end()) return;
    // GL unbinds a deleted texture, and may hand its name out again.
    if (found->second != 0 && Usable(m_gl.get())) {
        glDeleteTextures(1, &found->second);
        ForgetState();
    }
    m_textures.erase(found);
}


void OpenGlBackend::BoundTextures(GLuint (&names)[kStages]) const
{
    for (DWORD stage = 0; stage < kStages; ++stage) {
        names[stage] = 0;
        if (const IDirect3DTexture9* texture = m_device.GetTexture(stage)) {
            const auto found = m_textures.find(texture);
            if (found != m_textures.end()) names[stage] = found->second;
        }
    }
}

void OpenGlBackend::DrawFrom(GlContext& context, D3DPRIMITIVETYPE type, const VertexSource& source, UINT vertexCount,
                             UINT stride, const FvfLayout& layout)
{
    GLuint textures[kStages];
    BoundTextures(textures);
    DrawWithStates(m_device, context, type, source, vertexCount, stride, layout, textures);
}

void OpenGlBackend::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT, const uint8_t* vertices, UINT vertexCount,
                                    UINT stride)
{
    if (vertexCount == 0) return;
    GlContext* context = Drawable(m_gl.get());
    DWORD fvf = 0;
    m_device.GetFVF(&fvf);
    const FvfLayout layout = LayoutOfFvf(fvf);
    if (!context || !layout.valid || stride < layout.size) return;
    const VertexSource source = Streamed(*context, vertices, size_t(vertexCount) * stride, stride);
    DrawFrom(*context, type, source, vertexCount, stride, layout);
}

void OpenGlBackend::DrawPrimitive(D3DPRIMITIVETYPE type, UINT first, UINT, UINT vertexCount)
{
    if (vertexCount == 0) return;
    GlContext* context = Drawable(m_gl.get());
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0, stride = 0;
    m_device.GetStreamSource(0, &buffer, &offset, &stride);
    DWORD fvf = 0;
    m_device.GetFVF(&fvf);
    const FvfLayout layout = LayoutOfFvf(fvf);
    if (!context || !buffer || !layout.valid || stride < layout.size) return;
    const size_t end = size_t(offset) + (size_t(first) + vertexCount) * stride;
    BufferCopy& copy = m_buffers[buffer];
    const GLuint name = UpToDate(context->shadow.arrayBuffer, GL_ARRAY_BUFFER, copy.name, copy.currentBytes,
                                 copy.drawnFrom, buffer->Bytes(), end);
    const VertexSource source{name, offset, GLint(first)};
    DrawFrom(*context, type, source, vertexCount, stride, layout);
}

// The indices are drawn from the GL copy of the index buffer, the vertices
// from that of the vertex buffer. The base vertex goes into the array
// pointers (GL 2.1 has no base vertex of its own). A base that points before
// the stream's start can't: the pointers then start at the first vertex
// named, and the indices, moved down to match, are drawn from memory.
void OpenGlBackend::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT, UINT indexCount)
{
    GlContext* context = Drawable(m_gl.get());
    IDirect3DVertexBuffer9* buffer = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    UINT offset = 0, stride = 0;
    m_device.GetStreamSource(0, &buffer, &offset, &stride);
    m_device.GetIndices(&indices);
    DWORD fvf = 0;
    m_device.GetFVF(&fvf);
    const FvfLayout layout = LayoutOfFvf(fvf);
    if (!context || !buffer || !indices || !layout.valid || stride < layout.size) return;
    const int64_t firstNamed = int64_t(baseVertexIndex) + minVertexIndex;  // never negative: the front checked
    const int64_t baseByte = int64_t(offset) + int64_t(baseVertexIndex) * stride;
    BufferCopy& vertexCopy = m_buffers[buffer];
    const size_t vertexEnd = size_t(offset) + size_t(firstNamed + numVertices) * stride;
    const GLuint vertexName = UpToDate(context->shadow.arrayBuffer, GL_ARRAY_BUFFER, vertexCopy.name,
                                       vertexCopy.currentBytes, vertexCopy.drawnFrom, buffer->Bytes(), vertexEnd);
    GLuint textures[kStages];
    BoundTextures(textures);
    const GLenum mode = PrimitiveMode(type);
    if (baseByte >= 0) {
        BufferCopy& indexCopy = m_indexBuffers[indices];
        const size_t indexSize = indices->IndexSize();
        const GLuint indexName =
            UpToDate(context->shadow.elementBuffer, GL_ELEMENT_ARRAY_BUFFER, indexCopy.name, indexCopy.currentBytes,
                     indexCopy.drawnFrom, indices->Bytes(), (size_t(startIndex) + indexCount) * indexSize);
        BindBuffer(context->shadow.elementBuffer, GL_ELEMENT_ARRAY_BUFFER, indexName);
        const VertexSource source{vertexName, uintptr_t(baseByte), 0};
        ApplyDrawStates(m_device, *context, source, stride, layout, textures);
        glDrawRangeElements(mode, minVertexIndex, minVertexIndex + numVertices - 1, GLsizei(indexCount),
                            indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                            reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize));
        return;
    }
    std::vector<GLuint> moved(indexCount);
    for (UINT k = 0; k < indexCount; ++k) moved[k] = indices->Index(startIndex + k) - minVertexIndex;
    BindBuffer(context->shadow.elementBuffer, GL_ELEMENT_ARRAY_BUFFER, 0);
    const VertexSource source{vertexName, uintptr_t(int64_t(offset) + firstNamed * stride), 0};
    ApplyDrawStates(m_device, *context, source, stride, layout, textures);
    glDrawRangeElements(mode, 0, numVertices - 1, GLsizei(indexCount), GL_UNSIGNED_INT, moved.data());
}

template <typename Buffer>
void OpenGlBackend::CopyWritten(std::unordered_map<const Buffer*, BufferCopy>& copies, const Buffer& buffer, UINT offset)
{
    const auto found = copies.find(&buffer);
    if (found != copies.end()) found->second.currentBytes = std::min(found->second.currentBytes, offset);
}

template <typename Buffer>
void OpenGlBackend::DeleteCopy(std::unordered_map<const Buffer*, BufferCopy>& copies, const Buffer& buffer)
{
    const auto found = copies.find(&buffer);
    if (found == copies.end()) return;
    // GL unbinds a deleted buffer, array pointers included, and may hand its name out again.
    if (found->second.name != 0 && Usable(m_gl.get())) {
        glDeleteBuffers(1, &found->second.name);
        ForgetState();
    }
    copies.erase(found);
}

void OpenGlBackend::BufferWritten(const IDirect3DVertexBuffer9& buffer, UINT offset)
{
    CopyWritten(m_buffers, buffer, offset);
}

void OpenGlBackend::BufferReleased(const IDirect3DVertexBuffer9& buffer) { DeleteCopy(m_buffers, buffer); }

void OpenGlBackend::IndexBufferWritten(const IDirect3DIndexBuffer9& buffer, UINT offset)
{
    CopyWritten(m_indexBuffers, buffer, offset);
}

void OpenGlBackend::IndexBufferReleased(const IDirect3DIndexBuffer9& buffer) { DeleteCopy(m_indexBuffers, buffer); }

std::vector<uint32_t> OpenGlBackend::ReadBackBuffer()
{
    GlContext* context = Usable(m_gl.get());
    if (!context) return {};
    const auto width = size_t(context->width);
    std::vector<uint32_t> pixels(width * size_t(context->height));
    // The picture last drawn. A frame drawn in the window and presented is in
    // the offscreen copy when Present kept one; before the first read there
    // is none, and the window's back buffer is read: after the swap the
    // software renderer still holds the frame there.
    const bool inWindow = context->frameInWindow && (context->frameTargetChosen || !context->presentedFrameKept);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, inWindow ? 0 : context->framebuffer);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, context->width, context->height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    const bool topRowFirst = !inWindow && context->frameTopRowFirst;
    context->keepsPresentedFrame = true;
    // Reads go back to where the frame draws (the next frame binds its own target anyway).
    const bool drawingOffscreen = context->frameTargetChosen && !context->frameInWindow;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawingOffscreen ? context->framebuffer : 0);
    // GL's first row is the bottom one, unless the frame was drawn top row first.
    if (topRowFirst) return pixels;
    for (size_t top = 0, bottom = size_t(context->height) - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + top * width, pixels.begin() + (top + 1) * width,
                         pixels.begin() + bottom * width);
    return pixels;
}

unsigned OpenGlBackend::CreateTextImage(const uint32_t* argb, int width, int height, int pitch)
{
    if (!Usable(m_gl.get())) return 0;
    GLuint image = 0;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &image);
    glBindTexture(GL_TEXTURE_2D, image);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);  // text surfaces pad their rows
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    ForgetState();
    return image;
}

void OpenGlBackend::FreeTextImage(unsigned image)
{
    if (image == 0 || !Usable(m_gl.get())) return;
    glDeleteTextures(1, &image);
    ForgetState();
}

void OpenGlBackend::DrawTextImage(unsigned image, int width, int height, int x, int y, const RECT& clip,
                                  D3DCOLOR color)
{
    GlContext* context = Drawable(m_gl.get());
    const int left = std::max<int>(x, clip.left), right = std::min<int>(x + width, clip.right);
    const int top = std::max<int>(y, clip.top), bottom = std::min<int>(y + height, clip.bottom);
    if (!context || image == 0 || left >= right || top >= bottom) return;
    SetTextStates(*context, image);
    context->shadow = {};  // drawn past the tracked states
    const float u0 = float(left - x) / float(width), u1 = float(right - x) / float(width);
    const float v0 = float(top - y) / float(height), v1 = float(bottom - y) / float(height);
    // Half a pixel up and left: each pixel centre then meets a texel centre.
    const float x0 = float(left) - 0.5f, x1 = float(right) - 0.5f;
    const float y0 = float(top) - 0.5f, y1 = float(bottom) - 0.5f;
    glBegin(GL_TRIANGLE_FAN);
    glColor4ub(GLubyte(color >> 16), GLubyte(color >> 8), GLubyte(color), GLubyte(color >> 24));
    glTexCoord2f(u0, v0);
    glVertex2f(x0, y0);
    glTexCoord2f(u1, v0);
    glVertex2f(x1, y0);
    glTexCoord2f(u1, v1);
    glVertex2f(x1, y1);
    glTexCoord2f(u0, v1);
    glVertex2f(x0, y1);
    glEnd();
}
