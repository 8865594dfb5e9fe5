/*
 * Picks what the program does from its arguments and returns the exit status. Leading switches are
 * applied to g_launchSwitches and stripped, then the first remaining word is looked up in a table
 * whose rows carry the function to run. With nothing left the settings are loaded and the game
 * starts through WinMain. The help text is built from the same tables, so a new row is parsed and
 * documented at once. Wrong usage prints that help to stderr and returns 2.
 */
#include "shell/loop/CommandLine.h"

#include "cpu/Tournament.h"
#include "shell/loop/Entry.h"
#include "shell/loop/OnlinePlay.h"
#include "shell/loop/ReplayPlayback.h"
#include "shell/loop/ReplayVerify.h"
#include "shell/Settings.h"
#include "shell/platform/paths.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace loop {

namespace {

// A row fills either `run` or `runWords`. RunCommandLine tests `runWords` first, so `run` may be
// null only when that one is set.
struct CommandLineOption {
    const char* name;
    const char* argument;  // nullptr: the option takes none
    const char* help;
    int (*run)(const char* argument);
    // An option of several words takes the rest of the command line instead
    // and reads it itself.
    int (*runWords)(int count, char** words) = nullptr;
    // False for a port or an address, which would be spoiled by being made into an absolute path.
    bool argumentIsFile = true;
};

// Declared ahead because the option table names it, while its body prints that same table.
int PrintHelp(const char*);

// Switches that shape the game's start and may come together, before an option or alone.
struct StartSwitch {
    const char* name;
    const char* help;
    void (*apply)();
};
constexpr StartSwitch kSwitches[] = {
    {"--windowed", "start in an 800 x 600 window (this run only; Alt+Enter still switches)",
     [] { g_launchSwitches.fullScreen = 0; }},
    {"--fullscreen", "start full screen (this run only)", [] { g_launchSwitches.fullScreen = 1; }},
    {"--no-vsync", "do not wait for the display's vertical sync (this run only)", [] { g_launchSwitches.noVsync = true; }},
};

const StartSwitch* FindSwitch(const char* argument)
{
    for (const StartSwitch& option : kSwitches)
        if (std::strcmp(argument, option.name) == 0) return &option;
    return nullptr;
}

constexpr CommandLineOption kOptions[] = {
    {"--help", nullptr, "print these options and exit", PrintHelp},
    {"--replay", "FILE", "play a recorded match in the window", [](const char* file) { return PlayReplayInWindow(file); }},
    {"--verify-replay", "FILE", "play a recorded match without a window and check it (exit 0 ok, 1 desync, 2 refused)",
     [](const char* file) { return VerifyReplayFile(file); }},
    {"--host", "PORT", "host an online match on this UDP port (IPv4 and IPv6) and wait for a player",
     [](const char* port) { return HostOnlineMatch(port); }, nullptr, false},
    {"--join", "ADDRESS:PORT", "join the online match a host offers at this address (IPv4, [IPv6] or a name) and port, or by its join code",
     [](const char* where) { return JoinOnlineMatch(where); }, nullptr, false},
    {"--tournament", "P1 P2 --rounds N --seed S",
     "play N rounds between two computer players headless and print the score (P1, P2: easy, normal, hard, idle, random)",
     nullptr, [](int count, char** words) { return cpu::RunTournament(count, words); }},
};

void WriteUsage(std::FILE* out)
{
    // The path's temporary lives until the fprintf call ends, which keeps c_str() valid; a pointer
    // saved from it in an earlier statement would dangle.
    std::fprintf(out, "Usage: fusewick [--windowed | --fullscreen] [--no-vsync] [OPTION]\n"
                      "With no option the game starts. Its settings are kept in %s.\n\n",
                 shell::SettingsFilePath().empty() ? "$XDG_CONFIG_HOME/fusewick/settings.ini" : shell::SettingsFilePath().c_str());
    for (const StartSwitch& option : kSwitches) std::fprintf(out, "  %-22s %s\n", option.name, option.help);
    for (const CommandLineOption& option : kOptions) {
        const std::string left = std::string(option.name) + (option.argument ? std::string(" ") + option.argument : "");
        // Text wider than the column gets a line of its own: "--verify-replay FILE" has 20
        // characters and fits, the tournament's 38 do not.
        if (left.size() > 22)
            std::fprintf(out, "  %s\n  %-22s %s\n", left.c_str(), "", option.help);
        else
            std::fprintf(out, "  %-22s %s\n", left.c_str(), option.help);
    }
}

int PrintHelp(const char*)
{
    WriteUsage(stdout);
    return 0;
}

}  // namespace

int RunCommandLine(int argc, char** argv)
{
    // The start switches first, each applied; what follows is one option or nothing.
    int first = 1;
    // Stops at the first word that is no switch, so switches count only in front: "--replay a
    // --windowed" leaves one word too many and is refused.
    for (; first < argc && FindSwitch(argv[first]); ++first) FindSwitch(argv[first])->apply();
    // Moves the arguments so that argv[1] is the option: for "--windowed --no-vsync --replay a",
    // first is 3, argv moves by 2 and argc drops from 5 to 3. argv[0] is then no longer the
    // program's name.
    argv += first - 1;
    argc -= first - 1;
    if (argc <= 1) {
        // Must come before WinMain, whose start-up takes the window mode and vertical sync from
        // the loaded settings.
        LoadSettings();
        // An installed game reads its data from its own share folder, wherever it was started from.
        platform::EnterInstalledDataFolder();
        return WinMain(nullptr, nullptr, nullptr, 0);
    }
    for (const CommandLineOption& option : kOptions) {
        if (std::strcmp(argv[1], option.name) != 0) continue;
        if (option.runWords) {
            platform::EnterInstalledDataFolder();
            // Passes the words after the option's name; the count may be 0, and checking them is
            // left to the function.
            return option.runWords(argc - 2, argv + 2);
        }
        const int needed = option.argument ? 3 : 2;
        if (argc != needed) {
            std::fprintf(stderr, "fusewick: %s %s\n\n", option.name,
                         option.argument ? (std::string("takes one ") + option.argument).c_str() : "takes nothing");
            WriteUsage(stderr);
            return 2;
        }
        // A file named on the command line is where the user meant it,
        // before an installed game moves into its data folder.
        std::error_code error;
        // Held in a local string so that the pointer given to `run` stays valid until it returns.
        const std::string argument = !option.argument        ? std::string()
                                     : option.argumentIsFile ? std::filesystem::absolute(argv[2], error).string()
                                                             : std::string(argv[2]);
        platform::EnterInstalledDataFolder();
        return option.run(option.argument ? argument.c_str() : nullptr);
    }
    std::fprintf(stderr, "fusewick: unknown option %s\n\n", argv[1]);
    WriteUsage(stderr);
    return 2;
}

}  // namespace loop
