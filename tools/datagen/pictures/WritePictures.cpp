/*
 * Paints the picture families in parallel into memory, then encodes and writes the results one by
 * one below a root folder. Writing starts only after the painters have ended. A picture that fails
 * does not stop the others, but it turns the overall result false, as do fonts that are not
 * loaded.
 */
#include "tools/datagen/DataSet.h"
#include "tools/datagen/pictures/BmpFile.h"
#include "tools/datagen/pictures/JpegFile.h"
#include "tools/datagen/pictures/Lettering.h"
#include "tools/datagen/pictures/Pictures.h"

#include <cstdio>
#include <functional>
#include <thread>

namespace {
using pictures::FileFormat;
using pictures::Picture;
using pictures::PictureList;

bool WritePicture(const std::filesystem::path& root, const Picture& picture)
{
    const std::filesystem::path path = root / picture.path;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // A folder that already exists is no error, so several pictures can share one.
    if (error) {
        std::fprintf(stderr, "datagen: cannot create %s\n", path.parent_path().c_str());
        return false;
    }
    switch (picture.format) {
    case FileFormat::Jpeg: return pictures::WriteJpeg(path, picture.canvas);
    case FileFormat::Bmp24: return pictures::WriteBytes(path, pictures::EncodeBmp24(picture.canvas));
    case FileFormat::Bmp32: return pictures::WriteBytes(path, pictures::EncodeBmp32(picture.canvas));
    }
    return false;
}
}  // namespace

bool pictures::WritePictures(const std::filesystem::path& root)
{
    if (!pictures::FontsLoaded()) std::fprintf(stderr, "datagen: pictures need fonts-league-spartan and fonts-dejavu-core\n");
    using Family = void (*)(PictureList&);
    const Family families[] = {
        pictures::AddSceneTextures, pictures::AddBlockTextures, pictures::AddSkins,
        pictures::AddSprites,       pictures::AddFlames,        pictures::AddStatusBoxes,
        pictures::AddFontGrid,      pictures::AddMenuPictures,  pictures::AddAvatars,
        pictures::AddKeyboardPicture, pictures::AddBackground,
    };
    // Each family paints on its own thread; families share nothing but the
    // read-only fonts, so the pictures are the same whatever the timing.
    constexpr size_t kFamilies = std::size(families);
    // One list per family, so the painters need no lock and the writing order follows the table
    // above.
    PictureList painted[kFamilies];
    {
        // The jthreads join when this block closes, which must happen before the lists are read
        // below. The index is captured by value because the loop changes it while the painters
        // run.
        std::vector<std::jthread> painters;
        for (size_t i = 0; i < kFamilies; ++i) painters.emplace_back([&, i] { families[i](painted[i]); });
    }
    bool ok = pictures::FontsLoaded();
    // WritePicture stands left of the &&, so it still runs once ok is false.
    for (const PictureList& list : painted)
        for (const Picture& picture : list) ok = WritePicture(root, picture) && ok;
    return ok;
}
