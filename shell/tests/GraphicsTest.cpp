/*
 * Checks the render state presets, the projection, the background colour and the start and end of
 * the graphics device, all without a window. A headless device records each call made on it, and
 * the tests compare that record with the calls expected. The presets act on the global device, and
 * the settings and the fast filtering switch are global too. Tests that change them therefore put
 * them back for those that follow.
 */
#include "shell/Graphics.h"
#include "shell/RenderStates.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

using namespace math;

namespace {

// One recorded state change: which kind, and its numeric arguments.
struct StateCall {
    std::string name;
    std::vector<double> args;
    bool operator==(const StateCall&) const = default;
};

// Lets a failed comparison print the calls in readable form.
std::ostream& operator<<(std::ostream& out, const StateCall& call)
{
    out << call.name << "(";
    for (double arg : call.args) out << arg << " ";
    return out << ")";
}

// Keeps just the name and numbers of each call, so that whole sequences compare with ==. Matrices
// and lights in the record are left out.
std::vector<StateCall> Recorded(const testsupport::HeadlessDevice& device)
{
    std::vector<StateCall> calls;
    for (const auto& call : device.Calls()) calls.push_back({call.name, call.args});
    return calls;
}

// The record holds all arguments as doubles, so states and values are converted to match.
StateCall RS(D3DRENDERSTATETYPE state, double value) { return {"SetRenderState", {double(state), value}}; }
StateCall Samp(int sampler, D3DSAMPLERSTATETYPE type, double value)
{
    return {"SetSamplerState", {double(sampler), double(type), value}};
}
StateCall Stage(int stage, D3DTEXTURESTAGESTATETYPE type, double value)
{
    return {"SetTextureStageState", {double(stage), double(type), value}};
}

struct PresetCase {
    const char* name;
    std::function<void()> apply;
    std::vector<StateCall> expected;
};

// Whole sequences are compared, so a missing, extra or reordered call fails. A preset that gains a
// state needs its row changed here.
TEST(RenderStatePresets, EachSetsExactlyItsStatesInOrder)
{
    // Some rows pin down less obvious rules. The mip filter is on only for exactly 1, so 2 means
    // off. The alpha test turned on uses reference 1 with greater-or-equal, which drops only
    // pixels of alpha 0; turned off, it still writes its reference and function. The default
    // states set both samplers' min and mag filters but the mip filter of sampler 0 alone.
    const std::vector<PresetCase> cases = {
        {"BlendOff", shell::BlendOff,
         {RS(D3DRS_ALPHABLENDENABLE, 0), RS(D3DRS_SRCBLEND, D3DBLEND_ZERO), RS(D3DRS_DESTBLEND, D3DBLEND_ZERO)}},
        {"BlendAdditive", shell::BlendAdditive,
         {RS(D3DRS_ALPHABLENDENABLE, 1), RS(D3DRS_SRCBLEND, D3DBLEND_ONE), RS(D3DRS_DESTBLEND, D3DBLEND_ONE)}},
        {"BlendAlpha", shell::BlendAlpha,
         {RS(D3DRS_ALPHABLENDENABLE, 1), RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
          RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)}},
        {"BlendCustom", [] { shell::BlendCustom(D3DBLEND_SRCALPHA, D3DBLEND_ONE); },
         {RS(D3DRS_ALPHABLENDENABLE, 1), RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), RS(D3DRS_DESTBLEND, D3DBLEND_ONE)}},
        {"SetCullMode", [] { shell::SetCullMode(D3DCULL_CW); }, {RS(D3DRS_CULLMODE, D3DCULL_CW)}},
        {"SetFillMode", [] { shell::SetFillMode(D3DFILL_WIREFRAME); }, {RS(D3DRS_FILLMODE, D3DFILL_WIREFRAME)}},
        {"SetShadeMode", [] { shell::SetShadeMode(D3DSHADE_GOURAUD); }, {RS(D3DRS_SHADEMODE, D3DSHADE_GOURAUD)}},
        {"SetFilter", [] { shell::SetFilter(1, D3DTEXF_LINEAR); },
         {Samp(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), Samp(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR)}},
        {"SetMipFilter on", [] { shell::SetMipFilter(0, 1); }, {Samp(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR)}},
        {"SetMipFilter 2 is off", [] { shell::SetMipFilter(0, 2); }, {Samp(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE)}},
        {"SetMipFilter off", [] { shell::SetMipFilter(1, 0); }, {Samp(1, D3DSAMP_MIPFILTER, D3DTEXF_NONE)}},
        {"SetDepthTest", [] { shell::SetDepthTest(1); }, {RS(D3DRS_ZENABLE, 1)}},
        {"SetDepthWrite", [] { shell::SetDepthWrite(0); }, {RS(D3DRS_ZWRITEENABLE, 0)}},
        {"SetLighting", [] { shell::SetLighting(1); }, {RS(D3DRS_LIGHTING, 1)}},
        {"SetSpecular", [] { shell::SetSpecular(1); }, {RS(D3DRS_SPECULARENABLE, 1)}},
        {"SetAlphaTest on", [] { shell::SetAlphaTest(1); },
         {RS(D3DRS_ALPHATESTENABLE, 1), RS(D3DRS_ALPHAREF, 1), RS(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL)}},
        {"SetAlphaTest off", [] { shell::SetAlphaTest(0); },
         {RS(D3DRS_ALPHATESTENABLE, 0), RS(D3DRS_ALPHAREF, 0), RS(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL)}},
        {"TextureCombineDefault", shell::TextureCombineDefault,
         {RS(D3DRS_LIGHTING, 0), RS(D3DRS_SPECULARENABLE, 0), Stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
          Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), Stage(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT),
          Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE), Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
          Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE),
          Stage(1, D3DTSS_COLORARG1, D3DTA_TEXTURE), Stage(1, D3DTSS_COLORARG2, D3DTA_CURRENT)}},
        {"SetDefaultDeviceStates", shell::SetDefaultDeviceStates,
         {RS(D3DRS_ZENABLE, 1), Samp(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), Samp(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR),
          Samp(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), Samp(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR),
          RS(D3DRS_CULLMODE, D3DCULL_NONE), RS(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
          Samp(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR)}},
    };
    testsupport::HeadlessDevice device;
    for (const auto& preset : cases) {
        // Drops the previous preset's calls, so each row sees its own.
        device.ClearCalls();
        preset.apply();
        EXPECT_EQ(Recorded(device), preset.expected) << preset.name;
    }
}

