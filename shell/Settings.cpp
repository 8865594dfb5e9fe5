/*
 * Turns the text of the settings file into a Settings value and back, and keeps the program's one
 * shared copy. Loading goes from path to bytes to ParseSettings, where inih hands the lines to
 * TakeLine, which looks each name up in small tables and writes into a Settings that began with
 * the defaults. Saving reads the same tables the other way in FormatSettings and puts the text in
 * place with a rename. Problems become text lines that wait in the store until the log is open.
 * The store also remembers what was last read or written, so saving does nothing before Load.
 */
#include "shell/Settings.h"

#include "shell/Log.h"
#include "shell/SafeWrite.h"
#include "shell/platform/dinput.h"
#include "shell/platform/file_read.h"

#include <ini.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace fs = std::filesystem;

SettingsStore g_settings;

namespace {

// One key a player may be given. The file's parser, its writer and the captions share the table of
// these, so a key missing from it can be neither read nor written by name.
struct KeyNameEntry {
    uint8_t code;
    const char* name;     // in the file
    const char* caption;  // on the controls page
};

// The file names must be lower case: TakeLine lowers the value before looking it up, so an entry
// with a capital letter would never match. Names and codes must each be unique, because both
// lookups stop at the first hit.
constexpr KeyNameEntry kKeyNames[] = {
    {DIK_LEFT, "left", "LEFT"}, {DIK_RIGHT, "right", "RIGHT"}, {DIK_UP, "up", "UP"}, {DIK_DOWN, "down", "DOWN"},
    {DIK_LCONTROL, "lctrl", "LEFT CTRL"}, {DIK_RCONTROL, "rctrl", "RIGHT CTRL"},
    {DIK_LSHIFT, "lshift", "LEFT SHIFT"}, {DIK_RSHIFT, "rshift", "RIGHT SHIFT"},
    {DIK_LMENU, "lalt", "LEFT ALT"}, {DIK_RMENU, "ralt", "RIGHT ALT"},
    {DIK_SPACE, "space", "SPACE"}, {DIK_TAB, "tab", "TAB"}, {DIK_BACK, "backspace", "BACKSPACE"},
    {DIK_CAPITAL, "capslock", "CAPS LOCK"},
    {DIK_INSERT, "insert", "INSERT"}, {DIK_DELETE, "delete", "DELETE"}, {DIK_HOME, "home", "HOME"},
    {DIK_END, "end", "END"}, {DIK_PRIOR, "pageup", "PAGE UP"}, {DIK_NEXT, "pagedown", "PAGE DOWN"},
    {DIK_A, "a", "A"}, {DIK_B, "b", "B"}, {DIK_C, "c", "C"}, {DIK_D, "d", "D"}, {DIK_E, "e", "E"},
    {DIK_F, "f", "F"}, {DIK_G, "g", "G"}, {DIK_H, "h", "H"}, {DIK_I, "i", "I"}, {DIK_J, "j", "J"},
    {DIK_K, "k", "K"}, {DIK_L, "l", "L"}, {DIK_M, "m", "M"}, {DIK_N, "n", "N"}, {DIK_O, "o", "O"},
    {DIK_P, "p", "P"}, {DIK_Q, "q", "Q"}, {DIK_R, "r", "R"}, {DIK_S, "s", "S"}, {DIK_T, "t", "T"},
    {DIK_U, "u", "U"}, {DIK_V, "v", "V"}, {DIK_W, "w", "W"}, {DIK_X, "x", "X"}, {DIK_Y, "y", "Y"},
    {DIK_Z, "z", "Z"},
    {DIK_8, "8", "8"}, {DIK_9, "9", "9"}, {DIK_0, "0", "0"},
    {DIK_MINUS, "minus", "MINUS"}, {DIK_EQUALS, "equals", "EQUALS"},
    {DIK_LBRACKET, "lbracket", "LEFT BRACKET"}, {DIK_RBRACKET, "rbracket", "RIGHT BRACKET"},
    {DIK_SEMICOLON, "semicolon", "SEMICOLON"}, {DIK_APOSTROPHE, "apostrophe", "APOSTROPHE"},
    {DIK_GRAVE, "grave", "GRAVE"}, {DIK_BACKSLASH, "backslash", "BACKSLASH"}, {DIK_COMMA, "comma", "COMMA"},
    {DIK_PERIOD, "period", "PERIOD"}, {DIK_SLASH, "slash", "SLASH"},
    {DIK_NUMPAD0, "kp0", "KEYPAD 0"}, {DIK_NUMPAD1, "kp1", "KEYPAD 1"}, {DIK_NUMPAD2, "kp2", "KEYPAD 2"},
    {DIK_NUMPAD3, "kp3", "KEYPAD 3"}, {DIK_NUMPAD4, "kp4", "KEYPAD 4"}, {DIK_NUMPAD5, "kp5", "KEYPAD 5"},
    {DIK_NUMPAD6, "kp6", "KEYPAD 6"}, {DIK_NUMPAD7, "kp7", "KEYPAD 7"}, {DIK_NUMPAD8, "kp8", "KEYPAD 8"},
    {DIK_NUMPAD9, "kp9", "KEYPAD 9"}, {DIK_ADD, "kp_plus", "KEYPAD PLUS"},
    {DIK_SUBTRACT, "kp_minus", "KEYPAD MINUS"}, {DIK_MULTIPLY, "kp_multiply", "KEYPAD STAR"},
    {DIK_DIVIDE, "kp_divide", "KEYPAD SLASH"}, {DIK_DECIMAL, "kp_period", "KEYPAD PERIOD"},
    {DIK_NUMPADENTER, "kp_enter", "KEYPAD ENTER"},
    {DIK_F1, "f1", "F1"}, {DIK_F2, "f2", "F2"}, {DIK_F3, "f3", "F3"}, {DIK_F4, "f4", "F4"},
    {DIK_F5, "f5", "F5"}, {DIK_F6, "f6", "F6"}, {DIK_F7, "f7", "F7"}, {DIK_F8, "f8", "F8"},
    {DIK_F9, "f9", "F9"}, {DIK_F10, "f10", "F10"}, {DIK_F11, "f11", "F11"}, {DIK_F12, "f12", "F12"},
};

const KeyNameEntry* FindKey(uint8_t code)
{
    for (const KeyNameEntry& entry : kKeyNames)
        if (entry.code == code) return &entry;
    return nullptr;
}

// Indexed by PlayerKey, so the order must follow that enum: kBombKey is 4 and gives "bomb".
constexpr const char* kKeySuffixes[kPlayerKeyCount] = {"left", "right", "up", "down", "bomb"};
// Indexed by PlayerDriver in both directions: the position of a match is cast to the enum when
// reading, and the enum picks the name when writing.
constexpr const char* kDriverNames[] = {"human", "easy", "normal", "hard"};

// "p1", or "p1_left" for a key: the names of a player's lines.
std::string PlayerKeyName(int player, int key = -1)
{
    // Room for 15 characters and the zero; the longest name now, "p2_right", takes 8. Players
    // count from 0 in the code and from 1 in the file.
    char name[16];
    if (key < 0)
        std::snprintf(name, sizeof name, "p%d", player + 1);
    else
        std::snprintf(name, sizeof name, "p%d_%s", player + 1, kKeySuffixes[key]);
    return name;
}

// One number in the file, tied to its field by a pointer to member, so reading and writing need no
// code per setting. Both limits are themselves allowed values.
struct IntegerKey {
    const char* name;
    int32_t Settings::*field;
    int32_t lowest;
    int32_t highest;
};
// The order matters to FormatSettings, which writes the first three rows above the players' lines
// and the rest at the end. A new row put among the first three pushes one of them down there.
constexpr IntegerKey kIntegerKeys[] = {
    {"bonuses", &Settings::bonuses, 0, 10},
    {"wins", &Settings::wins, 1, 10},
    {"crates", &Settings::crates, 0, 127},
    {"frame_cap", &Settings::frameCap, 0, kMaxFrameCap},
    {"music_volume", &Settings::musicVolume, 0, kMaxVolume},
    {"effects_volume", &Settings::effectsVolume, 0, kMaxVolume},
};

// One yes/no line of the file. A new switch needs just its field and a row here to be both read
// and written.
struct BooleanKey {
    const char* name;
    bool Settings::*field;
};
constexpr BooleanKey kBooleanKeys[] = {
    {"fullscreen", &Settings::fullscreen},
    {"vsync", &Settings::vsync},
    {"instant_replay", &Settings::instantReplay},
    {"fast_filtering", &Settings::fastFiltering},
};

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes from 0x80 up become where char is signed.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Accepts the text only when from_chars uses all of it: "12" passes, while "12x", " 12", "+12" and
// a number too big for 32 bits are refused. `out` is written on success alone.
bool ParseInteger(std::string_view text, int32_t& out)
{
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    out = value;
    return true;
}

// Takes whole words in any letter case, so "Yes" passes and "y" does not. The comma expressions
// set `out` and then return true; on refusal `out` keeps its value, and TakeLine relies on that.
bool ParseBoolean(std::string_view text, bool& out)
{
    const std::string lower = Lower(text);
    for (const char* yes : {"yes", "on", "true", "1"})
        if (lower == yes) return out = true, true;
    for (const char* no : {"no", "off", "false", "0"})
        if (lower == no) return out = false, true;
    return false;
}

// What travels through inih's user pointer. The settings start as the defaults, so a field no line
// sets already holds the right value.
struct ParseState {
    Settings settings;
    // Belongs to the caller of ParseSettings and must outlive the parse.
    std::vector<std::string>* problems;
    bool sectionSeen = false;  // said once
};

void BadValue(ParseState& state, const char* key, const char* value, const char* wanted)
{
    char line[256];
    // The value and the key are cut to 40 characters each, and snprintf bounds the whole line, so
    // a huge value can't fill the log.
    std::snprintf(line, sizeof line, "chyba: nastavenia: zla hodnota \"%.40s\" pre %.40s (%s), plati predvolena", value,
                  key, wanted);
    state.problems->push_back(line);
}

// inih's handler: one `key = value` line. Returns 1 (go on) whatever it found.
int TakeLine(void* user, const char* section, const char* name, const char* value)
{
    ParseState& state = *static_cast<ParseState*>(user);
    Settings& s = state.settings;
    // Names match in any letter case, so "VSync" sets vsync; the original spelling stays in `name`
    // for the unknown list.
    const std::string key = Lower(name);
    if (section && *section) {
        // The file has no sections: what is under one is no setting of ours.
        if (!state.sectionSeen) state.problems->push_back("chyba: nastavenia: cast [" + std::string(section).substr(0, 40) + "] nie je nastavenie, vynechana");
        // Remembered for the whole file, so a second section is skipped without another message.
        // Lines under a section don't reach the unknown list either, so the next rewrite leaves
        // them out.
        state.sectionSeen = true;
        return 1;
    }
    for (const IntegerKey& integer : kIntegerKeys) {
        if (key != integer.name) continue;
        int32_t number = 0;
        // Out of range is refused, not clamped: "crates = 200" parses, but 200 is over 127, so the
        // message names 0-127 and crates stays 65.
        if (!ParseInteger(value, number) || number < integer.lowest || number > integer.highest) {
            const std::string range = std::to_string(integer.lowest) + "-" + std::to_string(integer.highest);
            BadValue(state, integer.name, value, range.c_str());
        } else {
            s.*integer.field = number;
        }
        return 1;
    }
    for (const BooleanKey& boolean : kBooleanKeys) {
        if (key != boolean.name) continue;
        // The field can be passed directly, because a refused value leaves it untouched.
        if (!ParseBoolean(value, s.*boolean.field)) BadValue(state, boolean.name, value, "yes or no");
        return 1;
    }
    for (int player = 0; player < 2; ++player) {
        const std::string prefix = PlayerKeyName(player);
        if (key == prefix) {
            const std::string lower = Lower(value);
            // The position found is the enum's value: "p2 = Hard" is lowered to "hard", found at
            // index 3, and stored as PlayerDriver::Hard.
            const auto found = std::find_if(std::begin(kDriverNames), std::end(kDriverNames),
                                            [&](const char* driver) { return lower == driver; });
            if (found == std::end(kDriverNames))
                BadValue(state, prefix.c_str(), value, "human, easy, normal or hard");
            else
                s.drivers[size_t(player)] = PlayerDriver(found - std::begin(kDriverNames));
            return 1;
        }
        for (int k = 0; k < kPlayerKeyCount; ++k) {
            const std::string keyName = PlayerKeyName(player, k);
            if (key != keyName) continue;
            const uint8_t code = KeyCodeOfName(Lower(value));
            // Code 0 means the name is not in the table. The table holds no reserved key at
            // present, so "3" already fails there; the second test keeps such a key out should one
            // be added.
            if (code == 0 || KeyIsReserved(code))
                BadValue(state, keyName.c_str(), value, "a key name of the README");
            else
                s.keys[size_t(player)][size_t(k)] = code;
            return 1;
        }
    }
    // Keeps the name as typed, not the lowered copy, so the line goes back with its own spelling.
    // Repeated unknown names are each kept.
    s.unknown.emplace_back(name, value);
    return 1;
}

// Whether the bytes can be a settings file at all: text, no zero byte or other control character but tab and line ends.
bool LooksLikeText(std::string_view text)
{
    // Compared as unsigned, so the bytes of UTF-8 letters, 0x80 and up, pass; as negative chars
    // they would count as below 0x20.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7F;
    });
}

