/*
 * Tests the log file and the folder chosen for it. The log tests run in a temporary working folder
 * and compare whole files byte for byte, starting with the banner that LogStart writes. They also
 * cover what happens when the log's name is taken by a folder, a symbolic link or another running
 * program. The last fixture changes environment variables, which belong to the whole process, and
 * so saves and restores them.
 */
#include "shell/Log.h"

#include "shell/platform/paths.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const std::string kBanner =
    "********************************************\n"
    "<<<<<<<<<<<<<<<<QUORL.1 ENGINE>>>>>>>>>>>>>>>\n"
    "********************************************\n"
    "    by the Fusewick team, 2003-2004\n"
    "********************************************\n"
    "\n";

class LogTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
};

TEST_F(LogTest, BannerThenEachMessageByteForByte)
{
    shell::LogStart();
    shell::LogWrite("Nastavujem Direct Input");
    shell::LogWrite("");
    // The byte 9D lies outside ASCII. The log must pass such bytes on without converting them.
    shell::LogWrite("   Nepodarilo sa vytvori\x9D m_pDirectInput");
    shell::LogWrite("dva\nriadky");
    shell::LogFormat("   Sirka: %d  Vyska: %d", 800, 600);

    EXPECT_EQ(dir.Read("log.txt"), kBanner +
                                       "Nastavujem Direct Input\n"
                                       "\n"
                                       "   Nepodarilo sa vytvori\x9D m_pDirectInput\n"
                                       "dva\nriadky\n"
                                       "   Sirka: 800  Vyska: 600\n");
}

TEST_F(LogTest, SecondStartReplacesTheWholeLog)
{
    shell::LogStart();
    shell::LogWrite("z prveho behu");
    // A start truncates instead of appending, so the message of the first run is gone.
    shell::LogStart();
    shell::LogWrite("z druheho");
    EXPECT_EQ(dir.Read("log.txt"), kBanner + "z druheho\n");
}

TEST_F(LogTest, LongFormattedMessageIsNotCut)
{
    shell::LogStart();
    // Long enough to overflow a small fixed formatting buffer.
    const std::string name(5000, 'x');
    shell::LogFormat("Nahravam %s", name.c_str());
    EXPECT_EQ(dir.Read("log.txt"), kBanner + "Nahravam " + name + "\n");
}

TEST_F(LogTest, LogThatCannotBeWrittenIsDropped)
{
    // Without LogStart there is no log to append to, and none is created.
    shell::LogWrite("bez logu");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "log.txt"));

    // A folder where the file should be: neither call can open it.
    std::filesystem::create_directory(dir.Path() / "log.txt");
    shell::LogStart();
    shell::LogWrite("stratene");
    // The folder is neither removed nor replaced, and both calls return without an error.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "log.txt"));
}

TEST_F(LogTest, NeverWritesThroughASymbolicLink)
{
    dir.Write("precious.txt", "keep me");
    std::filesystem::create_symlink(dir.Path() / "precious.txt", dir.Path() / "log.txt");
    shell::LogStart();
    shell::LogWrite("do logu");
    EXPECT_EQ(dir.Read("precious.txt"), "keep me");
    // The link itself is replaced by a regular file, and the file it pointed to is left alone.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.Path() / "log.txt"));
    EXPECT_EQ(dir.Read("log.txt"), kBanner + "do logu\n");

    // A link to a file that does not exist yet: following it would create that file.
    std::filesystem::remove(dir.Path() / "log.txt");
    std::filesystem::create_symlink(dir.Path() / "planted.txt", dir.Path() / "log.txt");
    shell::LogStart();
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "planted.txt"));
    EXPECT_EQ(dir.Read("log.txt"), kBanner);
}

TEST_F(LogTest, ARunFindingTheLogHeldWritesTheNextFreeOneWhole)
{
    // Another run holds log.txt: it has the advisory lock on its open file.
    const std::string otherRun = kBanner + "iny beh\n";
    dir.Write("log.txt", otherRun);
    const int held = open((dir.Path() / "log.txt").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    // The lock belongs to this open file, not to the process, so LogStart meets it on its own open
    // just as it would in another program. LOCK_NB makes a failure show at once instead of
    // waiting.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

    shell::LogStart();
    shell::LogWrite("tento beh");
    EXPECT_EQ(dir.Read("log.txt"), otherRun);
    // The second log says in its first line why it is not in log.txt.
    EXPECT_EQ(dir.Read("log-2.txt"),
              kBanner + "log.txt pouziva iny beh programu, tento beh pise do log-2.txt\ntento beh\n");

    // Once the other run has ended, the next start takes log.txt again.
    close(held);
    shell::LogStart();
    shell::LogWrite("dalsi beh");
    EXPECT_EQ(dir.Read("log.txt"), kBanner + "dalsi beh\n");
}

}  // namespace

// The folder an installed game writes its log in: XDG's state folder for the
// game, made for its user alone, with XDG's fallbacks. A test program is not
// an installed game, so its log stays in the working folder.
class UserStateFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A variable that is not set is not saved, so TearDown leaves it unset.
        for (const char* name : {"XDG_STATE_HOME", "HOME"})
            if (const char* value = std::getenv(name)) m_saved.emplace_back(name, value);
    }
    void TearDown() override
    {
        // Both are removed first, because the loop below only brings back those that had a value.
        unsetenv("XDG_STATE_HOME");
        unsetenv("HOME");
        for (const auto& [name, value] : m_saved) setenv(name.c_str(), value.c_str(), 1);
    }
    // An empty value stands for an unset variable, which lets the table of cases express both.
    static void Set(const char* name, const std::string& value)
    {
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    testsupport::TempDir dir;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(UserStateFolderTest, XdgStateHomeThenHomeLocalStateAndNeverARelativeFolder)
{
    const std::string root = dir.Path().string();
    struct Case {
        const char* name;
        std::string stateHome, home, expected;
    };
    // The third case has a home folder of its own, so the folder made by the second cannot satisfy
    // it.
    const Case cases[] = {
        {"XDG_STATE_HOME set", root + "/state", root + "/home", root + "/state/fusewick"},
        {"XDG_STATE_HOME unset", "", root + "/home", root + "/home/.local/state/fusewick"},
        {"a relative XDG_STATE_HOME is ignored", "relative/state", root + "/home2",
         root + "/home2/.local/state/fusewick"},
        {"neither", "", "", ""},
    };
    for (const Case& c : cases) {
        Set("XDG_STATE_HOME", c.stateHome);
        Set("HOME", c.home);
        EXPECT_EQ(platform::UserStateFolder().string(), c.expected) << c.name;
        // Without either variable the result is an empty path, and there is no folder to look at.
        if (c.expected.empty()) continue;
        struct stat info {};
        ASSERT_EQ(stat(c.expected.c_str(), &info), 0) << c.name;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.name;
        // The mask keeps just the permission bits: full access for the owner and none for group or
        // others.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << c.name;
    }
    EXPECT_EQ(shell::LogFilePath(), "log.txt");
}
