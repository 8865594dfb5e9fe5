// The DirectInput stand-in: keys by physical position, the mouse, the script.
#include "shell/platform/test_hooks.h"
#include "shell/tests/PlatformTestWindow.h"

#include "shell/platform/dinput.h"
#include "shell/platform/keymap.h"
#include "shell/platform/sdl_window.h"

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

TEST(PlatformKeyMap, GameKeysHaveTheirDirectInputCodes)
{
    // Each row pairs a physical key with the code it must give. The first rows spell the codes as
    // plain numbers, so a wrong DIK_ constant can't hide a wrong mapping; the last row expects 0,
    // the answer for a key without a code.
    struct Case {
        SDL_Scancode scancode;
        int dik;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_1, 2},      {SDL_SCANCODE_2, 3},      {SDL_SCANCODE_3, 4},
        {SDL_SCANCODE_4, 5},      {SDL_SCANCODE_5, 6},      {SDL_SCANCODE_6, 7},      {SDL_SCANCODE_7, 8},
        {SDL_SCANCODE_W, 17},     {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_LCTRL, 29}, {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_S, 31},     {SDL_SCANCODE_D, 32},     {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_UP, 200},   {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205}, {SDL_SCANCODE_DOWN, 208},
        // and the rest of the keyboard, e.g.:
        {SDL_SCANCODE_F1, DIK_F1}, {SDL_SCANCODE_F12, DIK_F12}, {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
        {SDL_SCANCODE_RALT, DIK_RMENU}, {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102}, {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
        {SDL_SCANCODE_VOLUMEUP, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::DikCodeOfScancode(c.scancode), c.dik) << SDL_GetScancodeName(c.scancode);
}

TEST(PlatformKeyMap, EveryKeyOfTheMainBlockHasItsOwnCode)
{
    // Counts, per DIK code, how many scancodes map to it; slot 0 gathers those that map to
    // nothing.
    std::array<int, 256> users{};
    // NONUSHASH is left out because ISO keyboards send it for the same physical key that others
    // report as BACKSLASH, so it isn't a separate key.
    for (int scancode = SDL_SCANCODE_A; scancode <= SDL_SCANCODE_KP_PERIOD; ++scancode)
        if (scancode != SDL_SCANCODE_NONUSHASH) ++users[platform::DikCodeOfScancode(scancode)];
    // At most one, not exactly one: codes that no scancode in this range uses stay at 0.
    for (int dik = 1; dik < 256; ++dik) EXPECT_LE(users[dik], 1) << "DIK code " << dik;
    EXPECT_EQ(users[0], 0);
}

class PlatformInputTest : public platformtest::RealWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(false);
        // A skip or a failed ASSERT inside OpenWindow returns only from that function, so it has
        // to be checked here before the window is used.
        if (IsSkipped() || HasFatalFailure()) return;
        DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, reinterpret_cast<void**>(&m_input),
                           nullptr);
        m_input->CreateDevice(GUID_SysKeyboard, &m_keyboard, nullptr);
        // The format goes before Acquire, as DirectInput requires; this one makes the state a
        // 256-byte array indexed by DIK code.
        m_keyboard->SetDataFormat(&c_dfDIKeyboard);
        m_keyboard->Acquire();
        m_input->CreateDevice(GUID_SysMouse, &m_mouse, nullptr);
        m_mouse->SetDataFormat(&c_dfDIMouse);
        m_mouse->Acquire();
        // X sends key events to the focused window, so focus is set before a test presses
        // anything, and the pump takes in the resulting events.
        SDL_SetWindowInputFocus(platform::SdlWindowOf(m_window));
        PumpAll();
    }

    // Runs even when SetUp stopped early, hence the null checks. The devices go first, then the
    // interface that made them, and the base class destroys the window last.
    void TearDown() override
    {
        if (m_keyboard) m_keyboard->Release();
        if (m_mouse) m_mouse->Release();
        if (m_input) m_input->Release();
        RealWindowTest::TearDown();
    }

    // Runs xdotool against our X server, then lets the window system's events in.
    bool Xdotool(const std::string& arguments)
    {
        const std::string command = "DISPLAY=" + m_xvfb->Display() + " xdotool " + arguments;
        // Zero means xdotool ran and succeeded; if it isn't installed the shell returns a nonzero
        // status and the caller's ASSERT_TRUE stops the test.
        const bool ran = std::system(command.c_str()) == 0;
        // The events arrive through the X server asynchronously, so an immediate pump could find
        // none yet.
        SDL_Delay(100);
        PumpAll();
        return ran;
    }

    std::array<BYTE, 256> Keys()
    {
        std::array<BYTE, 256> keys{};
        EXPECT_EQ(m_keyboard->GetDeviceState(256, keys.data()), DI_OK);
        return keys;
    }

    IDirectInput8A* m_input = nullptr;
    IDirectInputDevice8A* m_keyboard = nullptr;
    IDirectInputDevice8A* m_mouse = nullptr;
};

