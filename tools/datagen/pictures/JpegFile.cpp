/*
 * Compresses a canvas into a JPEG file one row at a time, with alpha multiplied into the colours.
 * The file handle closes itself on return, and libjpeg's setup calls must keep their order.
 */
#include "tools/datagen/pictures/JpegFile.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace pictures {

namespace {
// unique_ptr calls this only for a non-null handle, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
}  // namespace

bool WriteJpeg(const std::filesystem::path& path, const Canvas& canvas, int quality)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before the compressor is created, as creation already
    // reports through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = JDIMENSION(canvas.Width());
    info.image_height = JDIMENSION(canvas.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space and overwrite earlier settings, so quality,
    // sampling and coding choices come after this call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    for (int c = 0; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);

    std::vector<JSAMPLE> row(size_t(canvas.Width()) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < canvas.Width(); ++x) {
            const Rgba& p = canvas.At(x, y);
            row[size_t(x) * 3 + 0] = ToByte(p.r * p.a);
            row[size_t(x) * 3 + 1] = ToByte(p.g * p.a);
            row[size_t(x) * 3 + 2] = ToByte(p.b * p.a);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::ferror(file.get()) == 0;
}

}  // namespace pictures
