#include "tools/datagen/DataSet.h"

// Placeholder until this half of the data arrives.
bool WriteSounds(const std::filesystem::path& root)
{
    std::error_code error;
    std::filesystem::create_directories(root / "sounds", error);
    return !error;
}
