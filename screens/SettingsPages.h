#pragma once
// The two pages of kept settings, opened from the main menu: the controls
// page (C) and the options page (O). Each change goes into the settings at
// once and the file is written when the page is left.
//
// Controls: each player's walk and bomb keys and the controller assigned.
// UP and DOWN choose a row, LEFT and RIGHT a player, RETURN on a key waits
// for the new key (ESC keeps the old one). A key another action already has,
// or one the menus and cameras keep (ESC, RETURN, 1-7), is refused with a
// message. The last row, RESTORE DEFAULTS, puts back the README's keys. ESC
// goes back to the main menu.
//
// Options: music and effects volume (0-10, heard at once), the instant
// replay, vertical sync, the frame cap and full screen (the last three at
// the next start). UP and DOWN choose, LEFT and RIGHT change, ESC goes back.
#include "shell/Settings.h"

#include <string>

namespace screens {

class ControlsPage {
public:
    void Open();
    void Run();

    bool open = false;
    int row = 0;           // 0-4 the keys (PlayerKey), 5 restore defaults
    int player = 0;        // 0 or 1
    bool waiting = false;  // RETURN was pressed on a key: the next key pressed becomes it
    std::string message;   // under the table: what the last key press did
};

class OptionsPage {
public:
    void Open();
    void Run();

    bool open = false;
    int row = 0;
};

inline constexpr int kControlsRows = shell::kPlayerKeyCount + 1;
inline constexpr int kOptionsRows = 7;

extern ControlsPage g_controlsPage;
extern OptionsPage g_optionsPage;

// Gives `code` to player `player`'s key `key` in `keys`. Returns "" when it
// was given, or the message that says why not (reserved, no key the game can
// name, or already another action's); `keys` then stays as it was.
std::string AssignKey(shell::KeyTable& keys, int player, int key, uint8_t code);

}  // namespace screens
