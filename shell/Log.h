#pragma once
// The program's only error report: "log.txt" in the working directory (for
// an installed game, in the user's state folder: LogFilePath), recreated
// with a fixed banner at every start, then one line per message.
// The file stays open for the run and each line is one write to it, so every
// line is in the file as soon as the call returns and a crash loses none.
// A log that can't be opened drops the message.
//
// The log is never opened through a symbolic link, and it is the run's own:
// a run that finds the log held by another run in the same folder (an
// advisory lock on the open file) writes "log-2.txt" beside it instead, and
// so on up to "log-9.txt", saying so under the banner.
#include <string>
#include <string_view>

namespace shell {

// Where the log is: "log.txt" in the working folder when the game runs from
// its build folder, <state folder>/log.txt when it is installed (paths.h);
// empty when an installed game finds no folder of its user's to write in.
std::string LogFilePath();

// Creates (or truncates) "log.txt" and writes the six banner lines; ends the
// log a LogStart before opened.
void LogStart();
// Appends the text exactly as given (single-byte Windows-1250 characters,
// written byte for byte) and a line break; the line goes to the debugger's
// output too (OutputDebugStringA).
void LogWrite(std::string_view text);
// Formats like printf, then writes the result as LogWrite does.
void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace shell