// Fast filtering (off by default) takes the nearest mip level in place of
// blending the two nearest, and reaches samplers whose mip filter is already on.
TEST(RenderStatePresets, FastFilteringPicksTheNearestMipLevel)
{
    testsupport::HeadlessDevice device;
    // The expectations below hold only if the switch starts off.
    ASSERT_FALSE(shell::FastFiltering());
    shell::SetMipFilter(1, 0);
    // Turns on the mip filter of sampler 0 and leaves that of sampler 1 off, so the switch has one
    // sampler of each kind to deal with.
    shell::SetDefaultDeviceStates();
    device.ClearCalls();
    shell::SetFastFiltering(true);
    // Sampler 1 is off and must get no call.
    EXPECT_EQ(Recorded(device), std::vector<StateCall>{Samp(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT)});
    device.ClearCalls();
    // The filters now swap roles: sampler 1 goes on, with the nearest level because the switch is
    // still set, and sampler 0 goes off.
    shell::SetMipFilter(1, 1);
    shell::SetMipFilter(0, 0);
    EXPECT_EQ(Recorded(device), (std::vector<StateCall>{Samp(1, D3DSAMP_MIPFILTER, D3DTEXF_POINT),
                                                         Samp(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE)}));
    device.ClearCalls();
    shell::SetFastFiltering(false);
    // Only sampler 1 is on by now, so it alone returns to blending.
    EXPECT_EQ(Recorded(device), std::vector<StateCall>{Samp(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR)});
    EXPECT_FALSE(shell::FastFiltering());
}

// There is nothing to compare: the test passes if none of these calls uses the null pointer.
TEST(RenderStatePresets, DoNothingWithoutADevice)
{
    IDirect3DDevice9* const previous = g_pD3DDevice;
    g_pD3DDevice = nullptr;
    shell::BlendAlpha();
    shell::SetAlphaTest(1);
    shell::TextureCombineDefault();
    shell::SetDefaultDeviceStates();
    g_pD3DDevice = previous;
}

