// The device's own bookkeeping: Direct3D's initial states, lifetimes, and the
// text writer's record in headless mode.
#include "shell/platform/d3dx9.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Reads states from a new device before anything sets them. Code that relies on an initial state
// depends on these values, and several are not 0, such as lighting on and counter-clockwise
// culling.
TEST(PlatformDevice, StatesNeverSetReadAsDirect3DsDefaults)
{
    testsupport::HeadlessDevice headless;
    IDirect3DDevice9& device = headless.Device();
    const std::pair<D3DRENDERSTATETYPE, DWORD> renderStates[] = {
        {D3DRS_LIGHTING, TRUE},          {D3DRS_CULLMODE, D3DCULL_CCW},    {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_AMBIENT, 0},
    };
    for (const auto& [state, expected] : renderStates) {
        // A value that is no expected state, so a getter that leaves its output alone fails.
        DWORD value = 12345;
        device.GetRenderState(state, &value);
        EXPECT_EQ(value, expected) << "render state " << state;
    }
    DWORD filter = 12345;
    device.GetSamplerState(1, D3DSAMP_MINFILTER, &filter);
    EXPECT_EQ(filter, DWORD(D3DTEXF_POINT));
    // filter still holds D3DTEXF_POINT from the read above, so D3DTEXF_NONE has to be written by
    // this call.
    device.GetSamplerState(0, D3DSAMP_MIPFILTER, &filter);
    EXPECT_EQ(filter, DWORD(D3DTEXF_NONE));
}

// Each object must be able to outlive its device: releasing it later may not reach into the device
// that is gone.
TEST(PlatformDevice, ResourcesMayBeReleasedAfterTheDevice)
{
    SetDeviceMode(DeviceMode::Headless);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &params, &device), D3D_OK);
    // Set back while the device lives: the texture, buffer and font below are still made through
    // the headless device.
    SetDeviceMode(DeviceMode::OpenGL);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(CreateTextureFromTexels(device, 1, 1, 1, {0xFFFFFFFF}, &texture), D3D_OK);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(24, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    HFONT systemFont = CreateFontA(18, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFont(device, systemFont, &font), D3D_OK);
    // The text writer has to work without the system font it was made from, so that can go at
    // once.
    DeleteObject(systemFont);

    // The order of the program's shutdown: the device first, its owners' objects later.
    device->Release();
    d3d->Release();
    // Release returns the references that are left: 0 shows that the test held the last one and
    // that the object goes away here.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(font->Release(), 0u);
}

TEST(PlatformDevice, HeadlessTextIsRecordedWithItsRectangleAndColour)
{
    testsupport::HeadlessDevice headless;
    HFONT systemFont = CreateFontA(18, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFont(&headless.Device(), systemFont, &font), D3D_OK);
    DeleteObject(systemFont);
    RECT rect{140, 580, 800, 600};
    // A count of -1 means the whole string up to its NUL. The result is the height of the line, 18
    // as the font was asked for.
    EXPECT_EQ(font->DrawTextA(nullptr, "Fusewick", -1, &rect, 0, 0xFFFFFFFF), 18);
    // A count of 4 records only the first four bytes, "Fuse".
    font->DrawTextA(nullptr, "Fusewick", 4, &rect, 0, 0x80FF0000);
    const auto calls = headless.CallsNamed("DrawTextA");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "Fusewick");
    // The record holds left, top, right and bottom, then the colour. The colour is unsigned before
    // it becomes a double: 4294967295 and not -1.
    EXPECT_EQ(calls[0].args, (std::vector<double>{140, 580, 800, 600, double(0xFFFFFFFFu)}));
    EXPECT_EQ(calls[1].text, "Fuse");
    EXPECT_EQ(calls[1].args.back(), double(0x80FF0000u));
    font->Release();
}

}  // namespace
