/*
 * Keeps finished matches as files in one folder, named by date and time so that sorting by name
 * sorts by age. A save encodes the replay, writes it to a temporary file, renames that to a free
 * name and then deletes the oldest files beyond kKeptReplays. ListReplays supplies the
 * newest-first order on which this deletion depends.
 */
#include "game/ReplayLibrary.h"

#include "shell/Log.h"
#include "shell/SafeWrite.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace game {

namespace fs = std::filesystem;

namespace {

// Gives the name for a local time; attempt 0 is the plain stamp, attempt 1 adds "_02", attempt 2
// "_03".
std::string FileName(int64_t date, int attempt)
{
    const std::time_t time = static_cast<std::time_t>(date);
    std::tm local{};
    localtime_r(&time, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    std::string name = stamp;
    if (attempt > 0) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "_%02d", attempt + 1);  // sorts after the plain name
        name += suffix;
    }
    return name + kReplayExtension;
}

// lstat does not follow symbolic links, so a link is refused even when it points to a regular
// file.
bool IsRegularFile(const fs::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void KeepNewest(const fs::path& folder)
{
    const std::vector<fs::path> replays = ListReplays(folder);
    for (size_t k = kKeptReplays; k < replays.size(); ++k) unlink(replays[k].c_str());
}

}  // namespace

// Relative values are ignored like unset ones. An empty path means that no folder was found, which
// SaveReplayInto reports.
fs::path ReplayLibraryFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return fs::path(data) / "fusewick" / "replays";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".local" / "share" / "fusewick" / "replays";
    return {};
}

std::string SaveReplayInto(const fs::path& folder, const Replay& replay, fs::path* saved)
{
    if (folder.empty()) return "neither XDG_DATA_HOME nor HOME names a folder";
    if (std::string problem = shell::MakeFolder(folder); !problem.empty()) return problem;
    const std::vector<uint8_t> bytes = EncodeReplay(replay);
    fs::path temporary;
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Written in the target folder, so that the rename stays within one file system and no
    // half-written replay gets a final name. ListReplays skips names that start with a dot.
    if (std::string problem = shell::WriteTemporaryFile(folder, ".saving-", view, temporary); !problem.empty()) return problem;
    // A name of its own: two matches may end within the same second.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path target = folder / FileName(replay.date, attempt);
        struct stat existing {};
        // rename would silently replace an existing file, so a taken name is passed over.
        if (lstat(target.c_str(), &existing) == 0) continue;
        if (rename(temporary.c_str(), target.c_str()) != 0) break;
        if (saved) *saved = target;
        KeepNewest(folder);
        return "";
    }
    // The reason is taken before unlink, which may change errno.
    const std::string why = shell::ErrnoText(folder.string());
    unlink(temporary.c_str());
    return why;
}

std::string SaveToReplayLibrary(const Replay& replay)
{
    fs::path saved;
    const std::string problem = SaveReplayInto(ReplayLibraryFolder(), replay, &saved);
    if (problem.empty()) shell::LogFormat("zaznam zapasu ulozeny: %s", saved.c_str());
    return problem;
}

std::vector<fs::path> ListReplays(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    // A missing or unreadable folder gives an empty list; an error midway ends the loop with what
    // was found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() == kReplayExtension && path.filename().string()[0] != '.' && IsRegularFile(path))
            found.push_back(path);
    }
    // Names are dates and times: later names are newer matches.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) { return a.filename() > b.filename(); });
    return found;
}

}  // namespace game
