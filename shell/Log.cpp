#include "shell/Log.h"

#include "shell/platform/paths.h"
#include "shell/platform/win.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr std::string_view kBanner =
    "********************************************\n"
    "<<<<<<<<<<<<<<<<QUORL.1 ENGINE>>>>>>>>>>>>>>>\n"
    "********************************************\n"
    "    by the Fusewick team, 2003-2004\n"
    "********************************************\n"
    "\n";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

std::string LogFilePath()
{
    // Run from its build folder the game keeps its log beside its data; an
    // installed game's data folder is the system's, and the log is the user's.
    if (InstalledDataFolder().empty()) return "log.txt";
    const std::filesystem::path folder = UserStateFolder();
    return folder.empty() ? std::string() : (folder / "log.txt").string();
}

void LogStart()
{
    const File file(std::fopen(LogFilePath().c_str(), "w"));
    if (!file) return;
    std::fwrite(kBanner.data(), 1, kBanner.size(), file.get());
}

void LogWrite(std::string_view text)
{
    // The existing log only: a log that LogStart could not create stays absent.
    const File file(std::fopen(LogFilePath().c_str(), "r+"));
    if (!file) return;
    std::fseek(file.get(), 0, SEEK_END);
    std::fwrite(text.data(), 1, text.size(), file.get());
    std::fputc('\n', file.get());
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
