#include "tools/datagen/DataSet.h"

// Placeholder until this half of the data arrives.
bool WriteGeometry(const std::filesystem::path& root)
{
    std::error_code error;
    std::filesystem::create_directories(root / "models", error);
    return !error;
}
