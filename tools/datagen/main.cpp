#include "tools/datagen/DataSet.h"
#include "tools/datagen/pictures/AppIcon.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // The desktop's icons are not game data: they are made on their own, for installing.
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) return pictures::WriteAppIcons(argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: datagen OUTPUT_FOLDER | datagen --icons ICON_THEME_FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    bool ok = true;
    ok = geometry::WriteGeometry(root) && ok;
    ok = pictures::WritePictures(root) && ok;
    ok = synth::WriteSounds(root) && ok;
    if (!ok) std::fprintf(stderr, "datagen: some files could not be written\n");
    return ok ? 0 : 1;
}
