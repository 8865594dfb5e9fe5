#include "tools/datagen/DataSet.h"

// Placeholder until this half of the data arrives.
bool WritePictures(const std::filesystem::path& root)
{
    std::error_code error;
    std::filesystem::create_directories(root / "textures", error);
    return !error;
}
