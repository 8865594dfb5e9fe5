// Game controllers through SDL's game controller API: its mapping database
// says which of a device's buttons and axes is the D-pad, the left stick,
// the south button, Start and Back. Devices are looked over again whenever
// SDL reports one added or removed; each read of the keyboard then presses
// the keys the assigned controllers hold at that moment, so a controller
// pulled out holds nothing from the next read on.
#include "shell/platform/controller_input.h"
#include "shell/platform/controllers.h"
#include "shell/platform/dinput.h"
#include "shell/platform/test_hooks.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

namespace {
constexpr int kPlayers = 2;
constexpr size_t kNameLength = 48;
// A quarter of the stick's travel: worn sticks rest well inside it, and a
// player pushing on purpose is well past it.
constexpr int kStickDeadZone = 8192;
constexpr size_t kMostReports = 32;   // lines kept for the log while nobody takes them
constexpr size_t kIgnoredCapacity = 16;

constexpr platform::ControllerKeys kArrowKeys{DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, 0};

// The events that never drive the keys: the game reads the controllers'
// state, so SDL need not queue a message for every button and axis change.
constexpr SDL_EventType kUnusedEvents[] = {
    SDL_JOYAXISMOTION,          SDL_JOYBALLMOTION,          SDL_JOYHATMOTION,         SDL_JOYBUTTONDOWN,
    SDL_JOYBUTTONUP,            SDL_JOYBATTERYUPDATED,      SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN,
    SDL_CONTROLLERBUTTONUP,     SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION,
    SDL_CONTROLLERTOUCHPADUP,   SDL_CONTROLLERSENSORUPDATE,
};

struct Seat {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::string name;
};

bool g_started = false;
bool g_virtualOnly = false;
std::array<Seat, kPlayers> g_seats;
std::array<platform::ControllerKeys, kPlayers> g_keys{kArrowKeys, kArrowKeys};
// Devices already refused, by instance (SDL never gives a number twice), so
// each is logged once; the oldest is forgotten when the table is full.
std::array<SDL_JoystickID, kIgnoredCapacity> g_ignored{};
size_t g_ignoredCount = 0;
std::deque<std::string> g_reports;
// Set by SDL's event watch, on whichever thread pushed the event.
std::atomic<bool> g_devicesChanged{false};

int WatchDevices(void*, SDL_Event* event)
{
    switch (event->type) {
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: g_devicesChanged = true; break;
    default: break;
    }
    return 1;
}

// A device's name as the log and the controls page can show it: printable
// ASCII, cut to length.
std::string PrintableName(const char* name)
{
    std::string printable;
    for (const char* c = name ? name : ""; *c && printable.size() < kNameLength; ++c)
        printable += (*c >= 0x20 && *c < 0x7F) ? *c : '?';
    return printable.empty() ? "?" : printable;
}

void Report(std::string line)
{
    if (g_reports.size() == kMostReports) g_reports.pop_front();
    g_reports.push_back(std::move(line));
}

bool Ignored(SDL_JoystickID id)
{
    for (size_t i = 0; i < g_ignoredCount && i < kIgnoredCapacity; ++i)
        if (g_ignored[i] == id) return true;
    return false;
}

void Ignore(SDL_JoystickID id) { g_ignored[g_ignoredCount++ % kIgnoredCapacity] = id; }

bool Seated(SDL_JoystickID id)
{
    for (const Seat& seat : g_seats)
        if (seat.controller && seat.id == id) return true;
    return false;
}

void Unseat(Seat& seat)
{
    SDL_GameControllerClose(seat.controller);
    seat = Seat{};
}

// A controller that is gone gives up its player at once.
void DropPulled()
{
    for (int player = 0; player < kPlayers; ++player) {
        Seat& seat = g_seats[size_t(player)];
        if (!seat.controller || SDL_GameControllerGetAttached(seat.controller)) continue;
        Report("Herny ovladac " + seat.name + " hraca " + std::to_string(player + 1) + " odpojeny");
        Unseat(seat);
    }
}

Seat* FreeSeat()
{
    for (Seat& seat : g_seats)
        if (!seat.controller) return &seat;
    return nullptr;
}

// Devices not seen yet take the free players in the order SDL lists them;
// one with no mapping is refused once. Past two, a controller waits
// unopened until a player is free.
void TakeUpNew()
{
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        if (id < 0 || Seated(id) || Ignored(id)) continue;
        if (g_virtualOnly && !SDL_JoystickIsVirtual(index)) continue;
        if (!SDL_IsGameController(index)) {
            Report("chyba: herny ovladac " + PrintableName(SDL_JoystickNameForIndex(index)) +
                   " nema mapovanie tlacidiel, nepouziva sa");
            Ignore(id);
            continue;
        }
        Seat* seat = FreeSeat();
        if (!seat) return;
        SDL_GameController* controller = SDL_GameControllerOpen(index);
        if (!controller) {
            Report("chyba: herny ovladac " + PrintableName(SDL_GameControllerNameForIndex(index)) +
                   " sa nepodarilo otvorit");
            Ignore(id);
            continue;
        }
        seat->controller = controller;
        seat->id = id;
        seat->name = PrintableName(SDL_GameControllerName(controller));
        Report("Herny ovladac " + seat->name + " pripojeny ako hrac " + std::to_string(seat - g_seats.data() + 1));
    }
}

