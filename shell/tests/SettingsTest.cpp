// The settings file: what a hand-edited or damaged file gives, what the game
// writes back, and how it is written.
#include "shell/Settings.h"
#include "shell/platform/dinput.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks settings on three levels: text to values and back through ParseSettings and
// FormatSettings, the file on disk through LoadSettingsFile and SaveSettingsFile, and
// SettingsStore, which joins the two for a run of the game. Bad input never stops a load here: the
// value, or the whole file, falls back to the defaults and a line of text tells why. The tests
// therefore check both the resulting settings and the number and wording of those lines. Parse is
// the shortcut for the text tests, handing the lines over only when asked.
shell::Settings Parse(const std::string& text, std::vector<std::string>* problems = nullptr)
{
    std::vector<std::string> found;
    shell::Settings settings = shell::ParseSettings(text, found);
    if (problems) *problems = found;
    return settings;
}

TEST(SettingsFile, AHandWrittenFileSetsEveryKind)
{
    // Besides the values, this covers what a person may type: capitals in a key, spaces around it
    // or missing beside the equals sign, and no, off and false all meaning the same. p1 and p2 are
    // index 0 and 1 in the tables.
    const shell::Settings s = Parse(
        "bonuses = 0\nWINS=10\n  crates =127  \n"
        "p1_left = j\np1_bomb = space\np2_up = kp8\np2 = hard\n"
        "fullscreen = no\nvsync = off\nframe_cap = 144\nmusic_volume = 0\neffects_volume = 7\ninstant_replay = false\n"
        "fast_filtering = yes\n");
    EXPECT_EQ(s.bonuses, 0);
    // The top of the range is still accepted; 11 is refused in the bad-value cases.
    EXPECT_EQ(s.wins, 10);
    EXPECT_EQ(s.crates, 127);
    EXPECT_EQ(s.keys[0][shell::kWalkLeftKey], DIK_J);
    EXPECT_EQ(s.keys[0][shell::kBombKey], DIK_SPACE);
    EXPECT_EQ(s.keys[0][shell::kWalkRightKey], DIK_RIGHT);  // untouched: the README's
    EXPECT_EQ(s.keys[1][shell::kWalkUpKey], DIK_NUMPAD8);
    EXPECT_EQ(s.drivers[1], shell::PlayerDriver::Hard);
    EXPECT_EQ(s.drivers[0], shell::PlayerDriver::Human);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_FALSE(s.vsync);
    EXPECT_EQ(s.frameCap, 144);
    EXPECT_EQ(s.musicVolume, 0);
    EXPECT_EQ(s.effectsVolume, 7);
    EXPECT_FALSE(s.instantReplay);
    EXPECT_TRUE(s.fastFiltering);
}

TEST(SettingsFile, TheDefaultsAreTheReadmesGame)
{
    const shell::Settings s = Parse("");
    EXPECT_EQ(s.bonuses, 5);
    EXPECT_EQ(s.wins, 3);
    EXPECT_EQ(s.crates, 65);
    // Compared slot by slot, so the order within each player's keys counts as much as the keys
    // themselves.
    const shell::KeyTable readme = {shell::PlayerKeys{DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, DIK_RCONTROL},
                             shell::PlayerKeys{DIK_A, DIK_D, DIK_W, DIK_S, DIK_LCONTROL}};
    EXPECT_EQ(s.keys, readme);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.vsync);
    EXPECT_EQ(s.frameCap, 0);
    EXPECT_FALSE(s.fastFiltering);
    EXPECT_EQ(s.musicVolume, 10);
    EXPECT_EQ(s.effectsVolume, 10);
    EXPECT_TRUE(s.instantReplay);
}

// Each bad line keeps its default and says so in one line; the good lines beside it still count.
TEST(SettingsFile, ABadValueKeepsItsDefaultWithOneLine)
{
    struct Case {
        const char* line;
        const char* key;  // named in the log line
    };
    const Case cases[] = {
        {"wins = 0", "wins"},                 // below the range
        {"wins = 11", "wins"},                // above it
        {"crates = 12x", "crates"},           // not a number
        {"crates = ", "crates"},              // empty
        {"bonuses = 99999999999", "bonuses"},  // past 32 bits
        {"music_volume = -1", "music_volume"},
        {"frame_cap = 1001", "frame_cap"},
        {"vsync = maybe", "vsync"},
        {"p1_left = nosuchkey", "p1_left"},
        {"p1_left = escape", "p1_left"},      // the menus' key
        {"p2_bomb = return", "p2_bomb"},
        {"p2_bomb = 4", "p2_bomb"},           // a camera key
        {"p1 = wizard", "p1"},
    };
    // A good line follows each bad one, so a parser that stopped at the first problem would fail.
    // Comparing the whole struct also catches a bad line that changes some other setting.
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const shell::Settings s = Parse(std::string(c.line) + "\neffects_volume = 3\n", &problems);
        shell::Settings expected;
        expected.effectsVolume = 3;
        EXPECT_EQ(s, expected) << c.line;
        ASSERT_EQ(problems.size(), 1u) << c.line;
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with the text.
        EXPECT_EQ(problems[0].rfind("chyba: nastavenia", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(c.key), std::string::npos) << problems[0];
    }
}

