#pragma once
// Every picture and font of the menu and of the screens shown over the game,
// with the state of the menu and of those screens. The frame loop and the
// screens' own operations read and write the state fields directly; where the
// match stands (round wins, round over, match over) is the game's MatchState.
// The pictures are loaded once and never change.
//
// Positions are in pixels of the 800 x 600 back buffer, y down; panels are
// placed by their centre, text by the top-left corner of its first glyph.
#include "overlay/BitmapFont.h"
#include "shell/DeviceResource.h"
#include "overlay/ScreenPanel.h"
#include "shell/platform/d3dx9.h"
#include "shell/platform/win.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace screens {

// The system-font text writer, released with its owner.
using TextWriterHandle = std::unique_ptr<ID3DXFont, shell::DeviceRelease>;

// The main menu's items, by `selectedItem`.
enum MenuItem : int32_t {
    kStartItem = 0,
    kBonusItem = 1,
    kWinsItem = 2,
    kWallsItem = 3,
    kHelpItem = 4,
    kCreditsItem = 5,
    kExitItem = 6,
};
inline constexpr int32_t kMenuItemCount = 7;

class Screens {
public:
    // Loads the 25 panels, the two bitmap fonts, the text writer and the
    // credits' backdrop, each
    // logging its own outcome (a picture that fails leaves its panel
    // untextured and the rest loads), then sets the state to a fresh start:
    // the opening sequence runs and the options hold their defaults.
    // `inMenu` is left to the caller.
    void LoadScreens();
    // Lets every picture and font go, in the reverse order of the fields;
    // called before the device goes.
    void Release();

    // One menu frame: the first of the opening, main menu, help and credits
    // whose flag is set reads its keys and draws itself.
    void RunMenu();
    // Copies the options into the game world (raising the walls so that every
    // bonus has a crate of its own), clears the score and sets up the first round.
    void StartMatch();

    // The screens over the game, in the frame's order. The status display is
    // drawn while the winner screen is not up; each of the others returns at
    // once while its flag is 0.
    void DrawStatus();
    void DrawMatchWinner();
    void DrawRoundEnd();
    void DrawExitPrompt();

    // Attract mode. Runs every frame after the keyboard is read: after 30 s
    // untouched in the main menu it starts a match of two computer players;
    // any key then ends it and returns to the menu, the key doing nothing
    // else. Its rounds follow each other without RETURN.
    void WatchAttract();
    // "PRESS ANY KEY" over the attract match; nothing otherwise.
    void DrawAttractCaption();

    overlay::ScreenPanel gameLogo;
    overlay::ScreenPanel makerLogo;   // the opening sequence
    overlay::ScreenPanel smallLogo;   // bottom-left corner of the menu pages
    overlay::ScreenPanel startItem;
    overlay::ScreenPanel bonusItem;
    overlay::ScreenPanel winsItem;
    overlay::ScreenPanel wallsItem;
    overlay::ScreenPanel helpItem;
    overlay::ScreenPanel creditsItem;
    overlay::ScreenPanel exitItem;
    overlay::ScreenPanel keyboardPicture;
    overlay::ScreenPanel programHeading;
    overlay::ScreenPanel artHeading;
    overlay::ScreenPanel musicHeading;
    overlay::ScreenPanel avatar1;
    overlay::ScreenPanel avatar2;
    overlay::ScreenPanel avatar3;
    overlay::ScreenPanel blackBackdrop;   // full screen, behind the scoreboard and the winner screen
    overlay::ScreenPanel scoreboardTitle;
    overlay::ScreenPanel winnerTitle;
    overlay::ScreenPanel player1Label;
    overlay::ScreenPanel player2Label;
    overlay::ScreenPanel winMark;         // one per round won

    uint8_t inMenu = 0;              // 1: the menu runs the frame; 0: game mode
    RECT textRect;                   // of the text writer, pixels; left and top are set before each line
    TextWriterHandle textFont;       // Arial 18: the attribution and credit lines
    overlay::BitmapFont largeFont;   // 22-pixel glyphs: the option values and the exit prompt
    overlay::ScreenPanel statusPanel1;
    overlay::ScreenPanel statusPanel2;
    overlay::BitmapFont smallFont;        // 13-pixel glyphs: the status numbers and the camera hint

    uint8_t inIntro = 0;         // the opening sequence runs
    float introTimer = 0.0f;     // milliseconds since the opening sequence began
    uint8_t inMainMenu = 0;
    int32_t selectedItem = 0;    // MenuItem, 0-6
    uint8_t inCredits = 0;
    uint8_t inHelp = 0;
    int32_t bonusOption = 0;     // bonuses of each kind per round, 0-10
    int32_t wallsOption = 0;     // breakable walls per round, 0-127
    int32_t winsOption = 0;      // round wins that end the match, 1-10
    float roundEndTimer = 0.0f;  // phase of the scoreboard: 0-1 fading in, 1 holding, 2.005-3 fading out
    uint8_t exitPrompt = 0;      // the exit prompt is shown
    uint8_t inPlayers = 0;       // the players page (TAB in the main menu): who drives each player
    int32_t playersItem = 0;     // the page's selected row: 0 the first player, 1 the second
    std::array<int32_t, 2> controlOption{};  // cpu::Control of each player, human to hard; kept for the run
    uint8_t inAttract = 0;       // a computer-against-computer match plays behind "press any key"
    float menuIdleMs = 0.0f;     // milliseconds the main menu has gone untouched
    float attractRoundEndMs = 0.0f;  // milliseconds the attract match's scoreboard has been up

    // Behind the credits, loaded after the fonts; a picture that failed to
    // load is not drawn, and the credits stand on black as before.
    overlay::ScreenPanel creditsBackdrop;

private:
    void RunIntro();
    void RunMainMenu();
    void RunHelp();
    void RunCredits();
    void RunPlayers();
    // RETURN leaves the help or credits page whose flag is given.
    void ReturnToMainMenuOnReturn(uint8_t& pageFlag);
    void DrawMainMenu();
    void ReadMainMenuKeys();
    void ChangeOption(int step);
    void DrawLogos();
    void DrawScoreboard();
    // Writes one line with the text writer, its top-left corner at (left, top).
    void WriteLine(LONG left, LONG top, const char* text);
    // The caption panel of a MenuItem.
    overlay::ScreenPanel& Caption(int32_t item);
};

extern Screens g_screens;

// The players page's caption of player 0 or 1: its name and how it walks
// ("ARROWS", "WASD", or "OWN KEYS" once the controls page changed them).
std::string PlayersRowCaption(int player);

}  // namespace screens
