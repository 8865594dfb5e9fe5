/*
 * Lists the saved matches and lets the player pick one to watch. Open reads the files once and
 * builds the labels, and Run then works from those entries each frame, handling keys before
 * drawing so that a move shows at once. RETURN stores a path in m_chosen, which TakeChosenReplay
 * hands over once; the page itself stays open. The instant replay switch is kept both in
 * g_instantReplayOn and in the current settings.
 */
#include "screens/ReplaysPage.h"

#include "game/GameAssets.h"
#include "game/ReplayLibrary.h"
#include "screens/PageLayout.h"
#include "screens/ScreenDrawing.h"
#include "screens/Screens.h"
#include "shell/Input.h"
#include "shell/Settings.h"
#include "shell/platform/dinput.h"

#include <algorithm>
#include <ctime>

using namespace math;

using namespace screens;

namespace screens {

ReplaysPage g_replaysPage;
bool g_instantReplayOn = false;

namespace {
constexpr float kListLeft = 120.0f;
constexpr float kListTop = 130.0f;
constexpr float kLineStep = 26.0f;
// The sixteenth line is at 130 + 15 * 26 = 520, just above the hints at 540.
constexpr int kLinesShown = 16;

bool Pressed(int key) { return shell::g_input.keyPressed[size_t(key)] != 0; }
}  // namespace

std::string ReplayLabel(int64_t date, int scoreA, int scoreB, bool ended)
{
    const std::time_t time = static_cast<std::time_t>(date);
    std::tm local{};
    localtime_r(&time, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(stamp) + "  SCORE " + std::to_string(scoreA) + "-" + std::to_string(scoreB) +
           (ended ? "" : "  LEFT");
}

void ReplaysPage::Open()
{
    open = true;
    selected = 0;
    entries.clear();
    for (const std::filesystem::path& path : game::ListReplays(game::ReplayLibraryFolder())) {
        game::Replay replay;
        // An empty result from ReadReplayFile means the file was read; a file that fails stays in
        // the list under its name.
        ReplayListEntry entry{path, "", game::ReadReplayFile(path.string(), replay).empty()};
        entry.label = entry.readable ? ReplayLabel(replay.date, replay.score[0], replay.score[1], replay.ended)
                                     : "UNREADABLE  " + path.filename().string();
        // Matters for file names, which may hold small letters. Taking unsigned char keeps bytes
        // above 127 from reaching toupper as negative values, which it does not allow.
        std::transform(entry.label.begin(), entry.label.end(), entry.label.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        entries.push_back(std::move(entry));
    }
}

void ReplaysPage::Run()
{
    const int count = static_cast<int>(entries.size());
    if (Pressed(DIK_ESCAPE)) {
        open = false;
        game::g_gameAssets.PlayMenuSound();
        shell::g_settings.SaveIfChanged();
        return;
    }
    if (Pressed(DIK_I)) {
        g_instantReplayOn = !g_instantReplayOn;
        shell::g_settings.current.instantReplay = g_instantReplayOn;
        game::g_gameAssets.PlayMenuSound();
    }
    if (count > 0 && Pressed(DIK_DOWN)) selected = (selected + 1) % count;
    if (count > 0 && Pressed(DIK_UP)) selected = (selected + count - 1) % count;
    // An unreadable entry can be selected, but RETURN does nothing on it.
    if (count > 0 && Pressed(DIK_RETURN) && entries[size_t(selected)].readable) {
        game::g_gameAssets.PlayMenuSound();
        m_chosen = entries[size_t(selected)].path;
    }

    overlay::BitmapFont& font = g_screens.largeFont;
    font.color = kEntryColor;
    font.DrawString(kListLeft, 70.0f, "REPLAYS");
    if (count == 0) font.DrawString(kListLeft, kListTop, "NO SAVED MATCHES YET");
    // Keeps the selection near the middle, except at the ends of the list. Of 40 matches,
    // selecting 20 starts at 12, selecting 3 starts at 0 and selecting 39 starts at 24. With 16 or
    // fewer it stays at 0.
    const int first = std::max(0, std::min(selected - kLinesShown / 2, count - kLinesShown));
    for (int k = first; k < std::min(count, first + kLinesShown); ++k) {
        font.color = k == selected ? kChosenColor : kEntryColor;
        font.DrawString(kListLeft - 60.0f, kListTop + kLineStep * float(k - first), entries[size_t(k)].label);
    }
    font.Flush();
    overlay::BitmapFont& hint = g_screens.smallFont;
    hint.color = kEntryColor;
    hint.DrawString(kListLeft, 540.0f, g_instantReplayOn ? "I  INSTANT REPLAY AT A CATCH: ON" : "I  INSTANT REPLAY AT A CATCH: OFF");
    hint.DrawString(kListLeft, 560.0f, "UP DOWN CHOOSE   RETURN WATCH   ESC BACK");
    hint.Flush();
}

std::optional<std::filesystem::path> ReplaysPage::TakeChosenReplay()
{
    auto chosen = m_chosen;
    m_chosen.reset();
    return chosen;
}

}  // namespace screens