TEST(Projection, FiftyDegreesFourByThreeFromTheNearAndFarDistances)
{
    testsupport::HeadlessDevice device;
    shell::g_graphicsSettings = shell::FixedGraphicsSettings();
    shell::SetProjection();

    // A reference into the global settings, so it shows the new matrix after each SetProjection.
    const Matrix4& p = shell::g_graphicsSettings.projection;
    const float h = 2.1445069f;  // cot(25 degrees)
    const float q = 500.0f / 498.0f;
    // Depth maps near 2 to 0 and far 500 to 1. At z = 2 the sum is 2q - 2q = 0; at z = 500 it is
    // 498q = 500, which divided by w = z = 500 gives 1.
    const float expected[4][4] = {{h / 1.3333334f, 0, 0, 0}, {0, h, 0, 0}, {0, 0, q, 1}, {0, 0, -q * 2.0f, 0}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(p.m[row][col], expected[row][col], 1e-5f) << row << col;

    const auto transforms = device.CallsNamed("SetTransform");
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms[0].args[0], double(D3DTS_PROJECTION));
    EXPECT_EQ(0, std::memcmp(&transforms[0].matrix, &p, sizeof p));

    // The window's size does not enter: the aspect stays 4:3.
    shell::g_graphicsSettings.width = 1920;
    shell::g_graphicsSettings.height = 1080;
    shell::SetProjection();
    // The record was copied before the resize, so this compares the new matrix with the first one.
    EXPECT_EQ(0, std::memcmp(&shell::g_graphicsSettings.projection, &transforms[0].matrix, sizeof p));
    shell::g_graphicsSettings = shell::FixedGraphicsSettings();
}

TEST(BackColor, PacksWithAlphaAlwaysOpaque)
{
    shell::GraphicsSettings settings = shell::FixedGraphicsSettings();
    EXPECT_EQ(shell::BackColorARGB(settings), 0xFF000000u);
    settings.backColor = Color{1.0f, 0.5f, 2.0f, 0.0f};
    // Red 1.0 gives FF, green 0.5 x 255 = 127.5 rounds up to 80, blue 2.0 is clamped to FF, and
    // the alpha of 0 is ignored.
    EXPECT_EQ(shell::BackColorARGB(settings), 0xFFFF80FFu);
}

std::vector<std::string> LogLinesAfterBanner(const testsupport::TempDir& dir)
{
    std::istringstream log(dir.Read("log.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    // The banner is five lines and an empty one. A log of six lines or fewer gives an empty list.
    return lines.size() > 6 ? std::vector<std::string>(lines.begin() + 6, lines.end()) : std::vector<std::string>{};
}

class InitGraphicsTest : public ::testing::Test {
protected:
    // The mode must be chosen before InitGraphics creates the device.
    void SetUp() override { SetDeviceMode(DeviceMode::Headless); }
    void TearDown() override
    {
        shell::ReleaseGraphics();
        SetDeviceMode(DeviceMode::OpenGL);
    }
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
};

TEST_F(InitGraphicsTest, LogsTheSettingsAndCreatesTheDevice)
{
    // No test code here starts the log, so the banner skipped below comes from this call as well.
    shell::InitGraphics(shell::FixedGraphicsSettings());

    const std::vector<std::string> expected = {
        "Fusewick v1.1",
        ">>>Inicializijem QUORL 1 Engine ",
        "Nastavenia:",
        "   Sirka: 800  Vyska: 600",
        "   Windowed: 0 ",
        "   Max: 500.00  Min: 2.00",
        "   BackColor: 0.000000 0.000000 0.000000",
        "   Format Obrazovky: 23 ",
        "   Format Textur: 21 ",
        "g_pD3D vytvorene",
        "inicializacia g_pD3D uspesna",
    };
    EXPECT_EQ(LogLinesAfterBanner(dir), expected);
    ASSERT_NE(g_pD3D, nullptr);
    ASSERT_NE(g_pD3DDevice, nullptr);
    DWORD normalize = 0;
    g_pD3DDevice->GetRenderState(D3DRS_NORMALIZENORMALS, &normalize);
    EXPECT_EQ(normalize, DWORD(TRUE));

    shell::ReleaseGraphics();
    EXPECT_EQ(g_pD3DDevice, nullptr);
    EXPECT_EQ(g_pD3D, nullptr);
    // The first release set both pointers to null, so this call and the one in TearDown must find
    // nothing to do.
    shell::ReleaseGraphics();  // nothing left to release
}

}  // namespace
