#pragma once
// What the two loaders share.
#include <cstdio>
#include <optional>
#include <string>

namespace model {

// printf into a string, for the reasons a file is refused; cut at 159 characters.
std::string FormatText(const char* format, auto... values)
{
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace model
