#pragma once
// Small named switches of the device's render, sampler and texture-stage
// states. Every part of the program changes these states through them. Each
// sets its states on the current g_pD3DDevice in a fixed order, remembers
// nothing, and does nothing when there is no device. Flags are bytes: only
// the low 8 bits of a wider value count.
#include "shell/platform/d3d9.h"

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
// Linear mip filtering when `on` is exactly 1, none for any other value.
void SetMipFilter(DWORD sampler, uint8_t on);

void SetDepthTest(uint8_t on);
void SetDepthWrite(uint8_t on);
void SetLighting(uint8_t on);
void SetSpecular(uint8_t on);
// On (1): keeps texels whose alpha is at least 1/255. Off (0): no test, reference 0.
void SetAlphaTest(uint8_t on);

// Lighting and specular off; stage 0 modulates texture by diffuse colour and
// texture alpha by the current alpha; stage 1 is disabled.
void TextureCombineDefault();

// The device states the program starts from, in this order: depth test on,
// linear filters on samplers 0 and 1, no culling, Gouraud shading, linear
// mip filter on sampler 0.
void SetDefaultDeviceStates();

}  // namespace shell
