#pragma once
// Test names made of file paths: GoogleTest allows only letters, digits and '_'.
#include <cctype>
#include <string>

namespace robust {

inline std::string TestName(std::string text)
{
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

}  // namespace robust
