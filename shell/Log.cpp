#include "shell/Log.h"

#include "shell/platform/paths.h"
#include "shell/platform/win.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {
// A log another run holds sends this run to the next free one of these.
constexpr int kMostLogs = 9;

constexpr std::string_view kBanner =
    "********************************************\n"
    "<<<<<<<<<<<<<<<<QUORL.1 ENGINE>>>>>>>>>>>>>>>\n"
    "********************************************\n"
    "    by the Fusewick team, 2003-2004\n"
    "********************************************\n"
    "\n";

// The log of this run, held open from LogStart to the next LogStart: the open
// file carries the advisory lock that tells a second run in the same folder
// to write a log of its own, and every line goes to the file that was checked
// at the start, whatever is later put under its name.
int g_logFile = -1;

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

// The first log is LogFilePath(); the others sit beside it as log-N.txt.
std::string LogPath(const std::string& first, int number)
{
    if (number == 1) return first;
    const std::filesystem::path other = std::filesystem::path(first).replace_filename("log-" + std::to_string(number) + ".txt");
    return other.string();
}

// Opens the log file at `path` for this run alone, never through a symbolic
// link (a link there is removed and a file made in its place) and never
// waiting: -1 when it is not a regular file, can't be made, or another run
// holds it (then `busy` is set).
int OpenOwnLog(const std::string& path, bool& busy)
{
    constexpr int kFlags = O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open(path.c_str(), kFlags, 0644);
    if (fd < 0 && errno == ELOOP && unlink(path.c_str()) == 0) fd = open(path.c_str(), kFlags | O_EXCL, 0644);
    if (fd < 0) return -1;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        busy = errno == EWOULDBLOCK;
        close(fd);
        return -1;
    }
    if (ftruncate(fd, 0) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

std::string LogFilePath()
{
    // Run from its build folder the game keeps its log beside its data; an
    // installed game's data folder is the system's, and the log is the user's.
    if (platform::InstalledDataFolder().empty()) return "log.txt";
    const std::filesystem::path folder = platform::UserStateFolder();
    return folder.empty() ? std::string() : (folder / "log.txt").string();
}

void LogStart()
{
    if (g_logFile >= 0) close(g_logFile);  // also lets go of its lock
    g_logFile = -1;
    const std::string first = LogFilePath();
    if (first.empty()) return;
    for (int number = 1; number <= kMostLogs; ++number) {
        bool busy = false;
        g_logFile = OpenOwnLog(LogPath(first, number), busy);
        if (g_logFile >= 0) {
            WriteAll(g_logFile, kBanner);
            if (number > 1)
                LogWrite(std::filesystem::path(first).filename().string() + " pouziva iny beh programu, tento beh pise do " +
                         std::filesystem::path(LogPath(first, number)).filename().string());
            return;
        }
        if (!busy) return;
    }
}

void LogWrite(std::string_view text)
{
    if (g_logFile < 0) return;
    // One write for the text and its line break: a line from another thread
    // never lands inside it.
    std::string line(text);
    line += '\n';
    WriteAll(g_logFile, line);
    OutputDebugStringA(std::string(text).c_str());
}

void LogFormat(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    LogWrite(text);
}

}  // namespace shell
