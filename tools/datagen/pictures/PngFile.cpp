/*
 * Converts a canvas to 8-bit RGBA and has libpng compress it into a byte vector in memory.
 * EncodePng lays out the pixels and row pointers first, then gives libpng the output vector, which
 * Append extends as encoded bytes arrive. A libpng error jumps back to the setjmp point, so
 * partial output is dropped and the caller gets an empty vector.
 */
#include "tools/datagen/pictures/PngFile.h"

#include <png.h>

namespace pictures {

namespace {
void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
}  // namespace

std::vector<uint8_t> EncodePng(const Canvas& canvas)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> rows(size_t(canvas.Width()) * size_t(canvas.Height()) * 4);
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const Rgba& pixel = canvas.At(x, y);
            // Rows follow each other without padding: on a canvas 2 wide, pixel (1, 1) starts at
            // byte (1 * 2 + 1) * 4 = 12.
            uint8_t* texel = &rows[(size_t(y) * size_t(canvas.Width()) + size_t(x)) * 4];
            texel[0] = ToByte(pixel.r);
            texel[1] = ToByte(pixel.g);
            texel[2] = ToByte(pixel.b);
            texel[3] = ToByte(pixel.a);
        }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Built before setjmp, so an error jump crosses no construction; libpng reads through these
    // pointers, so rows must not be resized.
    std::vector<png_bytep> rowPointers(size_t(canvas.Height()));
    for (size_t y = 0; y < rowPointers.size(); ++y) rowPointers[y] = &rows[y * size_t(canvas.Width()) * 4];
    if (setjmp(png_jmpbuf(png))) {  // libpng's way of reporting a failure
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, png_uint_32(canvas.Width()), png_uint_32(canvas.Height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace pictures
