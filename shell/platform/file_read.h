#pragma once
// The one way the loaders read a data file: whole into memory, and only when
// it is a regular file of at most a given size. The file is opened without
// blocking (a FIFO or a device where a data file belongs is refused at once
// instead of waiting for a writer) and checked with fstat on the open file,
// so what is read is what was checked. A refused file gets one log line that
// names it and says why (from the thread that loads it); the loader then
// writes its usual line for a file it could not open. This half lives in the
// platform layer, below the log, so that the picture and sound decoders read
// their files the same way.
//
// Tests and fuzzers may serve bytes from memory under a path: every read of
// that path then gets those bytes, and the disk is not asked.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The largest file a loader reads unless it names its own limit: several
// times the largest data file the game ships (the arena scene).
constexpr size_t kDataFileLimit = size_t{64} << 20;

// The whole content of the file at `path`; empty when it is missing, not a
// regular file, larger than `limit` or can't be read. The line a refusal
// logs (ReadDataFile in shell/FileReader.h writes it) goes to `refusal`, left
// empty for a file that is simply missing or unreadable; the platform's
// decoders use this form, and so do threads that must not write the log.
std::optional<std::string> ReadDataFileQuietly(const char* path, size_t limit, std::string& refusal);

// Whether `count` records of `recordSize` bytes starting at byte `offset`
// lie within `fileSize` bytes. Negative offsets and counts never fit; the
// product can't overflow.
bool SectionFits(int64_t offset, int64_t count, int64_t recordSize, size_t fileSize);

// Every later ReadDataFile of `path` (as given, not resolved) returns `bytes`.
void ServeFileFromMemory(const std::string& path, std::string bytes);
// Ends every ServeFileFromMemory: reads go to the disk again.
void StopServingFilesFromMemory();

}  // namespace platform
