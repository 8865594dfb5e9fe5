#pragma once
// The program's only error report: "log.txt" in the working directory,
// recreated with a fixed banner at every start, then one line per message.
// No file stays open between messages, so every line is on disk as soon as
// the call returns. A log that can't be opened drops the message.
#include <string_view>

// Creates (or truncates) "log.txt" and writes the six banner lines.
void LogStart();
// Appends the text exactly as given (single-byte Windows-1250 characters,
// written byte for byte) and a line break; the line goes to the debugger's
// output too (OutputDebugStringA).
void LogWrite(std::string_view text);
// Formats like printf, then writes the result as LogWrite does.
void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
