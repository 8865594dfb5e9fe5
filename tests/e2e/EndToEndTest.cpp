// A whole match of the real game under its own X server, played with real key
// presses (XTEST through xdotool), as a player plays it: the opening logo, the
// options in the main menu, the replays page (the instant replay is on by default),
// a round in which both players walk and drop bombs and one stays in its own
// blast, the cameras, the exit prompt, the instant replay of the catch, the
// scoreboard, the winner screen, and the exit item, which ends the process
// with code 0. The match the game saved is then checked with --verify-replay,
// and a recorded match is watched with --replay. Each checkpoint's screenshot
// is checked by its pixels and kept under build/e2e/ (the playback's under
// build/e2e-replay/); so is the log, which must show the start-up in order and
// no failure.
#include "tests/e2e/EndToEndFixture.h"

namespace {

using namespace e2e;
using namespace realgame;

// The lines start-up writes, in this order, with others between them.
const std::vector<std::string> kStartUpLines = {
    "Fusewick v1.1",
    "inicializacia g_pD3D uspesna",
    "Nastavujem Direct Input",
    "   Acquire mys",
    "Inicializujem Zvuk",
    "  AddFrame: 0 textures/menu/logotessly.jpg",
    "  Font: textures/font.bmp",
    "Vytvaram OCTree",
    " Subor: models/scene.geo",
    " Vytvaram strom",
    "  AddFrame: 0 textures/background.jpg",
    "Inicializujem ASE model",
    "  Subor: models/bomba.md2",
    "Vytvaram Particle",
    "  Zvuk: sounds/explode.wav",
    "  Subor: models/player1.md2",
    "Vytvaram zvuk MP3",
    "  Zvuk: sounds/music.mp3",
};

void ExpectCleanStartUpLog(const std::string& log)
{
    std::istringstream lines(log);
    auto expected = kStartUpLines.begin();
    for (std::string line; std::getline(lines, line) && expected != kStartUpLines.end();)
        if (line == *expected) ++expected;
    EXPECT_EQ(expected, kStartUpLines.end()) << "missing or out of order: \"" << *expected << "\"\n" << log;
    std::string lower = log;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* failure : {"chyba", "nenasiel", "nepodarilo", "nemozno"})
        EXPECT_EQ(lower.find(failure), std::string::npos) << "a failure (" << failure << ") in the log:\n" << log;
}

