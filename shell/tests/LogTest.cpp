#include "shell/Log.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    LogStart();
    LogWrite("Nastavujem Direct Input");
    LogWrite("");
    LogWrite("   Nepodarilo sa vytvori\x9D m_pDirectInput");
    LogWrite("dva\nriadky");
    LogFormat("   Sirka: %d  Vyska: %d", 800, 600);

    EXPECT_EQ(dir.Read("log.txt"), kBanner +
                                       "Nastavujem Direct Input\n"
                                       "\n"
                                       "   Nepodarilo sa vytvori\x9D m_pDirectInput\n"
                                       "dva\nriadky\n"
                                       "   Sirka: 800  Vyska: 600\n");
}

TEST_F(LogTest, SecondStartReplacesTheWholeLog)
{
    LogStart();
    LogWrite("z prveho behu");
    LogStart();
    LogWrite("z druheho");
    EXPECT_EQ(dir.Read("log.txt"), kBanner + "z druheho\n");
}

TEST_F(LogTest, LongFormattedMessageIsNotCut)
{
    LogStart();
    const std::string name(5000, 'x');
    LogFormat("Nahravam %s", name.c_str());
    EXPECT_EQ(dir.Read("log.txt"), kBanner + "Nahravam " + name + "\n");
}

TEST_F(LogTest, LogThatCannotBeWrittenIsDropped)
{
    // Without LogStart there is no log to append to, and none is created.
    LogWrite("bez logu");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "log.txt"));

    // A folder where the file should be: neither call can open it.
    std::filesystem::create_directory(dir.Path() / "log.txt");
    LogStart();
    LogWrite("stratene");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "log.txt"));
}

}  // namespace
