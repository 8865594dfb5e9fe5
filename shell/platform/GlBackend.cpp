// The device's OpenGL side: Direct3D 9's fixed-function model mapped onto an
// OpenGL compatibility context. The 800 x 600 back buffer is the window's
// own when the window is exactly that size (nothing to copy at Present), and
// otherwise a framebuffer object that Present scales into the window; each
// frame picks one at its first drawing call. Matrices are loaded exactly as
// Direct3D keeps them (row vectors in memory are GL's column-major layout),
// and glClipControl gives Direct3D's 0..1 depth range, so the projection is
// used unchanged.
#include "shell/platform/gl_backend.h"
#include "shell/platform/sdl_window.h"

#include "math/MathUtil.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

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
    // Clip space to clip space: the picture moved to Direct3D's pixel centres.
    Matrix4 pixelCentreShift;
    bool holdsVideo = false;

    GlContext() = default;
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    // Deleting the context frees every GL object in it: nothing is shared.
    ~GlContext()
    {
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

// The first drawing call of a frame binds where the frame goes: the window
// when it shows the back buffer unscaled, the offscreen buffer otherwise. The
// window's size can only change between frames (the pump runs between them).
void ChooseFrameTarget(GlContext& context)
{
    if (context.frameTargetChosen) return;
    int areaWidth = 0, areaHeight = 0;
    SDL_GL_GetDrawableSize(context.window, &areaWidth, &areaHeight);
    context.frameInWindow = context.windowCanHoldFrame && areaWidth == context.width && areaHeight == context.height;
    glBindFramebuffer(GL_FRAMEBUFFER, context.frameInWindow ? 0 : context.framebuffer);
    context.frameTargetChosen = true;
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

void ApplyRasterStates(const IDirect3DDevice9& device)
{
    Enable(GL_DEPTH_TEST, RenderState(device, D3DRS_ZENABLE) != FALSE);
    glDepthFunc(CompareFunction(RenderState(device, D3DRS_ZFUNC)));
    glDepthMask(RenderState(device, D3DRS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);

    Enable(GL_ALPHA_TEST, RenderState(device, D3DRS_ALPHATESTENABLE) != FALSE);
    glAlphaFunc(CompareFunction(RenderState(device, D3DRS_ALPHAFUNC)),
                float(RenderState(device, D3DRS_ALPHAREF) & 0xFF) / 255.0f);

    Enable(GL_BLEND, RenderState(device, D3DRS_ALPHABLENDENABLE) != FALSE);
    glBlendFunc(BlendFactor(RenderState(device, D3DRS_SRCBLEND), GL_ONE),
                BlendFactor(RenderState(device, D3DRS_DESTBLEND), GL_ZERO));

    // Direct3D's front faces are clockwise on the screen. The picture is not
    // flipped on its way to GL's window coordinates, so the winding seen is the same.
    switch (RenderState(device, D3DRS_CULLMODE)) {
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
    glCullFace(GL_BACK);

    switch (RenderState(device, D3DRS_FILLMODE)) {
    case D3DFILL_POINT: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case D3DFILL_WIREFRAME: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    glShadeModel(RenderState(device, D3DRS_SHADEMODE) == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
}

void SetColor(GLenum face, GLenum name, const Color& color)
{
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    glMaterialfv(face, name, rgba);
}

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

// Lights are given in world space: their GL positions are set while the
// modelview holds only the view.
void ApplyLights(const IDirect3DDevice9& device)
{
    for (int index = 0; index < kLights; ++index) {
        const GLenum name = GL_LIGHT0 + GLenum(index);
        BOOL enabled = FALSE;
        device.GetLightEnable(DWORD(index), &enabled);
        Enable(name, enabled != FALSE);
        if (!enabled) continue;
        const D3DLIGHT9 light = LightOrDefault(device, DWORD(index));
        SetLightColor(name, GL_DIFFUSE, light.Diffuse);
        SetLightColor(name, GL_SPECULAR, light.Specular);
        SetLightColor(name, GL_AMBIENT, light.Ambient);
        if (light.Type == D3DLIGHT_DIRECTIONAL) {
            // GL's directional position points toward the light.
            const float toLight[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
            glLightfv(name, GL_POSITION, toLight);
            glLightf(name, GL_SPOT_CUTOFF, 180.0f);
            continue;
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
}

// The material, with the vertex colour as the diffuse (and so the alpha)
// source when the vertex has one; ambient, specular and emissive always come
// from the material. Specular light is added only while it is enabled.
void ApplyMaterial(const IDirect3DDevice9& device, bool vertexColor)
{
    Material material;
    device.GetMaterial(&material);
    const bool specular = RenderState(device, D3DRS_SPECULARENABLE) != FALSE;
    glDisable(GL_COLOR_MATERIAL);
    SetColor(GL_FRONT_AND_BACK, GL_DIFFUSE, material.Diffuse);
    SetColor(GL_FRONT_AND_BACK, GL_AMBIENT, material.Ambient);
    SetColor(GL_FRONT_AND_BACK, GL_EMISSION, material.Emissive);
    SetColor(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? material.Specular : Color{});
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material.Power, 0.0f, 128.0f));
    // Specular added after texturing, and only while there is any: without
    // it every pixel is spared the second colour.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
    if (vertexColor) {
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
}

void ApplyTransformsAndLighting(const IDirect3DDevice9& device, const GlContext& context, const FvfLayout& layout)
{
    glMatrixMode(GL_PROJECTION);
    if (layout.pretransformed) {
        // Screen vertices are never lit and ignore the transforms.
        glLoadMatrixf(&context.screenProjection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        return;
    }
    // GL multiplies on the right what Direct3D multiplies on the left: this is projection x shift.
    glLoadMatrixf(&context.pixelCentreShift.m[0][0]);
    Matrix4 matrix;
    device.GetTransform(D3DTS_PROJECTION, &matrix);
    glMultMatrixf(&matrix.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    device.GetTransform(D3DTS_VIEW, &matrix);
    glLoadMatrixf(&matrix.m[0][0]);
    const bool lit = RenderState(device, D3DRS_LIGHTING) != FALSE;
    Enable(GL_LIGHTING, lit);
    if (lit) {
        const Color ambient = ColorFromArgb(RenderState(device, D3DRS_AMBIENT));
        const float globalAmbient[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
        Enable(GL_NORMALIZE, RenderState(device, D3DRS_NORMALIZENORMALS) != FALSE);
        ApplyLights(device);
        ApplyMaterial(device, layout.diffuse >= 0);
    }
    device.GetTransform(D3DTS_WORLD, &matrix);
    glMultMatrixf(&matrix.m[0][0]);
}

void SetVertexArrays(const FvfLayout& layout, const uint8_t* vertices, UINT stride)
{
    const auto gap = GLsizei(stride);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Screen vertices keep w = 1: their rhw is not used (the game gives every one rhw 1).
    glVertexPointer(3, GL_FLOAT, gap, vertices);
    if (layout.normal >= 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, gap, vertices + layout.normal);
    } else {
        // Lit vertices without a normal get only the ambient and emissive light.
        glDisableClientState(GL_NORMAL_ARRAY);
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    if (layout.diffuse >= 0) {
        // D3DCOLOR in memory is B, G, R, A.
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, gap, vertices + layout.diffuse);
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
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

// One half (colour or alpha) of a texture stage as a texture_env_combine function.
void SetCombine(GLenum function, GLenum source0, GLenum source1, DWORD op, DWORD argument1, DWORD argument2)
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
    glTexEnvi(GL_TEXTURE_ENV, function, GLint(mode));
    glTexEnvi(GL_TEXTURE_ENV, source0, GLint(first));
    glTexEnvi(GL_TEXTURE_ENV, source1, GLint(CombineSource(argument2)));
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

void ApplySampler(const IDirect3DDevice9& device, GLuint sampler, DWORD stage)
{
    const DWORD mag = SamplerState(device, stage, D3DSAMP_MAGFILTER);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        MinFilter(SamplerState(device, stage, D3DSAMP_MINFILTER),
                                  SamplerState(device, stage, D3DSAMP_MIPFILTER)));
}

void DisableUnit(GLenum unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glDisable(GL_TEXTURE_2D);
    glClientActiveTexture(GL_TEXTURE0 + unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Stage i is texture unit i. The stages run up to the first disabled one; a
// stage with no texture passes the colour on unchanged. Each stage reads the
// texture-coordinate set its TEXCOORDINDEX names.
void ApplyTextureStages(const IDirect3DDevice9& device, const GlContext& context, const GLuint (&textures)[kStages],
                        const FvfLayout& layout, const uint8_t* vertices, UINT stride)
{
    bool running = true;
    for (DWORD stage = 0; stage < kStages; ++stage) {
        const GLenum unit = GLenum(stage);
        const DWORD colorOp = StageState(device, stage, D3DTSS_COLOROP);
        running = running && colorOp != D3DTOP_DISABLE;
        if (!running || textures[stage] == 0) {
            DisableUnit(unit);
            continue;
        }
        glActiveTexture(GL_TEXTURE0 + unit);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, textures[stage]);
        ApplySampler(device, context.samplers[stage], stage);
        glBindSampler(unit, context.samplers[stage]);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        SetCombine(GL_COMBINE_RGB, GL_SRC0_RGB, GL_SRC1_RGB, colorOp, StageState(device, stage, D3DTSS_COLORARG1),
                   StageState(device, stage, D3DTSS_COLORARG2));
        SetCombine(GL_COMBINE_ALPHA, GL_SRC0_ALPHA, GL_SRC1_ALPHA, StageState(device, stage, D3DTSS_ALPHAOP),
                   StageState(device, stage, D3DTSS_ALPHAARG1), StageState(device, stage, D3DTSS_ALPHAARG2));

        glClientActiveTexture(GL_TEXTURE0 + unit);
        const int set = int(StageState(device, stage, D3DTSS_TEXCOORDINDEX) & 0xFFFF);
        if (set < layout.texCoordCount) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, GLsizei(stride), vertices + layout.texCoords[set]);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glMultiTexCoord4f(GL_TEXTURE0 + unit, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
}

// Direct3D puts pixel centres on integer coordinates and GL on half-integers,
// so the picture moves right and down by half a pixel. A hair less than half
// (63/128): an edge that falls exactly on pixel centres then keeps Direct3D's
// top-left rule, the top row and left column in, the bottom and right out.
constexpr float kPixelCentreShift = 63.0f / 128.0f;

Matrix4 PixelCentreShift(int width, int height)
{
    Matrix4 m = IdentityMatrix();
    m.m[3][0] = 2.0f * kPixelCentreShift / float(width);  // times w: a shift in clip space
    m.m[3][1] = -2.0f * kPixelCentreShift / float(height);
    return m;
}

// Back-buffer pixels (y down) to clip space, with the pixel-centre shift.
Matrix4 ScreenProjection(int width, int height)
{
    Matrix4 m;
    m.m[0][0] = 2.0f / float(width);
    m.m[1][1] = -2.0f / float(height);
    m.m[2][2] = 1.0f;
    m.m[3][0] = 2.0f * kPixelCentreShift / float(width) - 1.0f;
    m.m[3][1] = 1.0f - 2.0f * kPixelCentreShift / float(height);
    m.m[3][3] = 1.0f;
    return m;
}

bool HasRequiredFeatures()
{
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    const bool core33 = major > 3 || (major == 3 && minor >= 3);
    const bool clipControl = major > 4 || (major == 4 && minor >= 5) || SDL_GL_ExtensionSupported("GL_ARB_clip_control");
    return core33 && clipControl;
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

// The states that never change: Direct3D's conventions for what GL leaves open.
void SetFixedStates(GlContext& context)
{
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glViewport(0, 0, context.width, context.height);
    glDepthRange(0.0, 1.0);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex's colour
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

bool GlBackend::Create(IDirect3DDevice9& device)
{
    SDL_Window* window = SdlWindowOf(device.m_window);
    if (!window) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "OpenGL device: no window to draw into");
        return false;
    }
    auto context = std::make_unique<GlContext>();
    context->holdsVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    context->window = window;
    context->windowId = SDL_GetWindowID(window);
    context->context = context->holdsVideo ? SDL_GL_CreateContext(window) : nullptr;
    if (!context->context) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "OpenGL device: no context: %s", SDL_GetError());
        return false;
    }
    if (!HasRequiredFeatures()) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "OpenGL device: %s lacks OpenGL 3.3 with clip control",
                     reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        return false;
    }
    // Vsync, as Direct3D's default presentation interval; X servers without it just refuse.
    SDL_GL_SetSwapInterval(device.m_params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    context->width = device.m_params.BackBufferWidth ? int(device.m_params.BackBufferWidth) : 800;
    context->height = device.m_params.BackBufferHeight ? int(device.m_params.BackBufferHeight) : 600;
    context->screenProjection = ScreenProjection(context->width, context->height);
    context->pixelCentreShift = PixelCentreShift(context->width, context->height);
    context->windowCanHoldFrame = WindowCanHoldFrame();
    if (!CreateBackBuffer(*context)) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "OpenGL device: the back buffer can't be made");
        return false;
    }
    SetFixedStates(*context);
    device.m_gl = context.release();
    return true;
}

void GlBackend::Destroy(IDirect3DDevice9& device)
{
    delete device.m_gl;
    device.m_gl = nullptr;
}

void GlBackend::Clear(IDirect3DDevice9& device, DWORD flags, D3DCOLOR color, float z)
{
    if (!Drawable(device.m_gl)) return;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        const Color clear = ColorFromArgb(color);
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glDepthMask(GL_TRUE);  // Direct3D clears depth whatever ZWRITEENABLE says
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(mask);
}

void GlBackend::Present(IDirect3DDevice9& device)
{
    GlContext* context = Drawable(device.m_gl);
    if (!context) return;
    context->frameTargetChosen = false;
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
    const PictureRect picture = FitPicture(areaWidth, areaHeight, context->width, context->height);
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

void GlBackend::UploadTexture(IDirect3DDevice9& device, IDirect3DTexture9& texture)
{
    if (!Usable(device.m_gl)) return;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &texture.m_glName);
    glBindTexture(GL_TEXTURE_2D, texture.m_glName);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row 0 is the top row, which Direct3D addresses with v = 0, as GL does with t = 0.
    // The levels are made here rather than by glGenerateMipmap, which a
    // software renderer runs as one draw per level, with shaders of its own
    // to build first: a start-up cost many times that of the arithmetic.
    MipLevel level{texture.m_width, texture.m_height, std::move(texture.m_texels)};
    texture.m_texels = {};  // GL holds them now
    const GLint levelsAsked = GLint(std::max<UINT>(texture.m_levels, 1));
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
}

void GlBackend::FreeTexture(IDirect3DDevice9& device, IDirect3DTexture9& texture)
{
    if (texture.m_glName != 0 && Usable(device.m_gl)) glDeleteTextures(1, &texture.m_glName);
    texture.m_glName = 0;
}

void GlBackend::Draw(IDirect3DDevice9& device, D3DPRIMITIVETYPE type, const uint8_t* vertices, UINT vertexCount,
                     UINT stride, DWORD fvf)
{
    const GlContext* context = Drawable(device.m_gl);
    const FvfLayout layout = LayoutOfFvf(fvf);
    if (!context || !layout.valid || stride < layout.size) return;
    ApplyRasterStates(device);
    ApplyTransformsAndLighting(device, *context, layout);
    GLuint textures[kStages] = {};
    for (DWORD stage = 0; stage < kStages; ++stage)
        if (const IDirect3DTexture9* texture = device.GetTexture(stage)) textures[stage] = texture->m_glName;
    ApplyTextureStages(device, *context, textures, layout, vertices, stride);
    SetVertexArrays(layout, vertices, stride);
    glDrawArrays(PrimitiveMode(type), 0, GLsizei(vertexCount));
}

std::vector<uint32_t> GlBackend::ReadBackBuffer(const IDirect3DDevice9& device)
{
    GlContext* context = Usable(device.m_gl);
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
    context->keepsPresentedFrame = true;
    // Reads go back to where the frame draws (the next frame binds its own target anyway).
    const bool drawingOffscreen = context->frameTargetChosen && !context->frameInWindow;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawingOffscreen ? context->framebuffer : 0);
    // GL's first row is the bottom one.
    for (size_t top = 0, bottom = size_t(context->height) - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + top * width, pixels.begin() + (top + 1) * width,
                         pixels.begin() + bottom * width);
    return pixels;
}

unsigned GlBackend::CreateTextImage(IDirect3DDevice9& device, const uint32_t* argb, int width, int height,
                                    int pitch)
{
    if (!Usable(device.m_gl)) return 0;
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
    return image;
}

void GlBackend::FreeTextImage(IDirect3DDevice9& device, unsigned image)
{
    if (image != 0 && Usable(device.m_gl)) glDeleteTextures(1, &image);
}

void GlBackend::DrawTextImage(IDirect3DDevice9& device, unsigned image, int width, int height, int x, int y,
                              const RECT& clip, D3DCOLOR color)
{
    const GlContext* context = Drawable(device.m_gl);
    const int left = std::max<int>(x, clip.left), right = std::min<int>(x + width, clip.right);
    const int top = std::max<int>(y, clip.top), bottom = std::min<int>(y + height, clip.bottom);
    if (!context || image == 0 || left >= right || top >= bottom) return;
    SetTextStates(*context, image);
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