TEST_F(EndToEnd, AMatchWithRealKeysFromTheOpeningLogoToTheExitItem)
{
    XClient x;
    StartAndFocus(x);
    if (HasFatalFailure()) return;

    // The opening: the makers' logo fades in on black; SPACE skips it.
    const Screenshot opening = ShotWhen("opening", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kLogo, Bright) > 0.02 || s.Share(kLogo, [](Rgb c) { return !Dark(c); }) > 0.1;
    });
    EXPECT_GT(opening.Share(kLogo, [](Rgb c) { return !Dark(c); }), 0.05) << "no logo in the opening";
    EXPECT_GT(opening.Share({0, 0, 800, 200}, Black), 0.95);
    Hold("space");

    // The main menu, the first item selected; DOWN, DOWN to the round wins,
    // RIGHT to 4, LEFT three times to 1, UP, UP back to the start item.
    const Screenshot menu = ShotWhen("menu", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kCaptions[kStartItem], CaptionRed) > 0.15;
    });
    ExpectSelected(menu, kStartItem, "menu");
    EXPECT_GT(menu.Share({250, 60, 550, 170}, Warm), 0.05) << "no game logo";
    Hold("Down");
    Hold("Down");
    ExpectSelected(Shot("menu_wins_selected"), kWinsItem, "wins selected");
    Hold("Right");
    Hold("Left");
    Hold("Left");
    Hold("Left");
    const Screenshot oneWin = Shot("menu_one_win");
    EXPECT_GT(oneWin.ChangedShare(menu, {500, 312, 540, 340}), 0.05) << "the wins option did not change";
    Hold("Up");
    Hold("Up");
    ExpectSelected(Shot("menu_back_at_start"), kStartItem, "back at the start item");
    // R opens the replays page (no match saved yet); ESC goes back. The
    // instant replay is on: the settings' default.
    Hold("r");
    EXPECT_GT(Shot("replays_page").Share({100, 60, 700, 160}, Bright), 0.01) << "no replays page";
    Hold("Escape");
    ExpectSelected(Shot("menu_after_replays_page"), kStartItem, "after the replays page");
    Hold("Return");

    // The round from the first camera: the arena's slate floor, the blocks and
    // crates, and each player's status box in the player's colour.
    const Screenshot round = ShotWhen("round_camera_1", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kArena, Slate) > 0.05 && s.Share(kStatus1, Teal) > 0.2;
    });
    EXPECT_GT(round.Share(kArena, Slate), 0.05) << "no slate floor";
    EXPECT_GT(round.Share(kArena, Wood), 0.05) << "no wooden crates";
    EXPECT_GT(round.Share(kArena, Dark), 0.03) << "no iron blocks";
    EXPECT_GT(round.Share(kStatus1, Teal), 0.2) << "no status box of the first player";
    EXPECT_GT(round.Share(kStatus2, Crimson), 0.2) << "no status box of the second player";

    // Keys 2 to 7 and back to 1: each moves the camera.
    const Screenshot* previous = &round;
    std::vector<Screenshot> cameras;
    cameras.reserve(7);
    for (const char* key : {"2", "3", "4", "5", "6", "7", "1"}) {
        Hold(key);
        cameras.push_back(Shot(std::string("round_camera_") + key));
        EXPECT_GT(cameras.back().ChangedShare(*previous, {0, 90, 800, 600}), 0.2) << "key " << key;
        previous = &cameras.back();
    }

    // ESC opens the exit prompt over the running round; ESC closes it.
    Hold("Escape");
    EXPECT_GT(Shot("exit_prompt").Share(kPromptBand, Yellow), 0.03) << "no exit prompt";
    Hold("Escape");
    EXPECT_LT(Shot("exit_prompt_closed").Share(kPromptBand, Yellow), 0.005) << "the exit prompt stayed";

    // The second player (W A S D) walks up out of its corner and back. The
    // first player (arrows, Right Ctrl: key code 105) steps left out of its
    // corner, drops a bomb and stays on it. Then the second player drops one
    // too (Left Ctrl: key code 37): it goes off later, when the round is
    // already decided, however slowly the frames run.
    Hold("w", 0.4);
    Hold("s", 0.3);
    Hold("Left", 0.4);
    Hold("105");
    Hold("37");
    Shot("round_bombs_dropped");

    // The first player is caught: the seconds before it are shown again under
    // a caption, until RETURN skips them.
    const Screenshot instant = ShotWhen("instant_replay", 15s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kCaptionBand, Yellow) > 0.05;
    });
    EXPECT_GT(instant.Share(kCaptionBand, Yellow), 0.05) << "no instant replay caption";
    EXPECT_LT(instant.Share(kScoreboardFace, Black), 0.5) << "the scoreboard came first";
    Hold("Return");

    // Then the scoreboard fades in over the round,
    // with a win mark in the second player's row only.
    const Screenshot scoreboard = ShotWhen("scoreboard", 15s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kScoreboardTitle, Warm) > 0.05 && s.Share(kScoreboardFace, Black) > 0.97;
    });
    EXPECT_GT(scoreboard.Share(kScoreboardFace, Black), 0.97) << "no backdrop";
    EXPECT_GT(scoreboard.Share(kScoreboardTitle, Warm), 0.05) << "no scoreboard title";
    EXPECT_GT(scoreboard.Share(kSecondPlayerMark, Warm), 0.1) << "no win mark for the second player";
    EXPECT_LT(scoreboard.Share(kFirstPlayerMark, Warm), 0.02) << "a win mark for the first player";
    Hold("Return");

    // One win was needed: the winner screen names the second player.
    const Screenshot winner = ShotWhen("winner", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kWinnerTitle, Warm) > 0.05;
    });
    EXPECT_GT(winner.Share(kWinnerTitle, Warm), 0.05) << "no winner title";
    EXPECT_GT(winner.Share(kWinnerLabel, Crimson), 0.05) << "the winner is not the second player";
    EXPECT_LT(winner.Share(kWinnerLabel, Teal), 0.01) << "the first player is named";
    Hold("Return");

    // Back in the main menu with the start item selected; DOWN six times to
    // the exit item, RETURN: the program ends with exit code 0.
    const Screenshot backInMenu = ShotWhen("menu_after_match", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kCaptions[kStartItem], CaptionRed) > 0.15;
    });
    ExpectSelected(backInMenu, kStartItem, "after the match");
    for (int i = 0; i < 6; ++i) Hold("Down");
    ExpectSelected(Shot("menu_exit_selected"), kExitItem, "exit selected");
    Hold("Return");
    const std::optional<int> status = WaitForExit(m_pid, 20s * kSlowdown);
    m_pid = -1;
    ASSERT_TRUE(status.has_value()) << "the game did not end on the exit item";
    EXPECT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    ExpectCleanStartUpLog(ReadText(m_game.Path() / "log.txt"));

    // The match was saved; played again without a window it ends as it did,
    // 0-1. A changed byte or a cut file is refused or diverges, never a crash.
    const std::filesystem::path replays = m_game.Path() / "data/fusewick/replays";
    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(replays)) saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u) << "no replay in " << replays;
    std::filesystem::copy_file(saved[0], m_artifacts / "match.fwreplay");
    const VerifyResult verified = Verify(saved[0]);
    EXPECT_EQ(verified.status, 0) << verified.output;
    EXPECT_EQ(verified.output.rfind("replay ok: ", 0), 0u) << verified.output;
    EXPECT_NE(verified.output.find(", 1 rounds, score 0-1, state "), std::string::npos) << verified.output;
    const std::string bytes = ReadText(saved[0]);
    for (size_t at : {size_t(3), size_t(60), bytes.size() / 2, bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x10);
        std::ofstream(m_game.Path() / "changed.fwreplay", std::ios::binary) << changed;
        const VerifyResult result = Verify(m_game.Path() / "changed.fwreplay");
        EXPECT_TRUE(result.status == 1 || result.status == 2) << "byte " << at << ": " << result.output;
    }
    std::ofstream(m_game.Path() / "cut.fwreplay", std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
    EXPECT_EQ(Verify(m_game.Path() / "cut.fwreplay").status, 2);
}

