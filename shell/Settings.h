#pragma once
// The settings a player keeps between runs, in
// $XDG_CONFIG_HOME/fusewick/settings.ini (~/.config/fusewick/settings.ini when
// XDG_CONFIG_HOME is not set): one `key = value` a line, which a person can
// read and edit. The file is read once at start-up and written again (whole,
// into a temporary file renamed over it) only when something in it changed.
// A key this version does not know is kept as it was; a value it can't use
// leaves the default in place with one log line; a file that can't be read
// as a whole (damaged, huge, binary, a folder) means the defaults.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

// One player's keys, DIK_ codes, in the order the file and the controls page list them.
enum PlayerKey : int { kWalkLeftKey = 0, kWalkRightKey = 1, kWalkUpKey = 2, kWalkDownKey = 3, kBombKey = 4 };
inline constexpr int kPlayerKeyCount = 5;
using PlayerKeys = std::array<uint8_t, kPlayerKeyCount>;
using KeyTable = std::array<PlayerKeys, 2>;

// The keys of the README: the arrows and Right Ctrl, W A S D and Left Ctrl.
KeyTable DefaultKeyTable();

// Who drives a player: a person at the keyboard or the computer at a level.
enum class PlayerDriver : uint8_t { Human, Easy, Normal, Hard };

struct Settings {
    // The main menu's three match options.
    int32_t bonuses = 5;  // bonuses of each kind, 0-10
    int32_t wins = 3;     // round wins that end the match, 1-10
    int32_t crates = 65;  // breakable crates per round, 0-127
    KeyTable keys = DefaultKeyTable();
    std::array<PlayerDriver, 2> drivers{PlayerDriver::Human, PlayerDriver::Human};
    bool fullscreen = true;
    bool vsync = true;
    int32_t frameCap = 0;       // frames per second when vertical sync is off or missing; 0: none
    int32_t musicVolume = 10;   // 0-10
    int32_t effectsVolume = 10; // 0-10
    bool instantReplay = true;  // a catch that decides a round is shown again before the scoreboard
    bool fastFiltering = false; // bilinear with the nearest mip level, for slow renderers
    // Keys this version does not know, with their values, in file order: written back unchanged.
    std::vector<std::pair<std::string, std::string>> unknown;

    bool operator==(const Settings&) const = default;
};

inline constexpr int32_t kMaxVolume = 10;
inline constexpr int32_t kMaxFrameCap = 1000;

// The file's folder names: $XDG_CONFIG_HOME/fusewick/settings.ini, or
// $HOME/.config/fusewick/settings.ini; empty when neither names an absolute folder.
std::filesystem::path SettingsFilePath();

// The settings in `text` over the defaults. Each problem found (a line that is
// not `key = value`, a value out of range or of the wrong kind, a key given
// to two actions) becomes one log line in `problems`; what could not be used
// keeps its default. Text that is no settings file at all (a zero byte or
// another control character, or more than kMaxSettingsBytes) gives the
// defaults with one line.
inline constexpr size_t kMaxSettingsBytes = 64 * 1024;
Settings ParseSettings(std::string_view text, std::vector<std::string>& problems);
// The file's text: every known key, then the unknown ones.
std::string FormatSettings(const Settings& settings);

// Reads the file at `path`. A missing file gives the defaults and one plain
// line; one that can't be read, is no regular file, or is too large gives the
// defaults and a "chyba" line. The lines go to `lines` (the log is not yet
// open when the settings are read).
Settings LoadSettingsFile(const std::filesystem::path& path, std::vector<std::string>& lines);
// Writes the settings into `path` through a temporary file in the same
// folder (made if missing) renamed over it: a crash or a full disk leaves
// the old file or the new one, never part of one, and a symbolic link at
// `path` is replaced, never written through. Returns why it failed, or "".
std::string SaveSettingsFile(const std::filesystem::path& path, const Settings& settings);

// The program's settings and the file they came from.
class SettingsStore {
public:
    // Reads the file (SettingsFilePath()); the lines to log are kept for LogLoadLines.
    void Load();
    // Writes the load's lines to the log, once it is open.
    void LogLoadLines();
    // Writes the file when the settings differ from what it holds; a failure
    // is logged once a run. Does nothing before Load (tests, tools).
    void SaveIfChanged();
    bool Loaded() const { return m_loaded; }

    Settings current;

private:
    std::filesystem::path m_path;
    Settings m_onDisk;
    bool m_loaded = false;
    bool m_failureLogged = false;
    std::vector<std::string> m_loadLines;
};

extern SettingsStore g_settings;

// Key names as the file writes them ("left", "rctrl", "a") and as the
// controls page shows them ("LEFT", "RIGHT CTRL", "A"). Only keys in this
// table can be given to a player; 0 / empty for others.
uint8_t KeyCodeOfName(std::string_view name);
const char* KeyName(uint8_t code);
const char* KeyCaption(uint8_t code);
// Keys the screens and cameras keep for themselves: ESC, RETURN, 1-7.
bool KeyIsReserved(uint8_t code);

const char* DriverName(PlayerDriver driver);

}  // namespace shell
