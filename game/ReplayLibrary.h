#pragma once
// The saved matches: $XDG_DATA_HOME/fusewick/replays/ (by default
// ~/.local/share/fusewick/replays/), one file per match named by its local
// date and time, the newest 50 kept.
#include "game/ReplayFormat.h"

#include <filesystem>
#include <string>
#include <vector>

namespace game {

inline constexpr size_t kKeptReplays = 50;
inline constexpr const char* kReplayExtension = ".fwreplay";

// The folder, or an empty path when neither XDG_DATA_HOME (absolute) nor HOME is set.
std::filesystem::path ReplayLibraryFolder();
// Writes the replay into the folder (made when missing) atomically: a new
// temporary file in the folder, written, flushed and renamed into place;
// symbolic links are never followed. Then only the newest kKeptReplays stay.
// Returns why it was not saved, or an empty string; `saved` gets the path.
std::string SaveReplayInto(const std::filesystem::path& folder, const Replay& replay,
                           std::filesystem::path* saved = nullptr);
std::string SaveToReplayLibrary(const Replay& replay);
// The replay files in the folder (regular files only), newest first.
std::vector<std::filesystem::path> ListReplays(const std::filesystem::path& folder);

}  // namespace game
