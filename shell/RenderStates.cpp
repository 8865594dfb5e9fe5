/*
 * Sets Direct3D 9 pipeline states through three small helpers that skip the call when there is no
 * device. The device itself holds the current values; the one thing kept here is the
 * fast-filtering choice, which decides what an enabled mip filter means. DrawStates reads a fixed
 * set of states back from the device into a snapshot, and later writes back those that have
 * changed since.
 */
#include "shell/RenderStates.h"

#include "shell/Graphics.h"

namespace shell {

namespace {
void RenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (g_pD3DDevice) g_pD3DDevice->SetRenderState(state, value);
}

void SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (g_pD3DDevice) g_pD3DDevice->SetSamplerState(sampler, type, value);
}

void StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (g_pD3DDevice) g_pD3DDevice->SetTextureStageState(stage, type, value);
}

// The factors are written even when blending is off, so a state captured after BlendOff is the
// same whichever blend came before it.
void Blend(BOOL enabled, DWORD source, DWORD destination)
{
    RenderState(D3DRS_ALPHABLENDENABLE, enabled);
    RenderState(D3DRS_SRCBLEND, source);
    RenderState(D3DRS_DESTBLEND, destination);
}
}  // namespace

void BlendOff() { Blend(FALSE, D3DBLEND_ZERO, D3DBLEND_ZERO); }
void BlendAdditive() { Blend(TRUE, D3DBLEND_ONE, D3DBLEND_ONE); }
// With source alpha 0.25, a source of 0.8 over a pixel of 0.4 gives 0.8 * 0.25 + 0.4 * 0.75 = 0.5.
void BlendAlpha() { Blend(TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA); }
void BlendCustom(DWORD source, DWORD destination) { Blend(TRUE, source, destination); }

void SetCullMode(DWORD mode) { RenderState(D3DRS_CULLMODE, mode); }
void SetFillMode(DWORD mode) { RenderState(D3DRS_FILLMODE, mode); }
void SetShadeMode(DWORD mode) { RenderState(D3DRS_SHADEMODE, mode); }

void SetFilter(DWORD sampler, DWORD filter)
{
    SamplerState(sampler, D3DSAMP_MINFILTER, filter);
    SamplerState(sampler, D3DSAMP_MAGFILTER, filter);
}

namespace {
bool g_fastFiltering = false;

DWORD MipFilterOn() { return g_fastFiltering ? D3DTEXF_POINT : D3DTEXF_LINEAR; }
}  // namespace

void SetMipFilter(DWORD sampler, uint8_t on)
{
    SamplerState(sampler, D3DSAMP_MIPFILTER, on == 1 ? MipFilterOn() : D3DTEXF_NONE);
}

void SetFastFiltering(bool on)
{
    // Stored before the device check, so a choice made without a device still counts in later
    // SetMipFilter calls, and before the loop, because MipFilterOn reads it. Switching on turns a
    // LINEAR sampler to POINT; one at NONE stays off.
    g_fastFiltering = on;
    if (!g_pD3DDevice) return;
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        DWORD mip = D3DTEXF_NONE;
        g_pD3DDevice->GetSamplerState(sampler, D3DSAMP_MIPFILTER, &mip);
        if (mip != D3DTEXF_NONE && mip != MipFilterOn()) SamplerState(sampler, D3DSAMP_MIPFILTER, MipFilterOn());
    }
}

bool FastFiltering() { return g_fastFiltering; }

// The byte reaches the device unchanged: 1 is D3DZB_TRUE, while 2 would be D3DZB_USEW, so pass
// only 0 or 1.
void SetDepthTest(uint8_t on) { RenderState(D3DRS_ZENABLE, on); }
void SetDepthWrite(uint8_t on) { RenderState(D3DRS_ZWRITEENABLE, on); }
void SetLighting(uint8_t on) { RenderState(D3DRS_LIGHTING, on); }
void SetSpecular(uint8_t on) { RenderState(D3DRS_SPECULARENABLE, on); }

