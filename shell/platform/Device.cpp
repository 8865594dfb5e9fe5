/*
 * Implements the Direct3D 9 objects on top of a backend, either a recording one or one for OpenGL,
 * picked when the device is created. The device keeps its own copy of the state, which the getters
 * answer from, and passes calls and draws on to the backend. Buffers and textures keep their data
 * here and tell the backend when they are written, created or released. They also count themselves
 * on the device, which stays alive after its own Release until the counts are down to zero.
 * Indexed draws are checked against both bound buffers first, and refusals become lines the
 * program can take later.
 */
#include "shell/platform/d3d9.h"
#include "shell/platform/device_backend.h"
#include "shell/platform/faults.h"

#include "math/MathUtil.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

using namespace math;

namespace {
DeviceMode g_deviceMode = DeviceMode::OpenGL;

// Whether a lock of `size` bytes from `offset` (size 0: to the end) lies inside `length` bytes.
bool LockFits(size_t length, UINT offset, UINT size)
{
    // With a length of 100, offset 60 accepts size 40 but refuses 41. Offset 100 with size 0
    // passes and covers no bytes. The offset is widened before the addition, so with a 64-bit
    // size_t the sum cannot wrap.
    return offset <= length && (size == 0 || size_t(offset) + size <= length);
}
}  // namespace

// Read by CreateDevice, so a change counts for the next device; one that exists keeps the backend
// it was given.
void SetDeviceMode(DeviceMode mode) { g_deviceMode = mode; }
DeviceMode GetDeviceMode() { return g_deviceMode; }

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // A wrong SDK version and the forced fault look the same to the caller: a null pointer.
    if (sdkVersion != D3D_SDK_VERSION || platform::PlatformFaultSet(platform::kFailDirect3D)) return nullptr;
    return new IDirect3D9();
}

ULONG IDirect3D9::Release()
{
    // No reference count is kept, so a single Release ends the object and the pointer must not be
    // used again.
    delete this;
    return 0;
}

HRESULT IDirect3D9::CreateDevice(UINT, D3DDEVTYPE, HWND focusWindow, DWORD, D3DPRESENT_PARAMETERS* params,
                                 IDirect3DDevice9** device)
{
    if (!device || !params) return D3DERR_INVALIDCALL;
    *device = nullptr;
    // Tested after the output pointer is cleared, so a caller that ignores the result finds null
    // and not an old device.
    if (platform::PlatformFaultSet(platform::kFailDevice)) return D3DERR_NOTAVAILABLE;
    auto* created = new IDirect3DDevice9();
    // Must come before SetDefaultStates, which reads EnableAutoDepthStencil from these parameters
    // to choose the depth test's first value.
    created->m_params = *params;
    MatrixIdentity(created->m_world);
    MatrixIdentity(created->m_view);
    MatrixIdentity(created->m_projection);
    created->SetDefaultStates();
    // The backend is handed the device itself, so matrices and default states are filled in before
    // it is created.
    std::unique_ptr<platform::DeviceBackend> backend = g_deviceMode == DeviceMode::Headless
                                                 ? platform::CreateRecordingBackend(*created)
                                                 : platform::CreateOpenGlBackend(*created, focusWindow, *params);
    if (!backend) {
        // Deleted directly, because Release would go through m_backend, which has not been set at
        // this point.
        delete created;
        return D3DERR_NOTAVAILABLE;
    }
    // From here the device owns the backend and deletes it in its destructor.
    created->m_backend = backend.release();
    *device = created;
    return D3D_OK;
}

