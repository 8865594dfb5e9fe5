// Start-up on a machine that lacks the graphics or the input: each failed
// step writes its own line to the log, byte for byte, and start-up goes on.
#include "shell/Graphics.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "shell/platform/faults.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

class StartUpFailures : public ::testing::Test {
protected:
    void SetUp() override { SetDeviceMode(DeviceMode::Headless); }
    void TearDown() override
    {
        platform::SetPlatformFaults(0);
        shell::ReleaseGraphics();
        SetDeviceMode(DeviceMode::OpenGL);
    }
    // The log's text after its start, as bytes.
    std::string LogAfter(const std::string& marker) const
    {
        std::ifstream file(dir.Path() / "log.txt", std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const size_t at = log.find(marker);
        return at == std::string::npos ? log : log.substr(at);
    }
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
};

TEST_F(StartUpFailures, GraphicsWithoutTheDirect3DObjectOrTheDevice)
{
    struct Case {
        unsigned faults;
        const char* lines;  // after the settings
    };
    const Case cases[] = {
        {platform::kFailDirect3D, "Nemozno vytvorit g_pD3D\nchyba pri inicializacii g_pD3D\n"},
        {platform::kFailDevice, "g_pD3D vytvorene\nchyba pri inicializacii g_pD3D\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        platform::SetPlatformFaults(c.faults);
        shell::InitGraphics(shell::FixedGraphicsSettings());
        EXPECT_EQ(LogAfter("   Format Textur: 21 \n"), std::string("   Format Textur: 21 \n") + c.lines);
        EXPECT_EQ(g_pD3DDevice, nullptr);
        EXPECT_EQ(g_pD3D != nullptr, c.faults == platform::kFailDevice);
        shell::ReleaseGraphics();
        EXPECT_EQ(g_pD3D, nullptr);
    }
}

TEST_F(StartUpFailures, InputLogsEachFailedStepAndGoesOn)
{
    // The first line carries a Windows-1250 letter: t with caron is the byte 0x9D.
    const std::string noInputObject = std::string("   Nepodarilo sa vytvori") + '\x9D' + " m_pDirectInput\n";
    // Without a device, each of its steps fails and nothing is acquired.
    const std::string noDevices =
        "   Nepodarilo sa nastavit klavesnicu\n"
        "   Nepodarilo sa nastavit format klavesnice\n"
        "   nepodarilo sa nastavit ccoperative level pre klavesnicu\n"
        "   Nepodarilo sa nastavit mys \n"
        "   Nepodarilo sa nastavit formaty mysi\n"
        "   nepodarilo sa nastavit ccoperative level pre mys\n";
    struct Case {
        unsigned faults;
        std::string log;
        bool devices;  // both devices exist afterwards
    };
    const Case cases[] = {
        {platform::kFailDirectInput, "Nastavujem Direct Input\n" + noInputObject + noDevices, false},
        {platform::kFailInputDevice, "Nastavujem Direct Input\n   m_pDirectInput vytvoreny\n" + noDevices, false},
        // A device that exists is acquired even when its set-up failed.
        {platform::kFailDataFormat | platform::kFailCooperativeLevel,
         "Nastavujem Direct Input\n"
         "   m_pDirectInput vytvoreny\n"
         "   Klavesnica nastavena\n"
         "   Nepodarilo sa nastavit format klavesnice\n"
         "   nepodarilo sa nastavit ccoperative level pre klavesnicu\n"
         "   Acquire klavesnica\n"
         "   Mys nastavena\n"
         "   Nepodarilo sa nastavit formaty mysi\n"
         "   nepodarilo sa nastavit ccoperative level pre mys\n"
         "   Acquire mys\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        platform::SetPlatformFaults(c.faults);
        shell::LogStart();
        shell::InputState input;
        input.InitInput();
        EXPECT_EQ(LogAfter("Nastavujem"), c.log);
        EXPECT_EQ(input.keyboard != nullptr, c.devices);
        EXPECT_EQ(input.mouse != nullptr, c.devices);
        // Reading without devices leaves every key up.
        input.ReadKeyboard();
        input.ReadMouse();
        EXPECT_EQ(input.keyDown[DIK_RETURN], 0);
        input.ReleaseInput();
        EXPECT_EQ(input.keyboard, nullptr);
    }
}

}  // namespace
