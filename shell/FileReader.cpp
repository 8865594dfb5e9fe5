/*
 * Reads through the platform layer and logs the refusal text if there is one, returning the result
 * either way.
 */
#include "shell/FileReader.h"

#include "shell/Log.h"

namespace shell {

std::optional<std::string> ReadDataFile(const char* path, size_t limit)
{
    std::string refusal;
    std::optional<std::string> bytes = platform::ReadDataFileQuietly(path, limit, refusal);
    if (!refusal.empty()) LogWrite(refusal);
    return bytes;
}

}  // namespace shell
