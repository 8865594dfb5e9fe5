#pragma once
// The replays page, opened with R on the main menu (its hint line says so): the saved matches,
// newest first, each with its date and time and its score (a file that can't
// be read is marked so). UP and DOWN choose, RETURN watches the chosen match,
// ESC goes back to the main menu; I turns the instant replay on or off.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace screens {

struct ReplayListEntry {
    std::filesystem::path path;
    std::string label;     // what the page shows, in capitals
    bool readable = false;
};

class ReplaysPage {
public:
    // Reads the library's files and opens the page.
    void Open();
    // One menu frame while it is open: the list drawn, its keys read.
    void Run();
    // The file RETURN chose since the last call, once.
    std::optional<std::filesystem::path> TakeChosenReplay();

    bool open = false;
    int selected = 0;
    std::vector<ReplayListEntry> entries;

private:
    std::optional<std::filesystem::path> m_chosen;
};

extern ReplaysPage g_replaysPage;

// The instant replay (I here and on the options page toggle it; the settings
// file keeps it, on by default; off in a program that read no settings): a
// catch that decides a round is shown again before the scoreboard. Off,
// rounds end as they always have.
extern bool g_instantReplayOn;

// "2026-12-18 21:05:33  SCORE 1-2" (local time), with "  LEFT" for a match left before its end.
std::string ReplayLabel(int64_t date, int scoreA, int scoreB, bool ended);

}  // namespace screens
