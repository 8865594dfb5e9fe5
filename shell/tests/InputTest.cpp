/*
 * Tests keyboard and mouse input from start-up to release, with a scripted keyboard in place of
 * the real one. Each simulated frame sets the held keys and then reads them, and the input state
 * compares them with the frame before to tell a held key from a newly pressed one. The scripted
 * keyboard and the log must be set up before InitInput, which uses both.
 */
#include "shell/Input.h"
#include "shell/Log.h"

#include "shell/platform/test_hooks.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetScriptedKeyboard(true);
        shell::LogStart();
        input.InitInput();
    }
    void TearDown() override
    {
        // Runs a second time after the test that releases by itself, so releasing twice must be
        // harmless.
        input.ReleaseInput();
        platform::SetScriptedKeyboard(false);
    }
    // Holds exactly these keys, then reads the keyboard as a frame does.
    void Frame(std::initializer_list<int> held)
    {
        // Keys stay down until cleared, so without this the keys of earlier frames would still be
        // held.
        platform::ClearScriptedKeys();
        for (int key : held) platform::SetScriptedKey(key, true);
        input.ReadKeyboard();
    }

    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    shell::InputState input;
};

TEST_F(InputTest, StartUpLogsEveryStep)
{
    const std::string expected =
        "Nastavujem Direct Input\n"
        "   m_pDirectInput vytvoreny\n"
        "   Klavesnica nastavena\n"
        "   Format klavesnice nastaveny\n"
        "   cooperative level pre klavesnicu nastaveny\n"
        "   Acquire klavesnica\n"
        "   Mys nastavena\n"
        "   Format myse nastavena\n"
        "   cooperative level pre mys nastaveny\n"
        "   Acquire mys\n";
    const std::string log = dir.Read("log.txt");
    // A shorter log would make the subtraction below wrap round, and substr would throw.
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
}

TEST_F(InputTest, HeldKeyIsNewlyPressedInItsFirstFrameOnly)
{
    // Frame by frame: keys held, and what RETURN and SPACE show afterwards.
    struct Step {
        std::initializer_list<int> held;
        int returnDown, returnPressed, spaceDown, spacePressed;
    };
    // Each key is tracked on its own: in the last step RETURN is merely still held while SPACE is
    // new.
    const Step steps[] = {
        {{}, 0, 0, 0, 0},
        {{DIK_RETURN, DIK_SPACE}, 1, 1, 1, 1},  // two keys down in one frame
        {{DIK_RETURN, DIK_SPACE}, 1, 0, 1, 0},
        {{DIK_RETURN}, 1, 0, 0, 0},
        {{}, 0, 0, 0, 0},
        {{DIK_RETURN}, 1, 1, 0, 0},  // pressed again
        {{DIK_RETURN, DIK_SPACE}, 1, 0, 1, 1},
    };
    int frame = 0;
    for (const Step& step : steps) {
        Frame(step.held);
        EXPECT_EQ(input.keyDown[DIK_RETURN], step.returnDown) << "frame " << frame;
        EXPECT_EQ(input.keyPressed[DIK_RETURN], step.returnPressed) << "frame " << frame;
        EXPECT_EQ(input.keyDown[DIK_SPACE], step.spaceDown) << "frame " << frame;
        EXPECT_EQ(input.keyPressed[DIK_SPACE], step.spacePressed) << "frame " << frame;
        ++frame;
    }
}

TEST_F(InputTest, FailedReadKeepsHeldKeysAndPressesNothing)
{
    Frame({DIK_A});
    input.keyboard->Unacquire();  // every read fails from here on
    // The script releases A and holds D, but the failed read sees neither. A stays down from the
    // first frame, and its pressed mark is cleared so that it does not fire twice.
    Frame({DIK_D});
    EXPECT_EQ(input.keyDown[DIK_A], 1);
    EXPECT_EQ(input.keyPressed[DIK_A], 0);
    EXPECT_EQ(input.keyDown[DIK_D], 0);
    EXPECT_EQ(input.keyPressed[DIK_D], 0);
}

TEST_F(InputTest, ReleaseLeavesNoDevicesAndReadsStaySafe)
{
    Frame({DIK_W});
    input.ReleaseInput();
    EXPECT_EQ(input.keyboard, nullptr);
    EXPECT_EQ(input.mouse, nullptr);
    EXPECT_EQ(input.m_pDirectInput, nullptr);
    Frame({});
    input.ReadMouse();
    // With no device left, the last known state stays, as after a failed read.
    EXPECT_EQ(input.keyDown[DIK_W], 1);
    EXPECT_EQ(input.mouseLeft, 0);
}

}  // namespace
