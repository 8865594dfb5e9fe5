// Game controllers on the real game (OpenGL under a private X server, where
// controllers are read): virtual joysticks SDL attaches in-process, given a
// button mapping as a real controller gets one from SDL's database, drive
// the menu and a round, come and go mid-round, and play a match whose replay
// verifies. A device with no mapping is refused with one log line.
#include "shell/loop/tests/ReplayFixtures.h"

#include "shell/platform/controllers.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace math;

namespace {

using replaytest::GameFolder;

// The buttons of the mapping given to the test's controllers (SDL's usual
// numbering for a virtual controller).
enum PadButton { kSouth = 0, kBack = 4, kStart = 6, kDpadUp = 11, kDpadDown = 12, kDpadLeft = 13, kDpadRight = 14 };
constexpr int kAxisMax = 32767;

// A virtual joystick, plugged in at construction and pulled out at Unplug or
// destruction. With `mapped` SDL is given a game controller mapping for it;
// without, it is a device SDL knows no buttons of. A mapping is found by the
// joystick's GUID, which holds only the first nine bytes of a virtual one's
// name: pads that are to be told apart differ in those.
class Pad {
public:
    Pad(const char* name, bool mapped)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;  // so SDL makes up no mapping of its own
        desc.naxes = 6;
        desc.nbuttons = 15;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return;
        if (mapped) {
            char guid[33];
            SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
            std::string mapping = guid;
            mapping.replace(4, 4, "0000");  // the name's check sum, which mappings leave out
            mapping += std::string(",") + name +
                                        ",a:b0,b:b1,x:b2,y:b3,back:b4,start:b6,dpup:b11,dpdown:b12,dpleft:b13,"
                                        "dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3";
            m_mapped = SDL_GameControllerAddMapping(mapping.c_str()) >= 0;
        }
        m_joystick = SDL_JoystickOpen(index);
        if (m_joystick) m_id = SDL_JoystickInstanceID(m_joystick);
    }
    ~Pad() { Unplug(); }
    Pad(const Pad&) = delete;
    Pad& operator=(const Pad&) = delete;

    bool Plugged() const { return m_joystick != nullptr; }
    bool Mapped() const { return m_mapped; }
    void Button(int button, bool down) { SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0); }
    void Stick(int x, int y)
    {
        SDL_JoystickSetVirtualAxis(m_joystick, 0, Sint16(x));
        SDL_JoystickSetVirtualAxis(m_joystick, 1, Sint16(y));
    }
    void Unplug()
    {
        if (!m_joystick) return;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == m_id) SDL_JoystickDetachVirtual(index);
        SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
    }

private:
    SDL_Joystick* m_joystick = nullptr;
    SDL_JoystickID m_id = -1;
    bool m_mapped = false;
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The keys down after the last frame.
std::vector<int> KeysDown()
{
    std::vector<int> keys;
    for (int k = 0; k < 256; ++k)
        if (shell::g_input.keyDown[size_t(k)]) keys.push_back(k);
    return keys;
}

class Controllers : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_display.Running()) GTEST_SKIP() << "Xvfb can't start";
        m_driver.emplace(m_folder.Path(), DeviceMode::OpenGL);
        if (!g_pD3DDevice || g_pD3DDevice->IsHeadless()) GTEST_SKIP() << "no OpenGL device";
        m_driver->Frames(3);
        m_driver->Press(DIK_SPACE);  // past the opening
    }
    void TearDown() override
    {
        if (m_driver) m_driver->ShutDown();
    }

    TestDriver& Driver() { return *m_driver; }
    // The frames until the match has begun, with nothing held.
    void StartRound()
    {
        screens::g_screens.selectedItem = screens::kStartItem;
        Driver().Press(DIK_RETURN);
        ASSERT_EQ(screens::g_screens.inMenu, 0);
    }

    testsupport::XvfbServer m_display;
    GameFolder m_folder;
    std::optional<TestDriver> m_driver;
};

