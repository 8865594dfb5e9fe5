/*
 * Finds the folder of installed game data and the user's own folder for saved state. The data
 * folder is worked out from the running executable's location, looked up once and then remembered;
 * the state folder comes from the environment and is created on demand. An empty path means
 * failure throughout, so callers must test for it before use.
 */
#include "shell/platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr const char* kGameName = "fusewick";

std::filesystem::path FindInstalledDataFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || executable.empty()) return {};
    // An executable at /usr/bin/x gives /usr/share/fusewick; the folder counts only if it holds a
    // "models" folder.
    const std::filesystem::path data = executable.parent_path().parent_path() / "share" / kGameName;
    return std::filesystem::is_directory(data / "models", error) ? data : std::filesystem::path();
}

// An absolute folder from the environment; XDG says to ignore a relative one.
std::filesystem::path AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return value;
}

// Creates the missing folders of `folder`, each readable by its user alone.
bool MakeFolders(const std::filesystem::path& folder)
{
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        // A folder that already exists is fine and keeps its permissions. EEXIST also comes back
        // for a plain file, hence the is_directory check at the end.
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}
}  // namespace

std::filesystem::path InstalledDataFolder()
{
    // The executable does not move while it runs.
    static const std::filesystem::path folder = FindInstalledDataFolder();
    return folder;
}

bool EnterInstalledDataFolder()
{
    const std::filesystem::path folder = InstalledDataFolder();
    return !folder.empty() && chdir(folder.c_str()) == 0;
}

std::filesystem::path UserStateFolder()
{
    std::filesystem::path base = AbsoluteFromEnvironment("XDG_STATE_HOME");
    if (base.empty()) {
        const std::filesystem::path home = AbsoluteFromEnvironment("HOME");
        if (home.empty()) return {};
        base = home / ".local" / "state";
    }
    const std::filesystem::path folder = base / kGameName;
    return MakeFolders(folder) ? folder : std::filesystem::path();
}

}  // namespace platform
