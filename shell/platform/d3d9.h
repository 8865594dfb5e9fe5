#pragma once
// Our stand-in for the Direct3D 9 device: the operations the engine uses, with
// Direct3D's names, codes and state model (a state keeps its value until it is
// set again). The device is a front: it keeps the states and checks the
// arguments, and hands each call and what to draw to a backend behind it
// (shell/platform/device_backend.h): OpenGL in the game, or the recording
// backend of the headless mode, which draws nothing and records every call for tests.
#include "math/Types.h"
#include "shell/platform/win.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using D3DCOLOR = DWORD;
using D3DMATRIX = math::Matrix4;
using D3DMATERIAL9 = math::Material;
using D3DCOLORVALUE = math::Color;
using D3DVECTOR = math::Vector3;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086CL);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086AL);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017CL);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005L);
constexpr UINT D3D_SDK_VERSION = 31;

enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_D16 = 80,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
};

enum D3DRENDERSTATETYPE : DWORD {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_AMBIENT = 139,
    D3DRS_LIGHTING = 137,
    D3DRS_NORMALIZENORMALS = 143,
};

enum D3DSAMPLERSTATETYPE : DWORD {
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
};

enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
};

enum D3DTEXTUREOP : DWORD {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
};

constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;

enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
};

enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
enum D3DTEXTUREFILTERTYPE : DWORD { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2 };
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};
enum D3DTRANSFORMSTATETYPE : DWORD { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_WORLD = 256 };
enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};
enum D3DPOOL : DWORD { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2 };
enum D3DLIGHTTYPE : DWORD { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };
enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1 };
enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1 };

// A vertex holds, in this order: the position (3 floats, or 4 with XYZRHW),
// the normal (3 floats), the diffuse and specular colours (4 bytes each, in
// memory B, G, R, A) and the texture-coordinate pairs (2 floats each).
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_POSITION_MASK = 0x400E;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;

// Beyond Direct3D: where each part of a vertex of a given format sits, in
// bytes from its start. Not valid for a format without an XYZ or XYZRHW position.
struct FvfLayout {
    bool valid = false;
    bool pretransformed = false;  // XYZRHW: back-buffer pixels, depth, 1/w
    int normal = -1;
    int diffuse = -1;
    int texCoords[8] = {};
    int texCoordCount = 0;
    UINT size = 0;
};
FvfLayout LayoutOfFvf(DWORD fvf);

constexpr DWORD D3DCLEAR_TARGET = 1;
constexpr DWORD D3DCLEAR_ZBUFFER = 2;
constexpr DWORD D3DCLEAR_STENCIL = 4;
constexpr DWORD D3DUSAGE_WRITEONLY = 8;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr UINT D3DADAPTER_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

struct D3DLIGHT9 {
    D3DLIGHTTYPE Type = D3DLIGHTTYPE(0);
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range = 0.0f;
    float Falloff = 0.0f;
    float Attenuation0 = 0.0f;
    float Attenuation1 = 0.0f;
    float Attenuation2 = 0.0f;
    float Theta = 0.0f;
    float Phi = 0.0f;
};

struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth = 0;
    UINT BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
    UINT BackBufferCount = 0;
    DWORD MultiSampleType = 0;
    DWORD MultiSampleQuality = 0;
    D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT(0);
    HWND hDeviceWindow = nullptr;
    BOOL Windowed = FALSE;
    BOOL EnableAutoDepthStencil = FALSE;
    D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    DWORD Flags = 0;
    UINT FullScreen_RefreshRateInHz = 0;
    UINT PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

namespace platform {
class DeviceBackend;
}  // namespace platform
class IDirect3DDevice9;
class ID3DXFont;
struct PlatformFont;

