#pragma once
// The program's only error report: "log.txt" in the working directory (for
// an installed game, in the user's state folder: LogFilePath), recreated
// with a fixed banner at every start, then one line per message.
// No file stays open between messages, so every line is on disk as soon as
// the call returns. A log that can't be opened drops the message.
#include <string>
#include <string_view>

// Where the log is: "log.txt" in the working folder when the game runs from
// its build folder, <state folder>/log.txt when it is installed (paths.h);
// empty when an installed game finds no folder of its user's to write in.
std::string LogFilePath();

// Creates (or truncates) "log.txt" and writes the six banner lines.
void LogStart();
// Appends the text exactly as given (single-byte Windows-1250 characters,
// written byte for byte) and a line break; the line goes to the debugger's
// output too (OutputDebugStringA).
void LogWrite(std::string_view text);
// Formats like printf, then writes the result as LogWrite does.
void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
