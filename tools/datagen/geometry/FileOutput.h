#pragma once
// Writing the generated files: whole files at once, text with fixed number
// formats so that every run and machine gives the same bytes.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace geometry {

// Writes `bytes` to `path`, creating its folder; false (with a message on
// stderr) when the file cannot be written.
bool WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
bool WriteWholeFile(const std::filesystem::path& path, std::string_view text);

// A real with four decimals; values that round to zero print as 0.0000,
// never as -0.0000.
std::string Real(float value);

}  // namespace geometry