// A 2D texture of 32-bit ARGB texels. The recording (headless) device keeps
// them in memory for tests to look at; the OpenGL device hands them to GL
// when the texture is created and keeps none.
class IDirect3DTexture9 {
public:
    ULONG Release();
    UINT Width() const { return m_width; }
    UINT Height() const { return m_height; }
    UINT LevelCount() const { return m_levels; }
    // Row by row from the top, ARGB (alpha in the top byte); empty on the OpenGL device.
    const std::vector<uint32_t>& Texels() const { return m_texels; }
    // Hands the texels over, keeping none (the OpenGL backend, once GL holds them).
    std::vector<uint32_t> TakeTexels() { return std::exchange(m_texels, {}); }

private:
    friend HRESULT CreateTextureFromTexels(IDirect3DDevice9*, UINT, UINT, UINT, std::vector<uint32_t>,
                                           IDirect3DTexture9**);
    IDirect3DDevice9* m_device = nullptr;
    UINT m_width = 0;
    UINT m_height = 0;
    UINT m_levels = 1;
    std::vector<uint32_t> m_texels;
};

// A vertex buffer in system memory, which the recording backend records
// from. The OpenGL backend keeps a copy in a GL buffer object, brought up to
// date at the first draw after the game wrote the buffer.
class IDirect3DVertexBuffer9 {
public:
    // Offset 0 and size 0 lock the whole buffer.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    ULONG Release();
    UINT Length() const { return static_cast<UINT>(m_bytes.size()); }
    DWORD FVF() const { return m_fvf; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    friend class IDirect3DDevice9;
    IDirect3DDevice9* m_device = nullptr;
    std::vector<uint8_t> m_bytes;
    DWORD m_fvf = 0;
    bool m_locked = false;
    UINT m_lockOffset = 0;
};

// An index buffer in system memory: 16- or 32-bit indices into the vertex
// buffer bound at the draw. The front checks every index a draw reads
// against that buffer; the OpenGL backend keeps a copy in a GL element
// array buffer, brought up to date at the first draw after a write.
class IDirect3DIndexBuffer9 {
public:
    // Offset 0 and size 0 lock the whole buffer.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    ULONG Release();
    UINT Length() const { return static_cast<UINT>(m_bytes.size()); }
    D3DFORMAT Format() const { return m_format; }
    UINT IndexSize() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; }
    // Whole indices the buffer holds (a partial one at the end is not one).
    UINT IndexCount() const { return Length() / IndexSize(); }
    UINT Index(UINT position) const;
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    friend class IDirect3DDevice9;
    // The smallest and largest index, found again after each write: a draw
    // whose vertex range holds both reads no index outside it.
    std::pair<UINT, UINT> IndexRange() const;

    IDirect3DDevice9* m_device = nullptr;
    std::vector<uint8_t> m_bytes;
    D3DFORMAT m_format = D3DFMT_INDEX16;
    UINT m_lockOffset = 0;
    mutable bool m_rangeKnown = false;
    mutable std::pair<UINT, UINT> m_range{};
};

class IDirect3DDevice9 {
public:
    HRESULT Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Present(const void* sourceRect, const void* destRect, HWND destWindow, const void* dirtyRegion);

    // States never set read as Direct3D's initial values (lighting on,
    // counter-clockwise culling, point filters, no mip filter, ...).
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
    HRESULT SetMaterial(const D3DMATERIAL9* material);
    HRESULT GetMaterial(D3DMATERIAL9* material) const;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) const;
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT GetLightEnable(DWORD index, BOOL* enable) const;
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture);
    IDirect3DTexture9* GetTexture(DWORD stage) const;

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void* sharedHandle);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) const;
    HRESULT SetFVF(DWORD fvf);
    HRESULT GetFVF(DWORD* fvf) const;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);

    // Formats D3DFMT_INDEX16 and D3DFMT_INDEX32.
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void* sharedHandle);
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices);
    HRESULT GetIndices(IDirect3DIndexBuffer9** indices) const;
    // Draws the primitives of the indices from `startIndex` on; each index i
    // names vertex baseVertexIndex + i of the stream. Every index must lie in
    // minVertexIndex .. minVertexIndex + numVertices - 1, and those vertices
    // inside the bound vertex buffer: a draw that breaks either, or reads past
    // the index buffer, is refused (D3DERR_INVALIDCALL) with a report line
    // (TakeReport) and draws nothing.
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount);

    // Like Direct3D, the device lives on until its last texture, vertex buffer
    // and text writer are released too: owners may release those after the
    // device. Its window-system side (the GL context) goes at once.
    ULONG Release();

    // --- Beyond Direct3D: what the headless mode and the tests need. ---
    // Whether the backend draws nothing (the headless mode's recording backend).
    bool IsHeadless() const;
    // Headless, whether calls are recorded for the tests (true from creation;
    // shell/platform/test_hooks.h says where they go). A run that only needs
    // the frames' logic, such as a replay check, turns it off: recording them
    // costs more than the rules.
    void KeepCalls(bool keep);
    // While set, the draw calls (primitives and text) succeed and draw
    // nothing; state changes still take effect. Frames the rules run again
    // without being shown go through it.
    void DiscardDraws(bool discard) { m_discardDraws = discard; }
    bool DiscardingDraws() const { return m_discardDraws; }
    // The back buffer's pixels as 0xAARRGGBB, row 0 at the top (GL only; empty headless).
    std::vector<uint32_t> ReadBackBuffer() const;
    // How many textures, vertex buffers and index buffers are alive (leak checks).
    int LiveTextures() const { return m_liveTextures; }
    int LiveVertexBuffers() const { return m_liveBuffers; }
    int LiveIndexBuffers() const { return m_liveIndexBuffers; }
    // The oldest line for the log not yet taken, about a call the device
    // refused; false when there is none. Each distinct line comes once, so a
    // fault repeated every frame does not fill the log.
    bool TakeReport(std::string& line);

