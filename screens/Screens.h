#pragma once
// The state of the menu and of the screens shown over the game. The pictures
// and fonts of those screens join this record when the screens are built;
// until then it holds the state alone, which the frame loop, the round
// outcome and the menu read and write directly.
#include <array>
#include <cstdint>

struct Screens {
    uint8_t inMenu = 0;                      // 1: the menu runs the frame
    std::array<int32_t, 4> textRect{};       // left, top, right, bottom of the text writer, pixels
    uint8_t inIntro = 0;                     // the opening sequence runs
    float introTimer = 0.0f;                 // milliseconds since the opening sequence began
    uint8_t inMainMenu = 0;                  // the main menu is shown
    int32_t selectedItem = 0;                // highlighted main menu item, 0-6
    uint8_t inCredits = 0;
    uint8_t inHelp = 0;
    int32_t bonusOption = 0;                 // bonuses of each kind per round, 0-10
    int32_t wallsOption = 0;                 // breakable walls per round, 0-127
    int32_t winsOption = 0;                  // round wins that end the match, 1-10
    std::array<int32_t, 2> roundWins{};      // rounds won in this match by player 0 and player 1
    uint8_t roundOver = 0;                   // set when a round ends; the round-end scoreboard runs
    float roundEndTimer = 0.0f;              // phase of the scoreboard sequence, 0 to 3
    uint8_t exitPrompt = 0;                  // the exit prompt is shown
    uint8_t matchOver = 0;                   // the match-winner screen is shown: the world is frozen
};

extern Screens g_screens;