// A recorded match watched in the window: it plays, SPACE pauses it (the
// picture stands still) and goes on, key 4 moves the camera, ESC ends.
TEST_F(EndToEnd, ARecordedMatchIsWatchedWithReplay)
{
    XClient x;
    const std::filesystem::path golden =
        std::filesystem::path(FUSEWICK_SOURCE_DIR) / "shell/loop/tests/golden/draw-chain.fwreplay";
    StartAndFocus(x, {"--replay", golden.string()});
    if (HasFatalFailure()) return;
    const Screenshot playing = ShotWhen("replay_playing", 15s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kArena, Slate) > 0.05 && s.Share(kStatus1, Teal) > 0.2;
    });
    EXPECT_GT(playing.Share(kArena, Slate), 0.05) << "no arena";
    Hold("space");
    const Screenshot paused = Shot("replay_paused");
    std::this_thread::sleep_for(1s);
    EXPECT_LT(Shot("replay_still_paused").ChangedShare(paused, {0, 0, 800, 600}), 0.001) << "the pause went on";
    Hold("space");
    Hold("4");
    EXPECT_GT(Shot("replay_camera_4").ChangedShare(paused, {0, 90, 800, 600}), 0.2) << "key 4 did not move the camera";
    Hold("Escape");
    const std::optional<int> status = WaitForExit(m_pid, 20s * kSlowdown);
    m_pid = -1;
    ASSERT_TRUE(status.has_value()) << "ESC did not end the playback";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
}

// The controls page's table: the first player's walk-left key, and the message line under the table.
constexpr e2e::Region kControlsTitle{40, 70, 200, 92};
constexpr e2e::Region kFirstPlayerLeftKey{250, 150, 420, 174};
constexpr e2e::Region kControlsMessage{40, 420, 760, 436};

// The newest saved match of the folder's data/.
std::optional<game::Replay> NewestReplay(const std::filesystem::path& game)
{
    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(game / "data/fusewick/replays"))
        saved.push_back(entry.path());
    if (saved.empty()) return std::nullopt;
    std::sort(saved.begin(), saved.end());
    game::Replay replay;
    if (!game::ReadReplayFile(saved.back().string(), replay).empty()) return std::nullopt;
    return replay;
}

// The first player's walk-left key was J in the match, and J was held in some of its frames.
void ExpectLeftWalkedWithJ(const std::optional<game::Replay>& replay, const char* which)
{
    ASSERT_TRUE(replay.has_value()) << which << ": no readable saved match";
    EXPECT_EQ(replay->keys[0], DIK_J) << which;
    const bool held = std::any_of(replay->frames.begin(), replay->frames.end(),
                                  [](const game::ReplayFrame& f) { return (f.keysDown & 1u) != 0; });
    EXPECT_TRUE(held) << which << ": J never reached the rules";
}

