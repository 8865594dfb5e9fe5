// The headless tournament: real rounds on the game's own level with its
// default options, the five-minute cap, the one line it prints and the
// arguments it refuses.
#include "cpu/Tournament.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using cpu::Control;

// A working folder holding the game's level file.
class TournamentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path level = std::filesystem::path(FUSEWICK_GAME_DIR) / "models/level.txt";
        if (!std::filesystem::exists(level)) GTEST_SKIP() << "no generated game data in " << FUSEWICK_GAME_DIR;
        std::filesystem::create_directories(m_folder.Path() / "models");
        std::filesystem::copy_file(level, m_folder.Path() / "models/level.txt");
    }

    // The words after --tournament.
    int Run(std::vector<std::string> words)
    {
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        return cpu::RunTournament(int(argv.size()), argv.data());
    }

    testsupport::TempDir m_folder;
    testsupport::ScopedWorkingDirectory m_cwd{m_folder.Path()};
};

TEST_F(TournamentTest, TheHardLevelComesAndGetsAPlayerWhoNeverMoves)
{
    const cpu::TournamentResult result = cpu::PlayTournament(Control::Hard, Control::Idle, 3, 11);
    EXPECT_EQ(result.rounds, 3);
    EXPECT_EQ(result.wins[0], 3);
    EXPECT_EQ(result.ownBombDeaths[0], 0);
    EXPECT_EQ(result.timeouts, 0);
}

TEST_F(TournamentTest, TheEasyLevelGetsAPlayerWhoNeverMovesAtAnyFrameRate)
{
    // These seeds' rounds include ones where an easy player that counted its
    // waits in frames stayed near its corner at 300 frames a second until the
    // time was up.
    for (const double framesPerSecond : {60.0, 300.0}) {
        const cpu::TournamentResult result = cpu::PlayTournament(Control::Easy, Control::Idle, 4, 3, 1000.0 / framesPerSecond);
        EXPECT_EQ(result.wins[0], 4) << framesPerSecond;
        EXPECT_EQ(result.timeouts, 0) << framesPerSecond;
        // A person standing still waits four minutes at most in the whole game's own test.
        EXPECT_LT(result.longestRoundMs, 240000.0) << framesPerSecond;
    }
}

TEST_F(TournamentTest, ARoundNobodyEndsIsADrawAtFiveMinutes)
{
    const cpu::TournamentResult result = cpu::PlayTournament(Control::Idle, Control::Idle, 1, 1);
    EXPECT_EQ(result.draws, 1);
    EXPECT_EQ(result.timeouts, 1);
    EXPECT_EQ(result.wins[0] + result.wins[1], 0);
}

TEST_F(TournamentTest, PrintsOneLineAndRefusesWhatItCannotRead)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Run({"idle", "idle", "--rounds", "1", "--seed", "4"}), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tournament idle vs idle: 0 wins, 0 wins, 1 draws, rounds 1\n");
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"hard"},
        {"human", "easy", "--rounds", "1", "--seed", "1"},
        {"hard", "clever", "--rounds", "1", "--seed", "1"},
        {"hard", "easy", "--rounds", "0", "--seed", "1"},
        {"hard", "easy", "--rounds", "12x", "--seed", "1"},
        {"hard", "easy", "--seed", "1", "--rounds", "1"},
    };
    for (const auto& words : refused) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Run(words), 2) << words.size();
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("usage: fusewick --tournament"), std::string::npos);
    }
}

}  // namespace