// Text that is no settings file at all gives the defaults, with one line.
TEST(SettingsFile, BinaryOrHugeTextGivesTheDefaults)
{
    // Each text opens with a valid wins = 1, so getting the default 3 shows that nothing before
    // the damage was taken. The length 20 is given because a plain C string would end at the zero
    // byte: 9 characters, the zero, 9 more, and the literal's own terminator. The last text is 9
    // bytes over the limit.
    const std::string cases[] = {
        std::string("wins = 1\n\0wins = 2\n", 20),
        "wins = 1\n\x01\x02\x03",
        "wins = 1\n" + std::string(shell::kMaxSettingsBytes, '#'),
    };
    for (const std::string& text : cases) {
        std::vector<std::string> problems;
        EXPECT_EQ(Parse(text, &problems), shell::Settings{});
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind("chyba: nastavenia", 0), 0u) << problems[0];
    }
}

TEST(SettingsFile, ALineWithoutAValueIsSkippedAndTheRestRead)
{
    std::vector<std::string> problems;
    const shell::Settings s = Parse("wins = 2\nthis is no setting\ncrates = 10\n", &problems);
    EXPECT_EQ(s.wins, 2);
    EXPECT_EQ(s.crates, 10);
    ASSERT_EQ(problems.size(), 1u);
    // Lines are counted from 1, and the bad one is the second of three.
    EXPECT_NE(problems[0].find("riadok 2"), std::string::npos) << problems[0];
}

// One key for two actions would make one of them unreachable: the keys are the README's again.
TEST(SettingsFile, AKeyGivenTwiceBringsBackTheDefaultKeys)
{
    std::vector<std::string> problems;
    const shell::Settings s = Parse("p1_left = a\nwins = 4\n", &problems);  // a is the second player's left
    // The keys of both players go back, not just the one that clashed, while the wins line after
    // it still counts.
    EXPECT_EQ(s.keys, shell::DefaultKeyTable());
    EXPECT_EQ(s.wins, 4);
    EXPECT_EQ(problems.size(), 1u);
}

TEST(SettingsFile, WhatIsWrittenReadsBackTheSameWithUnknownKeysKept)
{
    shell::Settings s;
    s.wins = 7;
    s.keys[1][shell::kBombKey] = DIK_TAB;
    s.drivers[0] = shell::PlayerDriver::Easy;
    s.vsync = false;
    s.frameCap = 60;
    s.musicVolume = 4;
    s.unknown = {{"future_option", "some value"}, {"another", "1"}};
    std::vector<std::string> problems;
    const std::string text = shell::FormatSettings(s);
    EXPECT_EQ(shell::ParseSettings(text, problems), s) << text;
    EXPECT_TRUE(problems.empty());
    // The text is checked by itself as well, since a writer and a parser that were wrong in the
    // same way would still agree with each other.
    EXPECT_NE(text.find("future_option = some value\n"), std::string::npos) << text;
    EXPECT_NE(text.find("p2_bomb = tab\n"), std::string::npos) << text;
}

// Each test gets a new temporary folder in which neither fusewick nor settings.ini exists yet. The
// path is also the one SettingsStore uses once XDG_CONFIG_HOME names that folder.
class SettingsOnDisk : public ::testing::Test {
protected:
    std::filesystem::path Path() const { return m_dir.Path() / "fusewick" / "settings.ini"; }
    testsupport::TempDir m_dir;
};

TEST_F(SettingsOnDisk, AMissingFileGivesTheDefaultsWithAPlainLine)
{
    std::vector<std::string> lines;
    EXPECT_EQ(shell::LoadSettingsFile(Path(), lines), shell::Settings{});
    ASSERT_EQ(lines.size(), 1u);
    // A missing file is no failure, so its line must lack the word that marks one.
    EXPECT_EQ(lines[0].find("chyba"), std::string::npos) << lines[0];
}