// Looks across both players at once, since they share one keyboard. A uint8_t can't index past the
// 256 flags.
bool KeysAreDistinct(const KeyTable& keys)
{
    std::array<bool, 256> used{};
    for (const PlayerKeys& player : keys)
        for (uint8_t code : player) {
            if (used[code]) return false;
            used[code] = true;
        }
    return true;
}

}  // namespace

// Each row follows the PlayerKey order. The ten codes must stay distinct, because this table is
// what ParseSettings falls back on when the file's keys clash.
KeyTable DefaultKeyTable()
{
    return {PlayerKeys{DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, DIK_RCONTROL},
            PlayerKeys{DIK_A, DIK_D, DIK_W, DIK_S, DIK_LCONTROL}};
}

// Compares exactly, so the caller lowers the name first. 0 stands for "not found" and must not be
// the code of an entry.
uint8_t KeyCodeOfName(std::string_view name)
{
    for (const KeyNameEntry& entry : kKeyNames)
        if (name == entry.name) return entry.code;
    return 0;
}

// Gives an empty string, not a null pointer, for a code outside the table, so FormatSettings can
// put the result straight into a std::string.
const char* KeyName(uint8_t code)
{
    const KeyNameEntry* entry = FindKey(code);
    return entry ? entry->name : "";
}

