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

void Blend(BOOL enabled, DWORD source, DWORD destination)
{
    RenderState(D3DRS_ALPHABLENDENABLE, enabled);
    RenderState(D3DRS_SRCBLEND, source);
    RenderState(D3DRS_DESTBLEND, destination);
}
}  // namespace

void BlendOff() { Blend(FALSE, D3DBLEND_ZERO, D3DBLEND_ZERO); }
void BlendAdditive() { Blend(TRUE, D3DBLEND_ONE, D3DBLEND_ONE); }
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

void SetMipFilter(DWORD sampler, uint8_t on)
{
    SamplerState(sampler, D3DSAMP_MIPFILTER, on == 1 ? D3DTEXF_LINEAR : D3DTEXF_NONE);
}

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

void TextureCombineDefault()
{
    SetLighting(0);
    SetSpecular(0);
    StageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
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
    SetMipFilter(0, 1);
}

}  // namespace shell
