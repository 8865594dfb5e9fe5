#include "tools/datagen/DataSet.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: datagen OUTPUT_FOLDER\n");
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