const char* KeyCaption(uint8_t code)
{
    const KeyNameEntry* entry = FindKey(code);
    return entry ? entry->caption : "";
}

// Of the digits only 1 to 7 are held back; 8, 9 and 0 are in the key table and can be given to a
// player. The range test relies on consecutive codes.
bool KeyIsReserved(uint8_t code) { return code == DIK_ESCAPE || code == DIK_RETURN || (code >= DIK_1 && code <= DIK_7); }

// The remainder keeps the index inside the table whatever the enum holds: a value of 4 would give
// "human".
const char* DriverName(PlayerDriver driver) { return kDriverNames[size_t(driver) % std::size(kDriverNames)]; }

fs::path SettingsFilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is passed over and HOME is tried, so the file's place
    // never depends on the folder the game was started from.
    if (config && config[0] == '/') return fs::path(config) / "fusewick" / "settings.ini";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".config" / "fusewick" / "settings.ini";
    return {};
}

Settings ParseSettings(std::string_view text, std::vector<std::string>& problems)
{
    // Exactly 65536 bytes still pass; one more is refused before any line is read, so no part of
    // an oversized text is applied.
    if (text.size() > kMaxSettingsBytes) {
        problems.push_back("chyba: nastavenia su vacsie nez " + std::to_string(kMaxSettingsBytes) +
                           " bajtov, platia predvolene");
        return Settings{};
    }
    if (!LooksLikeText(text)) {
        problems.push_back("chyba: nastavenia nie su text, platia predvolene");
        return Settings{};
    }
    ParseState state;
    state.problems = &problems;
    const std::string terminated(text);  // inih reads up to a zero byte
    // A line that starts with a space is a line of its own, not the last
    // value's continuation; a ';' belongs to the value (a comment is a line
    // of its own), and a line of any length is read whole: what the file says
    // is what is written back.
    ini_allow_multiline = false;
    ini_allow_inline_comments = false;
    ini_use_stack = false;
    ini_allow_realloc = true;
    // The whole text may be a single line of 65536 bytes, and this leaves two bytes to spare.
    ini_max_line = int(kMaxSettingsBytes) + 2;
    const int firstError = ini_parse_string(terminated.c_str(), TakeLine, &state);
    // inih goes on after a line it can't split and returns the number of the first one, so several
    // bad lines still give one message.
    if (firstError != 0)
        problems.push_back("chyba: nastavenia, riadok " + std::to_string(firstError) +
                           ": nie je kluc = hodnota, riadok vynechany");
    // Checked after the whole file, when defaults and given keys are mixed: "p1_left = a" alone
    // clashes with the second player's default A. Both players then get the default keys, since
    // there is no telling which of the two was meant.
    if (!KeysAreDistinct(state.settings.keys)) {
        problems.push_back("chyba: nastavenia davaju jeden kluc dvom ulohami, platia predvolene klavesy");
        state.settings.keys = DefaultKeyTable();
    }
    return state.settings;
}