TEST_F(PlatformInputTest, KeysHeldOnTheKeyboardReadAsDown)
{
    // No keyup is sent, so the keys stay held after xdotool exits.
    ASSERT_TRUE(Xdotool("keydown w keydown Right keydown Control_R"));
    auto keys = Keys();
    EXPECT_EQ(keys[DIK_W], 0x80);
    EXPECT_EQ(keys[DIK_RIGHT], 0x80);
    EXPECT_EQ(keys[DIK_RCONTROL], 0x80);
    EXPECT_EQ(keys[DIK_S], 0);
    ASSERT_TRUE(Xdotool("keyup w keyup Right keyup Control_R"));
    keys = Keys();
    EXPECT_EQ(keys[DIK_W], 0);
    EXPECT_EQ(keys[DIK_RIGHT], 0);
}

TEST_F(PlatformInputTest, AltEnterTogglesFullScreenAndIsNoReturnPress)
{
    ASSERT_TRUE(Xdotool("keydown Alt_L keydown Return"));
    EXPECT_TRUE(IsFullScreenWindow(m_window));
    // RETURN is still physically held here, yet it must read as up because the toggle consumed it;
    // Alt stays visible.
    EXPECT_EQ(Keys()[DIK_RETURN], 0);
    EXPECT_EQ(Keys()[DIK_LMENU], 0x80);
    ASSERT_TRUE(Xdotool("keyup Return keyup Alt_L keydown Return"));
    EXPECT_EQ(Keys()[DIK_RETURN], 0x80);  // a plain RETURN afterwards counts again
    Xdotool("keyup Return");
}

TEST_F(PlatformInputTest, MouseButtonsMotionAndWheelSinceTheLastRead)
{
    DIMOUSESTATE state;
    // Motion and wheel are reported relative to the previous read, so this one discards whatever
    // built up during SetUp.
    ASSERT_EQ(m_mouse->GetDeviceState(sizeof state, &state), DI_OK);
    // Button 4 is X's wheel-up, and each click is one notch of 120, so two give 240. Starting from
    // mid-window also leaves room for the small relative move below.
    ASSERT_TRUE(Xdotool("mousemove 400 300 mousedown 1 click 4 click 4"));
    ASSERT_EQ(m_mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    EXPECT_EQ(state.rgbButtons[1], 0);
    EXPECT_EQ(state.lZ, 240);  // two notches away from the player
    ASSERT_TRUE(Xdotool("mousemove_relative 7 -3"));
    ASSERT_EQ(m_mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 7);
    EXPECT_EQ(state.lY, -3);
    // The previous read used up the wheel movement, so it must not show again.
    EXPECT_EQ(state.lZ, 0);
    Xdotool("mouseup 1");
}

TEST_F(PlatformInputTest, TheScriptReplacesTheKeyboard)
{
    platform::SetScriptedKeyboard(true);
    platform::SetScriptedKey(DIK_SPACE, true);
    const auto keys = Keys();
    EXPECT_EQ(keys[DIK_SPACE], 0x80);
    EXPECT_EQ(keys[DIK_W], 0);
    // The switch isn't part of the fixture, so it is turned off here for later tests to read the
    // real keyboard.
    platform::SetScriptedKeyboard(false);
}

}  // namespace