// Direct3D's initial states, so that reading a state never set gives what
// the device really does (lighting on, counter-clockwise culling, point filters).
void IDirect3DDevice9::SetDefaultStates()
{
    // Zero comes first, so a state missing from the table below reads back as 0.
    m_renderStates.fill(0);
    const std::pair<D3DRENDERSTATETYPE, DWORD> defaults[] = {
        {D3DRS_ZENABLE, m_params.EnableAutoDepthStencil ? TRUE : FALSE},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ALPHATESTENABLE, FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_ALPHAREF, 0},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_SPECULARENABLE, FALSE},
        {D3DRS_AMBIENT, 0},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_NORMALIZENORMALS, FALSE},
    };
    for (const auto& [state, value] : defaults) m_renderStates[state] = value;
    for (auto& sampler : m_samplerStates) {
        sampler.fill(0);
        sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
}

ULONG IDirect3DDevice9::Release()
{
    // While live resources still hold the device, a repeated Release lands here and does not shut
    // the backend down twice.
    if (m_released) return 0;
    m_released = true;
    // The backend is shut down now but not deleted: resources released later still report to it.
    m_backend->Shutdown();
    // This may delete the device, so no member can be touched after it.
    DeleteWhenUnused();
    return 0;
}

// Reached from the device's own Release and from the Release of textures and buffers, each after
// lowering its count. Those objects point back at the device, so deleting it while a count is
// above zero would leave them with a dead pointer.
void IDirect3DDevice9::DeleteWhenUnused()
{
    if (m_released && m_liveTextures == 0 && m_liveBuffers == 0 && m_liveIndexBuffers == 0 && m_liveFonts == 0)
        delete this;
}

IDirect3DDevice9::~IDirect3DDevice9() { delete m_backend; }

// Asks the backend this device was given, not the global mode, which may have changed since.
bool IDirect3DDevice9::IsHeadless() const { return !m_backend->Draws(); }

void IDirect3DDevice9::KeepCalls(bool keep) { m_backend->KeepCalls(keep); }

