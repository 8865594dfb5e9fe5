// The players page, opened with TAB from the main menu: for each player,
// a person at the keyboard or the computer at one of three levels. UP and
// DOWN choose the row, LEFT and RIGHT the control (wrapping round), RETURN
// or TAB go back to the main menu. The choice holds for every match of the run.
#include "cpu/Opponents.h"
#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "screens/PageLayout.h"
#include "screens/ScreenDrawing.h"
#include "screens/Screens.h"
#include "shell/Input.h"
#include "shell/Settings.h"
#include "shell/platform/dinput.h"

#include <string>

using namespace math;

using namespace screens;

namespace {
constexpr const char* kControlCaptions[cpu::kMenuControlCount] = {"HUMAN", "CPU EASY", "CPU NORMAL", "CPU HARD"};
constexpr const char* kPlayerNames[2] = {"PLAYER 1", "PLAYER 2"};
constexpr float kCaptionX = 150.0f;  // pixels, left edge of the text
constexpr float kValueX = 490.0f;  // clear of the longest caption, "PLAYER 2  OWN KEYS"
constexpr float kRowY[2] = {270.0f, 320.0f};

bool Pressed(int key) { return shell::g_input.keyPressed[size_t(key)] != 0; }

int32_t Wrapped(int32_t value)
{
    return (value % cpu::kMenuControlCount + cpu::kMenuControlCount) % cpu::kMenuControlCount;
}
}  // namespace

// How the player walks, for the row's caption: the arrows or WASD while its
// walk keys are those, its own keys once the controls page changed them.
std::string screens::PlayersRowCaption(int player)
{
    const shell::PlayerKeys& keys = game::g_playerKeys[size_t(player)];
    const auto walksWith = [&keys](uint8_t left, uint8_t right, uint8_t up, uint8_t down) {
        return keys[shell::kWalkLeftKey] == left && keys[shell::kWalkRightKey] == right &&
               keys[shell::kWalkUpKey] == up && keys[shell::kWalkDownKey] == down;
    };
    const char* walk = walksWith(DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN) ? "ARROWS"
                       : walksWith(DIK_A, DIK_D, DIK_W, DIK_S)         ? "WASD"
                                                                       : "OWN KEYS";
    return std::string(kPlayerNames[player]) + "  " + walk;
}

void Screens::RunPlayers()
{
    DrawAt(gameLogo, 0.5f, 0.18f);
    DrawAtPixels(smallLogo, 65.0f, 582.0f);
    largeFont.color = kEntryColor;
    largeFont.DrawString(342.0f, 215.0f, "PLAYERS");
    for (int row = 0; row < 2; ++row) {
        largeFont.color = row == playersItem ? kChosenColor : kEntryColor;
        largeFont.DrawString(kCaptionX, kRowY[row], PlayersRowCaption(row));
        largeFont.DrawString(kValueX, kRowY[row], kControlCaptions[Wrapped(controlOption[size_t(row)])]);
    }
    largeFont.color = kEntryColor;
    largeFont.DrawString(120.0f, 420.0f, "LEFT RIGHT CHANGES  RETURN BACK");
    largeFont.Flush();

    if (Pressed(DIK_UP) || Pressed(DIK_DOWN)) {
        playersItem = 1 - playersItem;
        game::g_gameAssets.PlayMenuSound();
    }
    const int step = (Pressed(DIK_RIGHT) ? 1 : 0) - (Pressed(DIK_LEFT) ? 1 : 0);
    if (step != 0) {
        const size_t player = playersItem == 1 ? 1 : 0;
        int32_t& option = controlOption[player];
        option = Wrapped(option + step);
        // Kept for the next run: the file is written when the match starts or the game ends.
        shell::g_settings.current.drivers[player] = static_cast<shell::PlayerDriver>(option);
        game::g_gameAssets.PlayMenuSound();
    }
    if (Pressed(DIK_RETURN) || Pressed(DIK_TAB)) {
        inPlayers = 0;
        inMainMenu = 1;
        game::g_gameAssets.PlayMenuSound();
    }
}
