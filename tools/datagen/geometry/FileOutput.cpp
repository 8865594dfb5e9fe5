/*
 * Puts bytes or text into a file in one go and prints reals in a fixed form.
 */
#include "tools/datagen/geometry/FileOutput.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace geometry {

bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    std::error_code error;
    // The error is not looked at: if the folder is still missing, the open fails and the check
    // below reports it.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a late write failure still reaches the check.
    out.close();
    if (!out) {
        std::fprintf(stderr, "datagen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view text)
{
    return WriteWholeFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string Real(float value)
{
    // -0.00003 rounds to -0.0, which compares equal to 0.0 and is replaced by it.
    const double rounded = std::round(double(value) * 10000.0) / 10000.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", rounded == 0.0 ? 0.0 : rounded);
    return text;
}

}  // namespace geometry