TEST_F(Controllers, AControllerAloneWorksTheMenuAndARoundTakesUpAndDropsOneMidRound)
{
    Pad first("Pad One", true);
    ASSERT_TRUE(first.Plugged() && first.Mapped()) << SDL_GetError();
    Driver().Frame();
    EXPECT_STREQ(platform::AssignedControllerName(0), "Pad One");
    EXPECT_STREQ(platform::AssignedControllerName(1), "");
    EXPECT_EQ(Count(Driver().Log(), "Herny ovladac Pad One pripojeny ako hrac 1\n"), 1u) << Driver().Log();

    // The menu: D-pad and stick choose and change, Start starts.
    ASSERT_EQ(screens::g_screens.selectedItem, screens::kStartItem);
    auto tap = [&](auto press, auto release) {
        press();
        Driver().Frame();
        release();
        Driver().Frame();
    };
    tap([&] { first.Button(kDpadDown, true); }, [&] { first.Button(kDpadDown, false); });
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kBonusItem);
    const int32_t bonuses = screens::g_screens.bonusOption;
    tap([&] { first.Button(kDpadRight, true); }, [&] { first.Button(kDpadRight, false); });
    EXPECT_EQ(screens::g_screens.bonusOption, bonuses + 1);
    tap([&] { first.Stick(0, 7000); }, [&] { first.Stick(0, 0); });  // inside the dead zone
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kBonusItem);
    tap([&] { first.Stick(-3000, -kAxisMax); }, [&] { first.Stick(0, 0); });
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kStartItem);
    tap([&] { first.Button(kStart, true); }, [&] { first.Button(kStart, false); });
    ASSERT_EQ(screens::g_screens.inMenu, 0) << "Start did not start the match";

    // The round: the first player walks by the stick (LEFT walks toward +x).
    const Vector3 start0 = game::g_gameWorld.players[0].position;
    first.Stick(-kAxisMax, 0);
    Driver().Frames(10);
    EXPECT_GT(game::g_gameWorld.players[0].position.x, start0.x + 1.0f);
    first.Stick(0, 0);

    // A second controller plugged in mid-round plays for the second player
    // at once: its own keys, UP walks toward -z, the south button drops its bomb.
    Pad second("Pad Two", true);
    second.Button(kDpadUp, true);
    Driver().Frame();
    EXPECT_STREQ(platform::AssignedControllerName(1), "Pad Two");
    EXPECT_EQ(screens::g_screens.inMenu, 0);
    EXPECT_EQ(*loop::g_modeFlags.exitPrompt, 0) << "no pause";
    EXPECT_EQ(KeysDown(), (std::vector<int>{DIK_W}));
    const float startZ = game::g_gameWorld.players[1].position.z;
    Driver().Frames(10);
    EXPECT_LT(game::g_gameWorld.players[1].position.z, startZ - 1.0f);
    second.Button(kSouth, true);
    Driver().Frame();
    EXPECT_EQ(game::g_gameWorld.players[1].bombsPlaced, 1);

    // Pulled out while holding UP and the south button: both let go in the next frame.
    second.Unplug();
    Driver().Frame();
    EXPECT_STREQ(platform::AssignedControllerName(1), "");
    EXPECT_EQ(KeysDown(), std::vector<int>{});
    EXPECT_EQ(Count(Driver().Log(), "Herny ovladac Pad Two hraca 2 odpojeny\n"), 1u) << Driver().Log();
    const Vector3 stopped = game::g_gameWorld.players[1].position;
    Driver().Frames(5);
    EXPECT_EQ(game::g_gameWorld.players[1].position.z, stopped.z);
    // The keyboard still walks both players, beside the controller still in.
    const Vector3 before0 = game::g_gameWorld.players[0].position;
    Driver().Frames(5, {DIK_S, DIK_LEFT});
    EXPECT_GT(game::g_gameWorld.players[1].position.z, stopped.z + 0.5f);
    EXPECT_GT(game::g_gameWorld.players[0].position.x, before0.x + 0.5f);

    // Back is ESC: the exit prompt; Start there is RETURN, back to the menu.
    tap([&] { first.Button(kBack, true); }, [&] { first.Button(kBack, false); });
    EXPECT_EQ(*loop::g_modeFlags.exitPrompt, 1);
    tap([&] { first.Button(kStart, true); }, [&] { first.Button(kStart, false); });
    EXPECT_EQ(screens::g_screens.inMenu, 1);
}