// Keys and options changed in the menus are kept for the next run: the first
// run gives the first player J for walking left (A, the second player's, is
// refused with a message), sets the wins to 1 and plays a round with J; the
// next run reads the file, shows J on its controls page and walks with it.
TEST_F(EndToEnd, ChangedKeysAndOptionsAreKeptForTheNextRunOfTheSettings)
{
    XClient x;
    ASSERT_TRUE(x.Connected());
    StartToMenu(x, "first_run_menu");
    Hold("c");
    const Screenshot controls = ShotWhen("controls_page", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kControlsTitle, Bright) > 0.05;
    });
    EXPECT_GT(controls.Share(kControlsTitle, Bright), 0.05) << "no controls page";
    Hold("Return");
    Hold("j");
    const Screenshot changed = Shot("controls_left_is_j");
    EXPECT_GT(changed.ChangedShare(controls, kFirstPlayerLeftKey), 0.02) << "the key shown did not change";
    Hold("Down");
    Hold("Return");
    Hold("a");
    EXPECT_GT(Shot("controls_a_refused").Share(kControlsMessage, Yellow), 0.01) << "no refusal message";
    Hold("Escape");  // keeps walking right as it was
    Hold("Escape");  // back to the menu
    Hold("Down");
    Hold("Down");
    Hold("Left");
    Hold("Left");  // wins per match: 3 to 1
    Hold("Up");
    Hold("Up");
    Hold("Return");
    ShotWhen("first_run_round", 10s * kSlowdown, [](const Screenshot& s) { return s.Share(kStatus1, Teal) > 0.2; });
    Hold("j", 0.6);
    Hold("Left", 0.3);  // no longer the first player's: it walks nothing
    Hold("Escape");
    Hold("Return");
    ShotWhen("first_run_back_in_menu", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kCaptions[kStartItem], CaptionRed) > 0.15;
    });
    ExitFromMenu();

    const std::string written = ReadText(SettingsFile());
    EXPECT_NE(written.find("p1_left = j\n"), std::string::npos) << written;
    EXPECT_NE(written.find("p1_right = right\n"), std::string::npos) << written;
    EXPECT_NE(written.find("wins = 1\n"), std::string::npos) << written;
    const std::optional<game::Replay> first = NewestReplay(m_game.Path());
    ExpectLeftWalkedWithJ(first, "first run");
    if (first) {
        EXPECT_EQ(first->winsNeeded, 1);
        // Left, held after J, was no game key of the match any more.
        EXPECT_EQ(std::count(first->keys.begin(), first->keys.end(), DIK_LEFT), 0);
    }

    // The next run: the file is read (a line in the log), J is on the controls page, and walks.
    std::filesystem::remove_all(m_game.Path() / "data");
    StartToMenu(x, "second_run_menu");
    Hold("c");
    const Screenshot again = ShotWhen("second_run_controls", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kControlsTitle, Bright) > 0.05;
    });
    EXPECT_LT(again.ChangedShare(changed, kFirstPlayerLeftKey), 0.01) << "J is not shown after the restart";
    Hold("Escape");
    Hold("Return");
    ShotWhen("second_run_round", 10s * kSlowdown, [](const Screenshot& s) { return s.Share(kStatus1, Teal) > 0.2; });
    Hold("j", 0.6);
    Hold("Escape");
    Hold("Return");
    ShotWhen("second_run_back_in_menu", 10s * kSlowdown, [](const Screenshot& s) {
        return s.Share(kCaptions[kStartItem], CaptionRed) > 0.15;
    });
    ExitFromMenu();
    const std::string log = ReadText(m_game.Path() / "log.txt");
    EXPECT_NE(log.find("Nastavenia nacitane z " + SettingsFile().string()), std::string::npos) << log;
    const std::optional<game::Replay> second = NewestReplay(m_game.Path());
    ExpectLeftWalkedWithJ(second, "second run");
    if (second) EXPECT_EQ(second->winsNeeded, 1);
}

// A settings file that is no text: the game starts with the defaults, says so
// in one log line, and leaves the file as it was (nothing changed).
TEST_F(EndToEnd, ADamagedSettingsFileStartsWithTheDefaults)
{
    XClient x;
    ASSERT_TRUE(x.Connected());
    const std::string damaged = std::string("wins = 1\n\0\x01\xff\xfe p1_left = j\n", 26);
    std::filesystem::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile(), std::ios::binary) << damaged;
    const Screenshot menu = StartToMenu(x, "damaged_settings_menu");
    ExpectSelected(menu, kStartItem, "with damaged settings");
    ExitFromMenu();
    const std::string log = ReadText(m_game.Path() / "log.txt");
    const std::string line = "chyba: nastavenia nie su text, platia predvolene";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "said more than once";
    EXPECT_EQ(ReadText(SettingsFile()), damaged) << "the damaged file was rewritten with nothing changed";
}

}  // namespace
