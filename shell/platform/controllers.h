#pragma once
// Game controllers as more hands on the keyboard. The first two controllers
// plugged in (in the order they came) belong to the first and the second
// player, and press keys in the keyboard device's state (dinput.h), on top
// of the keys held on the keyboard itself: the D-pad and the left stick
// (beyond a dead zone, toward the axis pushed furthest) the walk keys, the
// south button (A) the bomb key, Start RETURN and Back ESC. A controller
// pulled out lets go of its keys at the next read; one plugged in later
// takes the first free player. A device SDL knows no button mapping for is
// ignored, with a line for the log. Players are counted from 0 (first,
// blue) to 1 (second, red), as in the game's table of players.
#include <string>

namespace platform {

// The keys one player's controller presses, DIK_ codes (0 presses none).
// Until they are set: the arrow keys, and no key for the south button.
struct ControllerKeys {
    int left = 0;
    int right = 0;
    int up = 0;
    int down = 0;
    int bomb = 0;
};
void SetControllerKeys(int player, const ControllerKeys& keys);

// The name of the controller that plays for the player (printable ASCII,
// at most 48 characters); "" when none does.
const char* AssignedControllerName(int player);

// The oldest line for the log not yet taken, about a controller taken up,
// dropped or ignored; false when there is none.
bool TakeControllerReport(std::string& line);

}  // namespace platform