// Each control's keys, for the second player in a round (W A S D and Left
// Ctrl) and in the menus (the arrows, nothing for the south button). The
// stick's dead zone is a circle of a quarter of its travel (8192); beyond
// it the stick holds the one direction pushed furthest.
TEST_F(Controllers, EachControlHoldsItsPlayersKeyAndTheStickOneDirectionPastItsDeadZone)
{
    Pad first("Pad One", true);
    Pad second("Pad Two", true);
    struct Case {
        int x, y;
        int button;  // -1: none
        std::vector<int> round;  // the keys held in a round
        std::vector<int> menu;   // and in the menus
    };
    const Case cases[] = {
        {0, 0, -1, {}, {}},
        {8000, 0, -1, {}, {}},
        {5700, 5700, -1, {}, {}},              // 8061 from the centre
        {6000, 6000, -1, {DIK_D}, {DIK_RIGHT}},  // 8485: past it, a tie walks across
        {8200, 0, -1, {DIK_D}, {DIK_RIGHT}},
        {-kAxisMax - 1, 0, -1, {DIK_A}, {DIK_LEFT}},
        {0, -9000, -1, {DIK_W}, {DIK_UP}},
        {20000, 21000, -1, {DIK_S}, {DIK_DOWN}},
        {-21000, 20000, -1, {DIK_A}, {DIK_LEFT}},
        {0, 0, kDpadUp, {DIK_W}, {DIK_UP}},
        {0, 0, kDpadLeft, {DIK_A}, {DIK_LEFT}},
        {0, 0, kDpadRight, {DIK_D}, {DIK_RIGHT}},
        {0, 0, kDpadDown, {DIK_S}, {DIK_DOWN}},
        {0, 0, kSouth, {DIK_LCONTROL}, {}},
        {0, 0, kStart, {DIK_RETURN}, {DIK_RETURN}},
        {0, 0, kBack, {DIK_ESCAPE}, {DIK_ESCAPE}},
        {kAxisMax, 0, kDpadUp, {DIK_W, DIK_D}, {DIK_UP, DIK_RIGHT}},  // the D-pad and the stick together
    };
    auto hold = [&](const Case& c, bool down) {
        second.Stick(down ? c.x : 0, down ? c.y : 0);
        if (c.button >= 0) second.Button(c.button, down);
    };
    auto sorted = [](std::vector<int> keys) {
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    for (const Case& c : cases) {
        hold(c, true);
        screens::g_screens.selectedItem = screens::kHelpItem;  // RETURN there opens a page, which ESC closes
        Driver().Frame();
        EXPECT_EQ(KeysDown(), sorted(c.menu)) << "menu, stick " << c.x << "," << c.y << " button " << c.button;
        hold(c, false);
        Driver().Frame();
        screens::g_screens.inHelp = 0;
        screens::g_screens.inMainMenu = 1;
    }
    StartRound();
    for (const Case& c : cases) {
        if (c.button == kBack || c.button == kStart) continue;  // the exit prompt would take the round
        hold(c, true);
        Driver().Frame();
        EXPECT_EQ(KeysDown(), sorted(c.round)) << "round, stick " << c.x << "," << c.y << " button " << c.button;
        hold(c, false);
        Driver().Frame();
    }
}

TEST_F(Controllers, ADeviceWithoutAMappingIsIgnoredWithOneLogLine)
{
    Pad bare("Bare Stick", false);
    ASSERT_TRUE(bare.Plugged()) << SDL_GetError();
    for (int button : {kSouth, kBack, kStart, kDpadUp, kDpadDown, kDpadLeft, kDpadRight}) bare.Button(button, true);
    bare.Stick(kAxisMax, kAxisMax);
    Driver().Frames(5);
    EXPECT_EQ(KeysDown(), std::vector<int>{});
    EXPECT_STREQ(platform::AssignedControllerName(0), "");
    const std::string line = "chyba: herny ovladac Bare Stick nema mapovanie tlacidiel, nepouziva sa\n";
    EXPECT_EQ(Count(Driver().Log(), line), 1u) << Driver().Log();

    // A name is logged in printable ASCII, whatever bytes the device reports.
    Pad odd("Odd\tName\xC3\xA9\x7F!", false);
    Driver().Frame();
    EXPECT_EQ(Count(Driver().Log(), "chyba: herny ovladac Odd?Name???! nema mapovanie tlacidiel, nepouziva sa\n"), 1u)
        << Driver().Log();

    // It holds no player's place: a controller plugged in after it is the first player's.
    Pad pad("Pad One", true);
    pad.Button(kDpadDown, true);
    Driver().Frames(5);
    EXPECT_STREQ(platform::AssignedControllerName(0), "Pad One");
    EXPECT_EQ(KeysDown(), std::vector<int>{DIK_DOWN});
    EXPECT_EQ(Count(Driver().Log(), line), 1u) << Driver().Log();
}

// Past two, a controller waits unopened; it takes the place a pulled one leaves.
TEST_F(Controllers, AThirdControllerWaitsForAFreePlayer)
{
    Pad first("Pad One", true);
    Pad second("Pad Two", true);
    Pad third("Pad Three", true);
    third.Button(kDpadUp, true);
    Driver().Frame();
    EXPECT_STREQ(platform::AssignedControllerName(0), "Pad One");
    EXPECT_STREQ(platform::AssignedControllerName(1), "Pad Two");
    EXPECT_EQ(KeysDown(), std::vector<int>{});
    EXPECT_EQ(Driver().Log().find("Pad Three"), std::string::npos);
    first.Unplug();
    Driver().Frame();
    EXPECT_STREQ(platform::AssignedControllerName(0), "Pad Three");
    EXPECT_STREQ(platform::AssignedControllerName(1), "Pad Two");
    EXPECT_EQ(KeysDown(), std::vector<int>{DIK_UP});
    EXPECT_NE(Driver().Log().find("Herny ovladac Pad One hraca 1 odpojeny\n"
                                  "Herny ovladac Pad Three pripojeny ako hrac 1\n"),
              std::string::npos)
        << Driver().Log();
}

// The replay records the keys the rules read, whoever held them: a match
// played with controllers (one plugged in mid-round) verifies bit for bit.
TEST_F(Controllers, AMatchPlayedWithControllersVerifiesFromItsReplay)
{
    Pad first("Pad One", true);
    screens::g_screens.winsOption = 1;
    Driver().Frame();
    StartRound();
    // Each drops a bomb where it starts and walks away from it along its free edge.
    std::optional<Pad> second;
    for (int frame = 0; frame < 240 && game::g_match.roundOver == 0; ++frame) {
        if (frame == 30) second.emplace("Pad Two", true);
        if (frame == 200) second->Unplug();
        first.Button(kSouth, frame == 0);
        first.Stick(frame >= 1 && frame <= 60 ? -kAxisMax : 0, 0);
        if (second && second->Plugged()) {
            second->Button(kSouth, frame == 40);
            second->Button(kDpadUp, frame > 40 && frame <= 100);
        }
        Driver().Frame({}, 1000.0 / 30.0);
    }
    EXPECT_GT(game::g_gameWorld.players[0].position.x, 5.0f) << "the first player walked";
    EXPECT_LT(game::g_gameWorld.players[1].position.z, 115.0f) << "the second player walked";
    // Left by the controller: through the exit prompt, or on from a scoreboard first.
    for (int frame = 0; frame < 600 && screens::g_screens.inMenu == 0; frame += 2) {
        const bool prompt = game::g_match.roundOver == 0 && game::g_match.matchOver == 0 && *loop::g_modeFlags.exitPrompt == 0;
        const int button = prompt ? kBack : kStart;
        first.Button(button, true);
        Driver().Frame();
        first.Button(button, false);
        Driver().Frame();
    }
    ASSERT_EQ(screens::g_screens.inMenu, 1);
    Driver().ShutDown();
    const std::vector<std::filesystem::path> saved = game::ListReplays(m_folder.Replays());
    ASSERT_EQ(saved.size(), 1u) << Driver().Log();
    const replaytest::VerifyRun run = replaytest::RunVerify(m_folder.Path(), saved[0]);
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
