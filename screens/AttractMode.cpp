// Attract mode: the main menu left alone for 30 s gives way to a match of
// two computer players behind a "press any key" caption; any key brings the
// menu back. The scoreboard waits for nobody: the next round starts after a
// few seconds, and the score starts again once a player has won the match.
#include "cpu/Opponents.h"
#include "game/GameWorld.h"
#include "screens/OnlinePage.h"
#include "screens/ReplaysPage.h"
#include "screens/SettingsPages.h"
#include "screens/ScreenDrawing.h"
#include "screens/Screens.h"
#include "shell/FrameClock.h"
#include "shell/Input.h"
#include "shell/RenderStates.h"
#include "shell/platform/win.h"

#include <algorithm>
#include <cmath>

using namespace screens;

namespace {
constexpr float kMenuIdleMs = 30000.0f;
constexpr float kScoreboardMs = 3500.0f;  // the scoreboard fades in and holds, then the next round begins
constexpr const char* kCaption = "PRESS ANY KEY";
constexpr float kCaptionX = 400.0f - 13.0f * 16.5f / 2.0f;  // 13 glyphs of 22 pixels, three quarters apart
constexpr float kCaptionY = 540.0f;
constexpr float kBlinkCycleMs = 1200.0f;  // the caption blinks: shown for kBlinkOnMs of every cycle
constexpr float kBlinkOnMs = 900.0f;

bool AnyKeyPressed()
{
    return std::any_of(shell::g_input.keyPressed.begin(), shell::g_input.keyPressed.end(), [](uint8_t key) { return key != 0; });
}

// Any key down on the keyboard itself. The computer players' keys, written
// into the input after it was read, hide a person's press of the same key
// from the newly-pressed test while they hold it; nobody holds a key when
// the show starts, so a key down is a person's.
bool AnyKeyDown()
{
    return std::any_of(shell::g_input.rawKeys.begin(), shell::g_input.rawKeys.end(), [](uint8_t key) { return (key & 0x80) != 0; });
}
}  // namespace

void Screens::WatchAttract()
{
    const float frameMs = shell::g_frameClock.FrameMs(1.0f);
    if (inAttract == 1) {
        if (AnyKeyPressed() || AnyKeyDown()) {
            inAttract = 0;
            inMenu = 1;
            game::g_match.roundOver = 0;
            roundEndTimer = 0.0f;
            exitPrompt = 0;
            game::g_match.matchOver = 0;
            menuIdleMs = 0.0f;
            cpu::g_opponents.SetControls(static_cast<cpu::Control>(controlOption[0]),
                                         static_cast<cpu::Control>(controlOption[1]), 0);
            shell::g_input.keyPressed.fill(0);  // the key only ends the show
            return;
        }
        if (game::g_match.roundOver == 0) return;
        attractRoundEndMs += frameMs;
        if (attractRoundEndMs < kScoreboardMs) return;
        attractRoundEndMs = 0.0f;
        if (game::g_match.roundWins[0] >= game::g_gameWorld.winsNeeded || game::g_match.roundWins[1] >= game::g_gameWorld.winsNeeded)
            game::g_match.roundWins = {0, 0};
        game::g_match.roundOver = 0;
        roundEndTimer = 0.0f;
        game::g_gameWorld.SetupLevel();
        return;
    }
    // A host waiting on the play online page is not an idle menu.
    const bool waiting = inMenu == 1 && inMainMenu == 1 && inIntro == 0 && !g_replaysPage.open &&
                         !g_controlsPage.open && !g_optionsPage.open && !g_onlinePage.open;
    menuIdleMs = waiting && !AnyKeyPressed() ? menuIdleMs + frameMs : 0.0f;
    if (menuIdleMs <= kMenuIdleMs) return;
    menuIdleMs = 0.0f;
    attractRoundEndMs = 0.0f;
    StartMatch();
    cpu::g_opponents.SetControls(cpu::Control::Hard, cpu::Control::Normal, timeGetTime());
    inAttract = 1;
}

void Screens::DrawAttractCaption()
{
    if (inAttract != 1) return;
    if (std::fmod(menuIdleMs, kBlinkCycleMs) < kBlinkOnMs) {
        shell::BlendAlpha();
        // A red shadow under yellow letters, as the exit prompt.
        largeFont.color = kRed;
        largeFont.DrawString(kCaptionX - 2.0f, kCaptionY - 2.0f, kCaption);
        largeFont.color = kYellow;
        largeFont.DrawString(kCaptionX, kCaptionY, kCaption);
        largeFont.Flush();
        shell::BlendOff();
    }
    menuIdleMs += shell::g_frameClock.FrameMs(1.0f);  // the blink's clock while the show runs
}