TEST_F(SettingsOnDisk, AFolderOrAHugeFileGivesTheDefaultsWithAFailureLine)
{
    // Makes settings.ini itself a folder: the path exists but can't be read as a file.
    std::filesystem::create_directories(Path());
    std::vector<std::string> lines;
    EXPECT_EQ(shell::LoadSettingsFile(Path(), lines), shell::Settings{});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("chyba: nastavenia", 0), 0u) << lines[0];
    // Removes the empty folder so that a real file can take its place; the fusewick folder above
    // it stays.
    std::filesystem::remove(Path());

    // The padding is only spaces, so nothing but the size, 9 bytes over the limit, can cause the
    // refusal.
    m_dir.Write("fusewick/settings.ini", "wins = 1\n" + std::string(shell::kMaxSettingsBytes, ' '));
    lines.clear();
    EXPECT_EQ(shell::LoadSettingsFile(Path(), lines), shell::Settings{});
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.back().rfind("chyba: nastavenia", 0), 0u) << lines.back();
}

TEST_F(SettingsOnDisk, SavedSettingsAreReadBackAndNoTemporaryFileStays)
{
    shell::Settings s;
    s.crates = 3;
    s.unknown = {{"kept", "yes please"}};
    // An empty string means success, otherwise it holds the error. The folder doesn't exist yet,
    // so saving has to create it.
    ASSERT_EQ(shell::SaveSettingsFile(Path(), s), "");
    std::vector<std::string> lines;
    EXPECT_EQ(shell::LoadSettingsFile(Path(), lines), s);
    int files = 0;
    // A temporary file left beside the settings would show up here, either by its name or in the
    // count.
    for (const auto& entry : std::filesystem::directory_iterator(Path().parent_path())) {
        ++files;
        EXPECT_EQ(entry.path().filename(), "settings.ini");
    }
    EXPECT_EQ(files, 1);
}

// A symbolic link at the file's place is replaced by the file; what it pointed at is left alone.
TEST_F(SettingsOnDisk, ALinkInTheFilesPlaceIsReplacedNotWrittenThrough)
{
    const std::filesystem::path target = m_dir.Write("elsewhere.txt", "untouched");
    std::filesystem::create_directories(Path().parent_path());
    std::filesystem::create_symlink(target, Path());
    ASSERT_EQ(shell::SaveSettingsFile(Path(), shell::Settings{}), "");
    EXPECT_EQ(m_dir.Read("elsewhere.txt"), "untouched");
    // is_symlink looks at the entry itself and doesn't follow it, so a link that was written
    // through would still be found here.
    EXPECT_FALSE(std::filesystem::is_symlink(Path()));
}

TEST_F(SettingsOnDisk, AFolderThatCantBeMadeIsSaidAndNothingIsWritten)
{
    // A regular file holds the folder's name, so the folder can't be created. The save has to
    // report that and leave the file's contents as they were.
    m_dir.Write("fusewick", "a file where the folder goes");
    EXPECT_NE(shell::SaveSettingsFile(Path(), shell::Settings{}), "");
    EXPECT_EQ(m_dir.Read("fusewick"), "a file where the folder goes");
}

// The store writes only when something changed, and reads what the last run wrote.
TEST_F(SettingsOnDisk, TheStoreWritesOnlyAChangeAndTheNextRunReadsIt)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer getenv returned. A null pointer means the
    // variable was unset, which the end of the test restores with unsetenv instead of setting it
    // to empty.
    const std::string before = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
    shell::SettingsStore first;
    first.Load();
    // Nothing differs from what Load gave, so no file may appear, even though none was there to
    // load.
    first.SaveIfChanged();
    EXPECT_FALSE(std::filesystem::exists(Path())) << "written with nothing changed";
    first.current.keys[0][shell::kWalkLeftKey] = DIK_J;
    first.SaveIfChanged();
    ASSERT_TRUE(std::filesystem::exists(Path()));
    // A separate store stands for the next run: it can know the new key only from the file.
    shell::SettingsStore second;
    second.Load();
    EXPECT_EQ(second.current.keys[0][shell::kWalkLeftKey], DIK_J);
    if (saved)
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsKeys, EveryNamedKeyReadsBackByItsName)
{
    int named = 0;
    // Covers the codes a byte can hold except 0. Reading each name back to its own code also
    // proves that no two keys share a name, which would make one of them impossible to set from
    // the file.
    for (int code = 1; code < 256; ++code) {
        const char* name = shell::KeyName(uint8_t(code));
        // An empty name marks a code with no named key.
        if (!*name) continue;
        ++named;
        EXPECT_EQ(shell::KeyCodeOfName(name), code) << name;
        EXPECT_STRNE(shell::KeyCaption(uint8_t(code)), "") << name;
    }
    // Keeps the loop from passing without checking anything, as it would if every name were empty.
    EXPECT_GT(named, 80);
    EXPECT_EQ(shell::KeyCodeOfName("rctrl"), DIK_RCONTROL);
}

}  // namespace
