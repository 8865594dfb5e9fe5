#pragma once
// Writing a user's file so that it is whole or absent: the bytes go into a
// new file (never one that exists, never through a symbolic link), are
// flushed to the disk, and only then is the file renamed into place. The
// replays and the settings file are written this way.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

// The whole buffer into a new file at `path` (O_EXCL, O_NOFOLLOW), synced;
// false with errno set on failure (the file may then exist in part: the
// caller removes it).
bool WriteNewFile(const std::filesystem::path& path, std::string_view bytes);
// Makes `folder` (and its parents) when missing. Returns "", or why it is
// not a folder that can be written into (a symbolic link counts as not one).
std::string MakeFolder(const std::filesystem::path& folder);
// Writes `bytes` into a fresh temporary file in `folder` named from `stem`,
// the process and an attempt number. Returns "" and the file's path, or why
// no file could be written (nothing is left behind then).
std::string WriteTemporaryFile(const std::filesystem::path& folder, const std::string& stem, std::string_view bytes,
                               std::filesystem::path& written);
// What failed, with the system's words for errno: "what: No space left on device".
std::string ErrnoText(const std::string& what);

}  // namespace shell
