#pragma once
// The play online page, opened with N on the main menu: host a match or join
// one. UP and DOWN choose a row, LEFT and RIGHT switch between hosting and
// joining, digits edit the port and letters, digits, dots and colons the
// host's address (or its join code), BACKSPACE takes the last character
// away, RETURN starts. While a connection is tried the page shows where it
// stands (waiting for a player with the host's join codes, connecting,
// connected with the round trip, lost or refused with the reason); ESC
// cancels it, and otherwise goes back to the main menu.
//
// The page only reads keys and draws: the frame loop takes what RETURN asked
// for, runs the connection and writes where it stands back into the page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace screens {

// The port the page offers first (the README's example).
inline constexpr const char* kDefaultOnlinePort = "27960";
inline constexpr size_t kOnlinePortDigits = 5;
inline constexpr size_t kOnlineAddressLength = 32;
inline constexpr int kOnlineRows = 3;  // host or join, the port, the address

enum class OnlineState { Idle, Waiting, Connecting, Connected, Lost, Refused };

// What RETURN asked for, as typed.
struct OnlineRequest {
    bool host = true;
    std::string port;
    std::string address;  // joining: the address, ADDRESS:PORT or the join code
};

class OnlinePage {
public:
    void Open();
    // One menu frame while it is open: its keys read, the page drawn.
    void Run();
    // What RETURN asked for since the last call, once.
    std::optional<OnlineRequest> TakeRequest();
    // ESC cancelled the try under way since the last call, once.
    bool TakeCancel();
    // A try is under way: waiting, connecting or connected.
    bool Trying() const;

    bool open = false;
    int row = 0;
    bool host = true;
    std::string port = kDefaultOnlinePort;
    std::string address;

    // Written by the frame loop.
    OnlineState state = OnlineState::Idle;
    std::string detail;                  // under the state: where, or why it ended
    std::vector<std::string> joinCodes;  // hosting: a code and its address a line
    uint32_t roundTripMs = 0;            // connected

private:
    std::optional<OnlineRequest> m_request;
    bool m_cancel = false;
};

extern OnlinePage g_onlinePage;

// How the last online match started from the page ended, shown on the main
// menu under the logo until a key is pressed there; empty for none.
extern std::string g_menuNotice;

// The character a key types into the page's fields, 0 for none: letters (as
// capitals), digits (the keypad's too), the dot, the colon (the key that has
// it, with or without SHIFT) and the dash.
char TypedCharacter(uint8_t code);

// The note drawn over the game's frame while an online match waits for the
// other machine.
void DrawGameNote(const std::string& note);

}  // namespace screens