std::string FormatSettings(const Settings& s)
{
    std::string text = "# Fusewick's settings, key = value (see the README). The game rewrites this file\n"
                       "# when a setting changes in its menus; keys it does not know are kept.\n";
    auto add = [&text](const std::string& key, const std::string& value) { text += key + " = " + value + "\n"; };
    // The three match options come first; the loop from 3 further down writes the remaining
    // numbers, so the two bounds must change together.
    for (size_t k = 0; k < 3; ++k) add(kIntegerKeys[k].name, std::to_string(s.*kIntegerKeys[k].field));
    for (int player = 0; player < 2; ++player) {
        add(PlayerKeyName(player), DriverName(s.drivers[size_t(player)]));
        for (int k = 0; k < kPlayerKeyCount; ++k)
            add(PlayerKeyName(player, k), KeyName(s.keys[size_t(player)][size_t(k)]));
    }
    for (const BooleanKey& boolean : kBooleanKeys) add(boolean.name, s.*boolean.field ? "yes" : "no");
    for (size_t k = 3; k < std::size(kIntegerKeys); ++k) add(kIntegerKeys[k].name, std::to_string(s.*kIntegerKeys[k].field));
    for (const auto& [key, value] : s.unknown) add(key, value);
    return text;
}

Settings LoadSettingsFile(const fs::path& path, std::vector<std::string>& lines)
{
    if (path.empty()) {
        lines.push_back("Nastavenia: ani XDG_CONFIG_HOME ani HOME nemenuju priecinok, platia predvolene");
        return Settings{};
    }
    struct stat info {};
    // lstat looks at the link itself, so a symbolic link to nothing counts as present and is
    // reported as unreadable rather than as a first run. Errors other than ENOENT also go on to
    // the read, which words the refusal.
    if (lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        lines.push_back("Nastavenia: " + path.string() + " este nie je, platia predvolene");
        return Settings{};
    }
    std::string refusal;
    // One byte over the limit tells a file that is too large from one that just fits.
    const std::optional<std::string> text = platform::ReadDataFileQuietly(path.c_str(), kMaxSettingsBytes + 1, refusal);
    if (!text) {
        lines.push_back("chyba: nastavenia " + path.string() + " sa nedaju citat" +
                        (refusal.empty() ? std::string() : " (" + refusal + ")") + ", platia predvolene");
        return Settings{};
    }
    // Gathered apart, so the line naming the file comes before the problems found in it.
    std::vector<std::string> problems;
    Settings settings = ParseSettings(*text, problems);
    lines.push_back("Nastavenia nacitane z " + path.string());
    lines.insert(lines.end(), problems.begin(), problems.end());
    return settings;
}