bool Held(SDL_GameController* controller, SDL_GameControllerButton button)
{
    return SDL_GameControllerGetButton(controller, button) != 0;
}

void Press(BYTE* keys, int key, bool held)
{
    if (held && key > 0 && key < 256) keys[key] = 0x80;
}

// One controller's keys. The stick walks toward the axis pushed furthest,
// so a stick a little off straight never holds two directions.
void PressKeysOf(SDL_GameController* controller, const platform::ControllerKeys& mapped, BYTE* keys)
{
    const int64_t x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    const int64_t y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    const bool pushed = x * x + y * y >= int64_t(kStickDeadZone) * kStickDeadZone;
    const bool across = std::abs(x) >= std::abs(y);
    Press(keys, mapped.left, Held(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT) || (pushed && across && x < 0));
    Press(keys, mapped.right, Held(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || (pushed && across && x > 0));
    Press(keys, mapped.up, Held(controller, SDL_CONTROLLER_BUTTON_DPAD_UP) || (pushed && !across && y < 0));
    Press(keys, mapped.down, Held(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN) || (pushed && !across && y > 0));
    Press(keys, mapped.bomb, Held(controller, SDL_CONTROLLER_BUTTON_A));
    Press(keys, DIK_RETURN, Held(controller, SDL_CONTROLLER_BUTTON_START));
    Press(keys, DIK_ESCAPE, Held(controller, SDL_CONTROLLER_BUTTON_BACK));
}

void SetUnusedEvents(int state)
{
    for (SDL_EventType type : kUnusedEvents) SDL_EventState(type, state);
}
}  // namespace

void platform::StartControllers()
{
    if (g_started) return;
    // Like the keyboard, a controller keeps playing while another window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;  // no controllers, the keyboard alone
    SetUnusedEvents(SDL_IGNORE);
    SDL_AddEventWatch(WatchDevices, nullptr);
    g_started = true;
    g_devicesChanged = true;  // the devices already plugged in
}

void platform::StopControllers()
{
    if (!g_started) return;
    g_started = false;
    SDL_DelEventWatch(WatchDevices, nullptr);
    for (Seat& seat : g_seats)
        if (seat.controller) Unseat(seat);
    SetUnusedEvents(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_ignoredCount = 0;
    g_reports.clear();
}

void platform::PressControllerKeys(BYTE* keys)
{
    if (!g_started) return;
    SDL_GameControllerUpdate();
    DropPulled();
    if (g_devicesChanged.exchange(false)) TakeUpNew();
    for (int player = 0; player < kPlayers; ++player)
        if (SDL_GameController* controller = g_seats[size_t(player)].controller)
            PressKeysOf(controller, g_keys[size_t(player)], keys);
}

void platform::SetControllerKeys(int player, const platform::ControllerKeys& keys)
{
    if (player >= 0 && player < kPlayers) g_keys[size_t(player)] = keys;
}

const char* platform::AssignedControllerName(int player)
{
    if (player < 0 || player >= kPlayers) return "";
    return g_seats[size_t(player)].name.c_str();
}

bool platform::TakeControllerReport(std::string& line)
{
    if (g_reports.empty()) return false;
    line = std::move(g_reports.front());
    g_reports.pop_front();
    return true;
}

void platform::SetVirtualControllersOnly(bool only) { g_virtualOnly = only; }
