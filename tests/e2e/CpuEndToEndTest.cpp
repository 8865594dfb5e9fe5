// The computer opponents as a player meets them, on the real game under its
// own X server with real key presses: on the players page (TAB) the second
// player becomes the computer at the easy, then the normal, then the hard
// level, and a whole match of one round is played against each; the person
// stands still, so the computer has to come and get it. First of all the
// main menu is left alone until attract mode shows two computer players
// behind "PRESS ANY KEY", and a key brings the menu back. The saved matches
// are then checked with --verify-replay. Screenshots are kept under
// build/e2e_cpu/.
#include "tests/e2e/EndToEndFixture.h"

namespace {

using namespace e2e;
using namespace realgame;

constexpr e2e::Region kSecondPlayerRow{150, 318, 700, 344};  // the players page's second row
constexpr e2e::Region kAttractCaption{288, 536, 512, 564};

class CpuEndToEnd : public EndToEnd {
protected:
    CpuEndToEnd() : EndToEnd("e2e_cpu") {}

    Screenshot WaitForMenu(const std::string& name)
    {
        return ShotWhen(name, 15s * kSlowdown, [](const Screenshot& s) {
            return s.Share(kCaptions[kStartItem], CaptionRed) > 0.15;
        });
    }
};

TEST_F(CpuEndToEnd, AMatchAgainstEachLevelAndAttractMode)
{
    XClient x;
    StartAndFocus(x);
    if (HasFatalFailure()) return;
    ShotWhen("opening", 10s * kSlowdown, [](const Screenshot& s) { return s.Share(kLogo, Bright) > 0.02; });
    Hold("space");
    WaitForMenu("menu");

    // Left alone for 30 s, the menu gives way to two computer players.
    const Screenshot attract = ShotWhen("attract", 60s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kArena, Slate) > 0.05 && s.Share(kAttractCaption, Yellow) > 0.03;
    });
    EXPECT_GT(attract.Share(kArena, Slate), 0.05) << "no arena behind the caption";
    EXPECT_GT(attract.Share(kAttractCaption, Yellow), 0.03) << "no PRESS ANY KEY";
    std::this_thread::sleep_for(2s);
    EXPECT_GT(Shot("attract_running").ChangedShare(attract, kArena), 0.002) << "the attract match stands still";
    Hold("q");
    const Screenshot back = WaitForMenu("menu_after_attract");
    ExpectSelected(back, kStartItem, "after attract mode");

    // One round win ends a match: DOWN, DOWN, LEFT, LEFT (3 to 1), UP, UP.
    for (const char* key : {"Down", "Down", "Left", "Left", "Up", "Up"}) Hold(key);

    for (const char* level : {"easy", "normal", "hard"}) {
        SCOPED_TRACE(level);
        // The players page: the second row, one step on from human or the last level.
        Hold("Tab");
        Hold("Down");
        Hold("Right");
        const Screenshot page = Shot(std::string("players_") + level);
        EXPECT_GT(page.Share(kSecondPlayerRow, CaptionRed), 0.03) << "the second row is not selected";
        Hold("Tab");
        WaitForMenu(std::string("menu_before_") + level);
        Hold("Return");

        const Screenshot start = ShotWhen(std::string("round_start_") + level, 10s * kSlowdown,
                                          [](const Screenshot& s) { return s.Share(kArena, Slate) > 0.05; });
        std::this_thread::sleep_for(3s);
        // The computer walks out of its corner by itself.
        EXPECT_GT(Shot(std::string("round_running_") + level).ChangedShare(start, kArena), 0.002);

        const Screenshot scoreboard = ShotWhen(std::string("scoreboard_") + level, 240s * kSlowdown,
                                               [](const Screenshot& s) {
                                                   return s.Share(kScoreboardTitle, Warm) > 0.05 &&
                                                          s.Share(kScoreboardFace, Black) > 0.97;
                                               });
        ASSERT_GT(scoreboard.Share(kScoreboardTitle, Warm), 0.05) << "the round did not end";
        EXPECT_GT(scoreboard.Share(kSecondPlayerMark, Warm), 0.1) << "the computer did not win the round";
        Hold("Return");
        const Screenshot winner = ShotWhen(std::string("winner_") + level, 10s * kSlowdown, [](const Screenshot& s) {
            return s.Share(kWinnerTitle, Warm) > 0.05;
        });
        EXPECT_GT(winner.Share(kWinnerLabel, Crimson), 0.05) << "the winner is not the computer";
        Hold("Return");
        WaitForMenu(std::string("menu_after_") + level);
    }

    for (int i = 0; i < 6; ++i) Hold("Down");
    Hold("Return");
    const std::optional<int> status = WaitForExit(m_pid, 20s * kSlowdown);
    m_pid = -1;
    ASSERT_TRUE(status.has_value()) << "the game did not end on the exit item";
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    // The three matches were saved as the person played them (attract mode's
    // show was not), and each plays again without a window, and without the
    // computer, to the same 0-1: the computer's keys are in the recording.
    const std::filesystem::path replays = m_game.Path() / "data/fusewick/replays";
    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(replays)) saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 3u) << "not one replay per match in " << replays;
    for (const std::filesystem::path& file : saved) {
        std::filesystem::copy_file(file, m_artifacts / file.filename(), std::filesystem::copy_options::overwrite_existing);
        const VerifyResult verified = Verify(file);
        EXPECT_EQ(verified.status, 0) << file << ": " << verified.output;
        EXPECT_NE(verified.output.find(", 1 rounds, score 0-1, state "), std::string::npos) << file << ": " << verified.output;
    }
}

}  // namespace