private:
    friend class IDirect3D9;
    friend class IDirect3DTexture9;
    friend class IDirect3DVertexBuffer9;
    friend class IDirect3DIndexBuffer9;
    friend class ID3DXFont;
    friend HRESULT D3DXCreateFont(IDirect3DDevice9*, PlatformFont*, ID3DXFont**);
    friend HRESULT CreateTextureFromTexels(IDirect3DDevice9*, UINT, UINT, UINT, std::vector<uint32_t>,
                                           IDirect3DTexture9**);

    ~IDirect3DDevice9();
    UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount) const;
    void SetDefaultStates();
    // Deletes the device once it is released and nothing it made is left.
    void DeleteWhenUnused();
    // Queues a report line (printf-formatted) unless it was reported before; returns D3DERR_INVALIDCALL.
    HRESULT Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

    D3DPRESENT_PARAMETERS m_params;
    // Flat tables, read at every draw: render states by number (Direct3D's
    // stop below 256), sampler and stage states by type; a stage state never set is empty.
    std::array<DWORD, 256> m_renderStates{};
    std::array<DWORD, 16> m_samplerStates[2]{};
    std::array<std::optional<DWORD>, 33> m_stageStates[2]{};
    math::Matrix4 m_world, m_view, m_projection;
    math::Material m_material;
    std::array<std::optional<D3DLIGHT9>, 8> m_lights{};
    std::array<BOOL, 8> m_lightEnabled{};
    IDirect3DTexture9* m_textures[2] = {nullptr, nullptr};
    IDirect3DVertexBuffer9* m_stream = nullptr;
    UINT m_streamOffset = 0;
    UINT m_streamStride = 0;
    IDirect3DIndexBuffer9* m_indices = nullptr;
    bool m_discardDraws = false;
    DWORD m_fvf = 0;
    int m_liveTextures = 0;
    int m_liveBuffers = 0;
    int m_liveFonts = 0;
    int m_liveIndexBuffers = 0;
    std::vector<std::string> m_reports;   // not yet taken, oldest first
    std::vector<std::string> m_reported;  // every line queued so far (at most kMaxReports)
    static constexpr size_t kMaxReports = 32;
    bool m_released = false;
    platform::DeviceBackend* m_backend = nullptr;  // owned; from creation until the device is deleted
};

class IDirect3D9 {
public:
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD flags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device);
    ULONG Release();
};

// In headless mode the device draws nothing and records every call (the
// recording backend); otherwise it draws with OpenGL.
enum class DeviceMode { Headless, OpenGL };
void SetDeviceMode(DeviceMode mode);
DeviceMode GetDeviceMode();

IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// Our own entry for building a texture from decoded texels (used by the texture loader).
HRESULT CreateTextureFromTexels(IDirect3DDevice9* device, UINT width, UINT height, UINT levels,
                                std::vector<uint32_t> texels, IDirect3DTexture9** texture);
