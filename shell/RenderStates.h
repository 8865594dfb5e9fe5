#pragma once
// Small named switches of the device's render, sampler and texture-stage
// states. Every part of the program changes these states through them. Each
// sets its states on the current g_pD3DDevice in a fixed order, remembers
// nothing, and does nothing when there is no device. Flags are bytes: only
// the low 8 bits of a wider value count.
#include "shell/platform/d3d9.h"

#include <array>
#include <cstdint>

namespace shell {

// Blending off, with both factors D3DBLEND_ZERO.
void BlendOff();
// Blending on: source ONE, destination ONE.
void BlendAdditive();
// Blending on: source SRCALPHA, destination INVSRCALPHA.
void BlendAlpha();
// Blending on with the given D3DBLEND factors.
void BlendCustom(DWORD source, DWORD destination);

void SetCullMode(DWORD mode);   // D3DCULL_*
void SetFillMode(DWORD mode);   // D3DFILL_*
void SetShadeMode(DWORD mode);  // D3DSHADE_*
// Minification, then magnification filter of one sampler (D3DTEXF_*).
void SetFilter(DWORD sampler, DWORD filter);
// Linear mip filtering when `on` is exactly 1 (the nearest mip level under
// fast filtering), none for any other value.
void SetMipFilter(DWORD sampler, uint8_t on);

// Fast filtering, a graphics option for slow machines (off unless chosen):
// textures are filtered bilinearly in the nearest mip level instead of
// between the two nearest, which costs a software renderer a fifth less of
// its shading but moves some pixels visibly. Switching it applies at once to
// a sampler whose mip filter is on.
void SetFastFiltering(bool on);
bool FastFiltering();

void SetDepthTest(uint8_t on);
void SetDepthWrite(uint8_t on);
void SetLighting(uint8_t on);
void SetSpecular(uint8_t on);
// On (1): keeps texels whose alpha is at least 1/255. Off (0): no test, reference 0.
void SetAlphaTest(uint8_t on);

// On: only fully transparent fragments (alpha exactly 0) are dropped. Under
// blending weighted by the source alpha such a fragment leaves its pixel as
// it is, so the picture stays the same, while a software renderer skips
// blending and writing every block of pixels that holds no other. Off: no
// test, as SetAlphaTest(0) leaves it.
void SetDropTransparent(uint8_t on);

// Lighting and specular off; stage 0 modulates texture by diffuse colour and
// texture alpha by the current alpha; stage 1 is disabled.
void TextureCombineDefault();

// The device states the program starts from, in this order: depth test on,
// linear filters on samplers 0 and 1, no culling, Gouraud shading, linear
// mip filter on sampler 0.
void SetDefaultDeviceStates();

// The states a draw of screen vertices reads, as they stand on the device: the
// render states of depth, alpha test, blending, culling, fill, shading and
// lighting, both texture stages' combine states and texture-coordinate sets,
// both samplers' filters and both stages' textures. A draw moved to another
// place in the frame takes the states it met at its old place with it:
// Capture them there, Apply them around the moved draw, and Apply what was
// captured just before it afterwards. Apply sets only the states that differ.
class DrawStates {
public:
    static DrawStates Capture();
    void Apply() const;
    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);

private:
    static constexpr std::array<D3DRENDERSTATETYPE, 16> kRenderStates = {
        D3DRS_ZENABLE,   D3DRS_ZWRITEENABLE, D3DRS_ZFUNC,          D3DRS_ALPHATESTENABLE,
        D3DRS_ALPHAREF,  D3DRS_ALPHAFUNC,    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,
        D3DRS_DESTBLEND, D3DRS_CULLMODE,     D3DRS_FILLMODE,       D3DRS_SHADEMODE,
        D3DRS_LIGHTING,  D3DRS_SPECULARENABLE, D3DRS_NORMALIZENORMALS, D3DRS_AMBIENT};
    static constexpr std::array<D3DTEXTURESTAGESTATETYPE, 7> kStageStates = {
        D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP,
        D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_TEXCOORDINDEX};
    static constexpr std::array<D3DSAMPLERSTATETYPE, 3> kSamplerStates = {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER,
                                                                          D3DSAMP_MIPFILTER};
    std::array<DWORD, kRenderStates.size()> m_render{};
    std::array<std::array<DWORD, kStageStates.size()>, 2> m_stage{};
    std::array<std::array<DWORD, kSamplerStates.size()>, 2> m_sampler{};
    std::array<IDirect3DTexture9*, 2> m_textures{};
};
}  // namespace shell