std::string SaveSettingsFile(const fs::path& path, const Settings& settings)
{
    if (path.empty()) return "neither XDG_CONFIG_HOME nor HOME names a folder";
    const fs::path folder = path.parent_path();
    if (std::string problem = MakeFolder(folder); !problem.empty()) return problem;
    fs::path temporary;
    const std::string text = FormatSettings(settings);
    // Written into the target's own folder because rename can't move a file across file systems.
    if (std::string problem = WriteTemporaryFile(folder, ".settings-", text, temporary); !problem.empty())
        return problem;
    // rename replaces whatever is at `path` (a symbolic link too) and never follows it.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        // Taken before unlink, which may change errno.
        const std::string why = ErrnoText(path.string());
        unlink(temporary.c_str());
        return why;
    }
    return "";
}

// The copy in m_onDisk is what the parser made of the file, so refused values or a missing file
// don't cause a write by themselves; the file is touched once a setting changes.
void SettingsStore::Load()
{
    m_path = SettingsFilePath();
    m_loadLines.clear();
    current = LoadSettingsFile(m_path, m_loadLines);
    m_onDisk = current;
    m_loaded = true;
    m_failureLogged = false;
}

void SettingsStore::LogLoadLines()
{
    for (const std::string& line : m_loadLines) LogWrite(line.c_str());
    // Emptied so that a second call doesn't log the same lines again.
    m_loadLines.clear();
}

void SettingsStore::SaveIfChanged()
{
    // The comparison covers all fields, the unknown lines included. After a failure m_onDisk stays
    // as it was, so the next call tries again and just keeps quiet about a repeated failure.
    if (!m_loaded || current == m_onDisk) return;
    const std::string problem = SaveSettingsFile(m_path, current);
    if (problem.empty()) {
        m_onDisk = current;
        LogFormat("Nastavenia ulozene do %s", m_path.c_str());
        return;
    }
    if (!m_failureLogged) LogFormat("chyba: nastavenia neboli ulozene: %s", problem.c_str());
    m_failureLogged = true;
}

}  // namespace shell
