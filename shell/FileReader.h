#pragma once
// Reading a data file whole, with a log line for a refused file: the loaders'
// way. The checks themselves (regular files only, opened without blocking,
// size limits, bytes served from memory) are in shell/platform/file_read.h.
#include "shell/platform/file_read.h"

namespace shell {

// The whole content of the file at `path`; empty when it is missing, not a
// regular file, larger than `limit` or can't be read. A file that is there
// but refused gets a log line.
std::optional<std::string> ReadDataFile(const char* path, size_t limit = platform::kDataFileLimit);

}  // namespace shell
