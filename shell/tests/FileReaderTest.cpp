/*
 * Checks the data file reader against real files, folders and pipes in a temporary working folder,
 * and the bounds check for records within a file. The fixture starts a fresh log before each test,
 * so a test can read back which refusals were logged. Files served from memory are state shared by
 * the whole process, so TearDown stops serving them even when a test fails halfway.
 */
#include "shell/FileReader.h"

#include "shell/Log.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileReaderTest : public ::testing::Test {
protected:
    void SetUp() override { shell::LogStart(); }
    void TearDown() override { platform::StopServingFilesFromMemory(); }

    // The log's lines after its banner, which ends in an empty line.
    std::string Logged() const
    {
        const std::string log = dir.Read("log.txt");
        // The banner's only empty line is its last, so the first double line break marks where the
        // messages begin.
        return log.substr(log.find("\n\n") + 2);
    }

    // Declared before cwd, which needs its path. Both exist before SetUp, so the log starts in the
    // temporary folder.
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
};

TEST_F(FileReaderTest, ReadsARegularFileWholeAndEmptyOnesAsEmpty)
{
    // The length is given because the text holds a zero byte: 6 + 1 + 5 + 2 + 1 = 15 bytes.
    const std::string content("binary\0bytes\r\n\xFF", 15);
    dir.Write("models/a.md2", content);
    dir.Write("models/empty.txt", "");
    EXPECT_EQ(shell::ReadDataFile("models/a.md2"), content);
    EXPECT_EQ(shell::ReadDataFile("models/empty.txt"), std::string());
    EXPECT_EQ(shell::ReadDataFile("models/missing.txt"), std::nullopt);
    EXPECT_EQ(Logged(), "") << "a missing file is the loader's to report";
}

TEST_F(FileReaderTest, RefusesWhatIsNotARegularFileAtOnceWithALogLine)
{
    std::filesystem::create_directories(dir.Path() / "models/scene.geo");
    ASSERT_EQ(mkfifo((dir.Path() / "music.mp3").c_str(), 0644), 0);
    // The kind of file must be judged by the link's target, while the log line names the link.
    std::filesystem::create_symlink(dir.Path() / "music.mp3", dir.Path() / "link.wav");
    // Opening a FIFO that no one writes would wait for ever; the test's time-out catches a reader that does.
    for (const char* path : {"models/scene.geo", "music.mp3", "link.wav"}) {
        EXPECT_EQ(shell::ReadDataFile(path), std::nullopt) << path;
        EXPECT_NE(Logged().find(std::string("chyba: ") + path + " nie je obycajny subor"), std::string::npos)
            << Logged();
    }
}

TEST_F(FileReaderTest, RefusesAFileLargerThanItsLimit)
{
    dir.Write("level.txt", std::string(101, '0'));
    // The limit is inclusive: 101 bytes pass a limit of 101 and fail one of 100.
    EXPECT_EQ(shell::ReadDataFile("level.txt", 101), std::string(101, '0'));
    EXPECT_EQ(shell::ReadDataFile("level.txt", 100), std::nullopt);
    EXPECT_NE(Logged().find("chyba: subor level.txt je prilis velky (101 B, najviac 100 B)"), std::string::npos)
        << Logged();
}

TEST_F(FileReaderTest, QuietReadGivesTheLineInsteadOfLoggingIt)
{
    std::filesystem::create_directory(dir.Path() / "font.bmp");
    std::string refusal;
    EXPECT_EQ(platform::ReadDataFileQuietly("font.bmp", platform::kDataFileLimit, refusal), std::nullopt);
    EXPECT_EQ(refusal, "  chyba: font.bmp nie je obycajny subor");
    EXPECT_EQ(Logged(), "");
    dir.Write("there.bmp", "BM");
    // A successful read must also clear the refusal left by the earlier call.
    EXPECT_EQ(platform::ReadDataFileQuietly("there.bmp", platform::kDataFileLimit, refusal), "BM");
    EXPECT_EQ(refusal, "");
}

TEST_F(FileReaderTest, ServesBytesFromMemoryUnderTheirPathUntilStopped)
{
    dir.Write("models/level.txt", "on disk");
    platform::ServeFileFromMemory("models/level.txt", "in memory");
    // Served empty bytes read as an empty string, not as a missing file, though nothing is on
    // disk.
    platform::ServeFileFromMemory("models/nowhere.txt", "");
    EXPECT_EQ(shell::ReadDataFile("models/level.txt"), "in memory");
    EXPECT_EQ(shell::ReadDataFile("models/nowhere.txt"), "");
    EXPECT_EQ(shell::ReadDataFile("models/level.txt", 3), std::nullopt) << "the limit holds for served bytes too";
    platform::StopServingFilesFromMemory();
    EXPECT_EQ(shell::ReadDataFile("models/level.txt"), "on disk");
    EXPECT_EQ(shell::ReadDataFile("models/nowhere.txt"), std::nullopt);
}

TEST(SectionFits, RecordsWithinTheFileOnlyWithoutOverflow)
{
    struct Case {
        int64_t offset, count, recordSize;
        size_t fileSize;
        bool fits;
    };
    // In wrapping 64-bit arithmetic kMax / 2 x 4 gives -4, and 8 + kMax turns negative. Either
    // would seem to lie inside 100 bytes, so the check must not compute the end naively.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const Case cases[] = {
        {0, 0, 4, 0, true},            // nothing at the start of an empty file
        {10, 0, 4, 10, true},          // nothing at the very end
        {11, 0, 4, 10, false},         // past the end
        {4, 2, 3, 10, true},           // bytes 4-9: the last byte is the file's last
        {4, 2, 4, 10, false},          // one byte beyond
        {-1, 1, 1, 10, false},         // negative offset
        {0, -1, 4, 10, false},         // negative count
        {0, kMax / 2, 4, 100, false},  // count x size overflows
        {8, 1, kMax, 100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SectionFits(c.offset, c.count, c.recordSize, c.fileSize), c.fits)
            << c.offset << " + " << c.count << " x " << c.recordSize << " in " << c.fileSize;
}

}  // namespace