HRESULT IDirect3DDevice9::Clear(DWORD count, const void*, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // Arguments are passed as doubles, which hold any 32-bit value exactly, colours included.
    m_backend->Called("Clear", {double(count), double(flags), double(color), double(z), double(stencil)});
    m_backend->Clear(flags, color, z);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene()
{
    m_backend->Called("BeginScene", {});
    return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene()
{
    m_backend->Called("EndScene", {});
    m_backend->EndScene();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Present(const void*, const void*, HWND, const void*)
{
    m_backend->Called("Present", {});
    m_backend->Present();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Passed on before the range check, so the backend also hears of a call that is then refused.
    // The sampler, stage and light switches below follow the same order.
    m_backend->Called("SetRenderState", {double(state), double(value)});
    if (state >= m_renderStates.size()) return D3DERR_INVALIDCALL;
    m_renderStates[state] = value;
    return D3D_OK;
}

// A state outside the table reads as 0 with success, whereas setting it is refused. The value
// pointer must not be null.
HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const
{
    *value = state < m_renderStates.size() ? m_renderStates[state] : 0;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    m_backend->Called("SetSamplerState", {double(sampler), double(type), double(value)});
    // Two samplers are kept, 0 and 1, matching the two texture stages.
    if (sampler > 1 || type >= m_samplerStates[sampler].size()) return D3DERR_INVALIDCALL;
    m_samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const
{
    if (sampler > 1) return D3DERR_INVALIDCALL;
    *value = type < m_samplerStates[sampler].size() ? m_samplerStates[sampler][type] : 0;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    m_backend->Called("SetTextureStageState", {double(stage), double(type), double(value)});
    if (stage > 1 || type >= m_stageStates[stage].size()) return D3DERR_INVALIDCALL;
    m_stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const
{
    if (stage > 1) return D3DERR_INVALIDCALL;
    // An entry is empty until it is set, so a state set to 0 returns that 0 and one not set goes
    // on to the defaults below.
    if (type < m_stageStates[stage].size() && m_stageStates[stage][type]) {
        *value = *m_stageStates[stage][type];
        return D3D_OK;
    }
    // Direct3D's defaults: stage 0 modulates texture by diffuse, the others are off.
    switch (type) {
    case D3DTSS_COLOROP: *value = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE; break;
    // Unlike colour, stage 0's alpha is not multiplied: it comes from the first argument, which is
    // the texture unless changed.
    case D3DTSS_ALPHAOP: *value = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE; break;
    case D3DTSS_COLORARG1: case D3DTSS_ALPHAARG1: *value = D3DTA_TEXTURE; break;
    case D3DTSS_COLORARG2: case D3DTSS_ALPHAARG2: *value = D3DTA_CURRENT; break;
    // Each stage starts with the coordinate set of its own number, so stage 1 reads set 1.
    case D3DTSS_TEXCOORDINDEX: *value = stage; break;
    default: *value = 0;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix) return D3DERR_INVALIDCALL;
    // The backend is told before the state is examined, so a matrix for a state other than these
    // three is passed on and then refused without being kept.
    m_backend->CalledSetTransform(state, *matrix);
    switch (state) {
    case D3DTS_WORLD: m_world = *matrix; break;
    case D3DTS_VIEW: m_view = *matrix; break;
    case D3DTS_PROJECTION: m_projection = *matrix; break;
    default: return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const
{
    switch (state) {
    case D3DTS_WORLD: *matrix = m_world; break;
    case D3DTS_VIEW: *matrix = m_view; break;
    case D3DTS_PROJECTION: *matrix = m_projection; break;
    default: return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetMaterial(const D3DMATERIAL9* material)
{
    if (!material) return D3DERR_INVALIDCALL;
    m_backend->CalledSetMaterial(*material);
    m_material = *material;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetMaterial(D3DMATERIAL9* material) const
{
    *material = m_material;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetLight(DWORD index, const D3DLIGHT9* light)
{
    // Checked before the backend is told, since the light is passed on by reference and a null one
    // could not be. Indices 0 to 7 are accepted.
    if (!light || index >= 8) return D3DERR_INVALIDCALL;
    m_backend->CalledSetLight(index, *light);
    m_lights[index] = *light;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLight(DWORD index, D3DLIGHT9* light) const
{
    // A light that was not set is refused and the output left alone. Being set and being enabled
    // are separate: LightEnable works on an index whose light has no values yet.
    if (index >= m_lights.size() || !m_lights[index]) return D3DERR_INVALIDCALL;
    *light = *m_lights[index];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::LightEnable(DWORD index, BOOL enable)
{
    m_backend->Called("LightEnable", {double(index), double(enable)});
    if (index >= 8) return D3DERR_INVALIDCALL;
    // Any nonzero value is stored as TRUE, so GetLightEnable gives back exactly TRUE or FALSE.
    m_lightEnabled[index] = enable ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLightEnable(DWORD index, BOOL* enable) const
{
    *enable = index < m_lightEnabled.size() ? m_lightEnabled[index] : FALSE;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DTexture9* texture)
{
    m_backend->CalledSetTexture(stage, texture);
    if (stage > 1) return D3DERR_INVALIDCALL;
    // A plain pointer, with no reference taken: the texture's Release clears it from the stages.
    // Null unbinds the stage.
    m_textures[stage] = texture;
    return D3D_OK;
}

IDirect3DTexture9* IDirect3DDevice9::GetTexture(DWORD stage) const { return stage > 1 ? nullptr : m_textures[stage]; }

HRESULT IDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, void*)
{
    m_backend->Called("CreateVertexBuffer", {double(length), double(usage), double(fvf), double(pool)});
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0) return D3DERR_INVALIDCALL;
    auto* created = new IDirect3DVertexBuffer9();
    created->m_device = this;
    // The contents start as zeros. Lock hands out a pointer straight into these bytes, and draws
    // measure their limits by this size.
    created->m_bytes.assign(length, 0);
    created->m_fvf = fvf;
    // Lowered again in the buffer's Release; until then the device cannot be deleted.
    ++m_liveBuffers;
    *buffer = created;
    return D3D_OK;
}

HRESULT IDirect3DVertexBuffer9::Lock(UINT offset, UINT size, void** data, DWORD)
{
    if (!data || !LockFits(m_bytes.size(), offset, size)) return D3DERR_INVALIDCALL;
    m_locked = true;
    m_lockOffset = offset;
    // Reported at Lock as well as at Unlock, since the bytes can change as soon as the caller has
    // the pointer.
    if (m_device) m_device->m_backend->BufferWritten(*this, offset);
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

HRESULT IDirect3DVertexBuffer9::Unlock()
{
    m_locked = false;
    // Whatever was written from the locked offset on is new to a backend's copy.
    if (m_device) m_device->m_backend->BufferWritten(*this, m_lockOffset);
    return D3D_OK;
}

ULONG IDirect3DVertexBuffer9::Release()
{
    if (m_device) {
        // The backend is told while the buffer is still whole, and before the count drops, because
        // the device and its backend may go a few lines further on.
        m_device->m_backend->BufferReleased(*this);
        --m_device->m_liveBuffers;
        // A stream left bound would point at freed memory; with null, a later DrawPrimitive is
        // refused instead.
        if (m_device->m_stream == this) m_device->m_stream = nullptr;
        m_device->DeleteWhenUnused();
    }
    delete this;
    return 0;
}

HRESULT IDirect3DDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    m_backend->Called("SetStreamSource", {double(stream), double(offset), double(stride)});
    // One stream is supported. Other numbers are refused and leave the current binding as it was.
    if (stream != 0) return D3DERR_INVALIDCALL;
    m_stream = buffer;
    m_streamOffset = offset;
    m_streamStride = stride;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                          UINT* stride) const
{
    if (stream != 0 || !buffer || !offset || !stride) return D3DERR_INVALIDCALL;
    *buffer = m_stream;
    *offset = m_streamOffset;
    *stride = m_streamStride;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(DWORD fvf)
{
    m_backend->Called("SetFVF", {double(fvf)});
    m_fvf = fvf;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetFVF(DWORD* fvf) const
{
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = m_fvf;
    return D3D_OK;
}

// Walks the vertex fields in Direct3D's fixed order, with offset as the running byte position. An
// untransformed position with a normal and one texture set puts the normal at 12 and the texture
// coordinates at 24, for a size of 32.
FvfLayout LayoutOfFvf(DWORD fvf)
{
    FvfLayout layout;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    // Other position kinds, such as blended ones, return before valid is set, so callers must look
    // at valid before using the offsets.
    if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return layout;
    layout.valid = true;
    layout.pretransformed = position == D3DFVF_XYZRHW;
    // Four floats for a position already on the screen (x, y, z and rhw), three for one still to
    // be transformed.
    int offset = layout.pretransformed ? 16 : 12;
    if (fvf & D3DFVF_NORMAL) {
        layout.normal = offset;
        offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuse = offset;
        offset += 4;
    }
    // No offset is recorded for specular, but its 4 bytes must be counted, or the texture
    // coordinates and the size would come out 4 too small.
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    // The count field has room for numbers above 8, the most sets Direct3D allows, so it is capped
    // before the loop fills texCoords.
    layout.texCoordCount = std::min(int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT), 8);
    for (int set = 0; set < layout.texCoordCount; ++set) {
        layout.texCoords[set] = offset;
        // Two floats for each set.
        offset += 8;
    }
    layout.size = UINT(offset);
    return layout;
}

// Strips and fans share vertices: 4 triangles take 12 as a list but 6 as a strip. No primitives
// gives 0, not the 2 or 1 extra vertices, and an unknown type gives 0 as well.
UINT IDirect3DDevice9::VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount) const
{
    switch (type) {
    case D3DPT_TRIANGLELIST: return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitiveCount == 0 ? 0 : primitiveCount + 2;
    case D3DPT_LINELIST: return primitiveCount * 2;
    case D3DPT_LINESTRIP: return primitiveCount == 0 ? 0 : primitiveCount + 1;
    case D3DPT_POINTLIST: return primitiveCount;
    }
    return 0;
}

HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    if (!m_stream || m_streamStride == 0) return D3DERR_INVALIDCALL;
    const UINT count = VertexCount(type, primitiveCount);
    // The stream offset is in bytes and the start in vertices. With stride 32, offset 0 and start
    // 4, two listed triangles begin at byte 128 and take 192, so the buffer must hold at least
    // 320.
    const size_t first = size_t(m_streamOffset) + size_t(startVertex) * m_streamStride;
    const size_t bytes = size_t(count) * m_streamStride;
    if (first + bytes > m_stream->m_bytes.size()) return D3DERR_INVALIDCALL;
    // Tested after the checks, so a discarded draw returns the same errors as one that is carried
    // out.
    if (m_discardDraws) return D3D_OK;
    m_backend->DrawPrimitive(type, startVertex, primitiveCount, count);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                          UINT stride)
{
    if (!vertices || stride == 0) return D3DERR_INVALIDCALL;
    // The size of the caller's array is not known here: it must hold this count times the stride
    // in bytes.
    const UINT count = VertexCount(type, primitiveCount);
    if (!m_discardDraws)
        m_backend->DrawPrimitiveUP(type, primitiveCount, static_cast<const uint8_t*>(vertices), count, stride);
    // Like Direct3D, a UP draw leaves no stream bound.
    m_stream = nullptr;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, void*)
{
    m_backend->Called("CreateIndexBuffer", {double(length), double(usage), double(format), double(pool)});
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    // Room for at least one index is required, 4 bytes or 2 by format, so a created buffer is not
    // empty when its range is worked out.
    if (length < (format == D3DFMT_INDEX32 ? 4u : 2u)) return D3DERR_INVALIDCALL;
    auto* created = new IDirect3DIndexBuffer9();
    created->m_device = this;
    created->m_bytes.assign(length, 0);
    created->m_format = format;
    ++m_liveIndexBuffers;
    *buffer = created;
    return D3D_OK;
}

HRESULT IDirect3DIndexBuffer9::Lock(UINT offset, UINT size, void** data, DWORD)
{
    if (!data || !LockFits(m_bytes.size(), offset, size)) return D3DERR_INVALIDCALL;
    m_lockOffset = offset;
    // The bytes are about to change, so the cached lowest and highest index no longer hold.
    m_rangeKnown = false;
    if (m_device) m_device->m_backend->IndexBufferWritten(*this, offset);
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

HRESULT IDirect3DIndexBuffer9::Unlock()
{
    // Dropped again because a draw made between Lock and Unlock may have worked out the range from
    // half-written data.
    m_rangeKnown = false;
    if (m_device) m_device->m_backend->IndexBufferWritten(*this, m_lockOffset);
    return D3D_OK;
}

ULONG IDirect3DIndexBuffer9::Release()
{
    if (m_device) {
        m_device->m_backend->IndexBufferReleased(*this);
        --m_device->m_liveIndexBuffers;
        if (m_device->m_indices == this) m_device->m_indices = nullptr;
        m_device->DeleteWhenUnused();
    }
    delete this;
    return 0;
}

// The position is not checked here; callers keep it below IndexCount(). Copying the bytes out
// avoids reading them through a pointer of another type.
UINT IDirect3DIndexBuffer9::Index(UINT position) const
{
    if (m_format == D3DFMT_INDEX32) {
        uint32_t index = 0;
        std::memcpy(&index, m_bytes.data() + size_t(position) * 4, 4);
        return index;
    }
    uint16_t index = 0;
    std::memcpy(&index, m_bytes.data() + size_t(position) * 2, 2);
    return index;
}

// Gives the lowest and highest index in the whole buffer, scanning once and keeping the answer
// until the next Lock or Unlock. Repeated draws from an unchanged buffer then cost no scan.
std::pair<UINT, UINT> IDirect3DIndexBuffer9::IndexRange() const
{
    if (!m_rangeKnown) {
        // Starts the wrong way round so that the first index sets both ends: 7, 3, 5 gives 7 to 7,
        // then 3 to 7, which 5 leaves alone.
        m_range = {~0u, 0u};
        for (UINT position = 0; position < IndexCount(); ++position) {
            const UINT index = Index(position);
            m_range = {std::min(m_range.first, index), std::max(m_range.second, index)};
        }
        m_rangeKnown = true;
    }
    return m_range;
}

HRESULT IDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* indices)
{
    // The backend learns that the call was made, not which buffer it named. Null is accepted, and
    // indexed draws are then refused.
    m_backend->Called("SetIndices", {});
    m_indices = indices;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetIndices(IDirect3DIndexBuffer9** indices) const
{
    if (!indices) return D3DERR_INVALIDCALL;
    *indices = m_indices;
    return D3D_OK;
}

// Lets a draw through to the backend once its indices and vertices are known to lie inside the
// bound buffers. The order of the checks matters: the stride is a divisor further down, and the
// messages subtract 1 from ends that are above zero because the counts are.
HRESULT IDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                               UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    constexpr const char* kName = "DrawIndexedPrimitive";
    if (!m_indices) return Refuse("chyba: %s bez index buffra", kName);
    if (!m_stream) return Refuse("chyba: %s bez vertex buffra", kName);
    if (m_streamStride == 0) return Refuse("chyba: %s: vrcholy s krokom 0", kName);
    switch (type) {
    case D3DPT_POINTLIST: case D3DPT_LINELIST: case D3DPT_LINESTRIP:
    case D3DPT_TRIANGLELIST: case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: break;
    default: return Refuse("chyba: %s: neznamy druh primitiv %u", kName, unsigned(type));
    }
    if (primitiveCount == 0) return Refuse("chyba: %s: ziadne primitiva", kName);
    if (numVertices == 0) return Refuse("chyba: %s: ziadne vrcholy", kName);
    // Counted in 64 bits: no argument can wrap a sum round into the buffers.
    uint64_t indexCount = primitiveCount;
    // Two triangles read 6 indices as a list and 4 as a strip or fan. Point lists keep one index
    // for each primitive.
    switch (type) {
    case D3DPT_TRIANGLELIST: indexCount *= 3; break;
    case D3DPT_LINELIST: indexCount *= 2; break;
    case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: indexCount += 2; break;
    case D3DPT_LINESTRIP: indexCount += 1; break;
    default: break;
    }
    // One past the last index read: starting at 6, two listed triangles end at 12, so the buffer
    // needs 12 indices.
    const uint64_t endIndex = uint64_t(startIndex) + indexCount;
    if (endIndex > m_indices->IndexCount())
        return Refuse("chyba: %s: indexy %u az %llu su za koncom index buffra (%u indexov)", kName, startIndex,
                      static_cast<unsigned long long>(endIndex - 1), m_indices->IndexCount());
    const size_t bufferBytes = m_stream->m_bytes.size();
    // Whole vertices after the stream offset: 1000 bytes with offset 40 and stride 32 leave 30. An
    // offset past the end is held to the buffer's size, giving 0 where the subtraction would
    // otherwise wrap.
    const int64_t bufferVertices =
        int64_t((bufferBytes - std::min<size_t>(m_streamOffset, bufferBytes)) / m_streamStride);
    // The base may be negative, hence the signed sum: base -4 with lowest index 10 starts at
    // vertex 6, while base -12 would start at -2 and is refused.
    const int64_t firstVertex = int64_t(baseVertexIndex) + minVertexIndex;
    const int64_t endVertex = firstVertex + numVertices;
    if (firstVertex < 0 || endVertex > bufferVertices)
        return Refuse("chyba: %s: vrcholy %lld az %lld su mimo vertex buffra (%lld vrcholov)", kName,
                      static_cast<long long>(firstVertex), static_cast<long long>(endVertex - 1),
                      static_cast<long long>(bufferVertices));
    // Every index read must lie in the vertices named: those, and only those, were checked against the buffer.
    const uint64_t endAllowed = uint64_t(minVertexIndex) + numVertices;
    // A quick test on the whole buffer first: if its extremes fit the named vertices, this draw's
    // indices fit too and need no scan. Indices are compared without the base, as minVertexIndex
    // is.
    const auto [lowest, highest] = m_indices->IndexRange();
    if (lowest < minVertexIndex || highest >= endAllowed) {
        // Some index in the buffer falls outside, but perhaps not one this draw reads. Several
        // meshes can share a buffer, so only the draw's own stretch is searched, and the draw goes
        // on if that part fits. The position cannot wrap, as endIndex was checked against the
        // index count.
        for (UINT position = startIndex; position < endIndex; ++position) {
            const UINT index = m_indices->Index(position);
            if (index < minVertexIndex || index >= endAllowed)
                return Refuse("chyba: %s: index %u (na mieste %u) je mimo vrcholov %u az %llu", kName, index, position,
                              minVertexIndex, static_cast<unsigned long long>(endAllowed - 1));
        }
    }
    if (m_discardDraws) return D3D_OK;
    m_backend->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount,
                                    UINT(indexCount));
    return D3D_OK;
}

// Builds the message as printf does and returns the error code, so a check can refuse and return
// in one statement. The arguments must match the format.
HRESULT IDirect3DDevice9::Refuse(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 255 characters, and the cut text is what is compared below.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // m_reported remembers the lines already given, m_reports holds those waiting to be taken. A
    // draw refused in the same way each frame thus gives one line, and after kMaxReports different
    // lines new ones are dropped.
    if (m_reported.size() < kMaxReports && std::find(m_reported.begin(), m_reported.end(), line) == m_reported.end()) {
        m_reported.emplace_back(line);
        m_reports.emplace_back(line);
    }
    return D3DERR_INVALIDCALL;
}

bool IDirect3DDevice9::TakeReport(std::string& line)
{
    if (m_reports.empty()) return false;
    // Oldest first. Taking a line leaves it in m_reported, so the same refusal is not queued
    // again.
    line = std::move(m_reports.front());
    m_reports.erase(m_reports.begin());
    return true;
}

std::vector<uint32_t> IDirect3DDevice9::ReadBackBuffer() const { return m_backend->ReadBackBuffer(); }

HRESULT CreateTextureFromTexels(IDirect3DDevice9* device, UINT width, UINT height, UINT levels,
                                std::vector<uint32_t> texels, IDirect3DTexture9** texture)
{
    // The texels must fill the top level exactly, one 32-bit value each: a 4 by 2 texture needs 8.
    if (!device || !texture || width == 0 || height == 0 || texels.size() != size_t(width) * height)
        return D3DERR_INVALIDCALL;
    auto* created = new IDirect3DTexture9();
    created->m_device = device;
    created->m_width = width;
    created->m_height = height;
    created->m_levels = levels;
    created->m_texels = std::move(texels);
    ++device->m_liveTextures;
    // Comes after the fields are filled in, since the backend is given the texture itself.
    device->m_backend->TextureCreated(*created);
    *texture = created;
    return D3D_OK;
}

ULONG IDirect3DTexture9::Release()
{
    if (m_device) {
        // The same texture may be bound to more than one stage, so the loop goes through them all
        // and leaves no pointer to the freed object.
        for (auto*& bound : m_device->m_textures)
            if (bound == this) bound = nullptr;
        m_device->m_backend->TextureReleased(*this);
        --m_device->m_liveTextures;
        // May delete the device if this was its last resource, so m_device is not used after it.
        m_device->DeleteWhenUnused();
    }
    delete this;
    return 0;
}