void SetAlphaTest(uint8_t on)
{
    RenderState(D3DRS_ALPHATESTENABLE, on);
    RenderState(D3DRS_ALPHAREF, on);  // reference/255: 1 keeps every texel that is not fully transparent
    RenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}

void SetDropTransparent(uint8_t on)
{
    // With reference 0, GREATER fails alpha 0 and passes 1. GREATEREQUAL passes everything, which
    // leaves the off state equal to that of SetAlphaTest(0).
    RenderState(D3DRS_ALPHATESTENABLE, on);
    RenderState(D3DRS_ALPHAREF, 0);
    RenderState(D3DRS_ALPHAFUNC, on ? D3DCMP_GREATER : D3DCMP_GREATEREQUAL);
}

void TextureCombineDefault()
{
    SetLighting(0);
    SetSpecular(0);
    StageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // In stage 0 the current colour is the diffuse one, so texture alpha 0.5 and vertex alpha 0.5
    // give 0.25.
    StageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    StageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    StageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    StageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    StageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    StageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    StageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
}

void SetDefaultDeviceStates()
{
    SetDepthTest(1);
    SetFilter(0, D3DTEXF_LINEAR);
    SetFilter(1, D3DTEXF_LINEAR);
    SetCullMode(D3DCULL_NONE);
    SetShadeMode(D3DSHADE_GOURAUD);
    // Goes through MipFilterOn, so sampler 0 gets POINT instead of LINEAR if fast filtering was
    // chosen earlier. Sampler 1's mip filter is left as it is.
    SetMipFilter(0, 1);
}

DrawStates DrawStates::Capture()
{
    // Without a device the snapshot stays all zeros with null textures. The textures are kept as
    // raw pointers, so they must outlive the last Apply of the snapshot.
    DrawStates states;
    if (!g_pD3DDevice) return states;
    for (size_t i = 0; i < kRenderStates.size(); ++i) g_pD3DDevice->GetRenderState(kRenderStates[i], &states.m_render[i]);
    for (DWORD stage = 0; stage < 2; ++stage) {
        for (size_t i = 0; i < kStageStates.size(); ++i)
            g_pD3DDevice->GetTextureStageState(stage, kStageStates[i], &states.m_stage[stage][i]);
        for (size_t i = 0; i < kSamplerStates.size(); ++i)
            g_pD3DDevice->GetSamplerState(stage, kSamplerStates[i], &states.m_sampler[stage][i]);
        states.m_textures[stage] = g_pD3DDevice->GetTexture(stage);
    }
    return states;
}

void DrawStates::Apply() const
{
    if (!g_pD3DDevice) return;
    // Compares with the device as it stands now, not with an earlier snapshot, so changes made by
    // any route in between are undone too.
    const DrawStates now = Capture();
    for (size_t i = 0; i < kRenderStates.size(); ++i)
        if (now.m_render[i] != m_render[i]) RenderState(kRenderStates[i], m_render[i]);
    for (DWORD stage = 0; stage < 2; ++stage) {
        for (size_t i = 0; i < kStageStates.size(); ++i)
            if (now.m_stage[stage][i] != m_stage[stage][i]) StageState(stage, kStageStates[i], m_stage[stage][i]);
        for (size_t i = 0; i < kSamplerStates.size(); ++i)
            if (now.m_sampler[stage][i] != m_sampler[stage][i])
                SamplerState(stage, kSamplerStates[i], m_sampler[stage][i]);
        if (now.m_textures[stage] != m_textures[stage]) g_pD3DDevice->SetTexture(stage, m_textures[stage]);
    }
}

void DrawStates::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Edits the snapshot only; the device sees the value at the next Apply. A state missing from
    // kRenderStates is silently ignored.
    for (size_t i = 0; i < kRenderStates.size(); ++i)
        if (kRenderStates[i] == state) m_render[i] = value;
}
}  // namespace shell
