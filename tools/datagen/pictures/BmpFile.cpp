/*
 * Encodes a canvas in memory as an uncompressed Windows bitmap and writes finished bytes to disk.
 * Both encoders work out the bytes per row, let PutHeaders append the headers, then append the
 * pixels from the last canvas row up, blue first. Readers find header fields by offset, so the
 * order of the Put calls is the file layout.
 */
#include "tools/datagen/pictures/BmpFile.h"

#include <cstdio>
#include <fstream>

namespace pictures {

namespace {
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV5HeaderSize = 124;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch
constexpr uint32_t kSrgb = 0x73524742;      // 'sRGB' colour space tag

// Low byte first whatever the host's byte order, so 0x1234 becomes 34 12; bits above the sixteenth
// are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The info header's size also selects its kind: 40 bytes end after the common fields, 124 bytes go
// on with masks and colour space.
void PutHeaders(std::vector<uint8_t>& out, const Canvas& canvas, uint32_t infoSize, uint32_t bitsPerPixel,
                uint32_t rowBytes)
{
    const uint32_t pixelBytes = rowBytes * uint32_t(canvas.Height());
    const uint32_t offset = kFileHeaderSize + infoSize;
    out.push_back('B');
    out.push_back('M');
    // Whole file size: a 2 x 2 picture at 24 bits has 8-byte rows, so 54 + 16 = 70.
    Put32(out, offset + pixelBytes);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, infoSize);
    Put32(out, uint32_t(canvas.Width()));
    Put32(out, uint32_t(canvas.Height()));  // positive: bottom-up rows
    Put16(out, 1);
    Put16(out, bitsPerPixel);
    Put32(out, infoSize == kV5HeaderSize ? kBitFields : 0);
    Put32(out, pixelBytes);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0);
    Put32(out, 0);
    if (infoSize == kV5HeaderSize) {
        // The masks apply to a little-endian 32-bit pixel, so they match the blue, green, red,
        // alpha byte order in EncodeBmp32; change both together.
        Put32(out, 0x00FF0000);  // red mask
        Put32(out, 0x0000FF00);  // green
        Put32(out, 0x000000FF);  // blue
        Put32(out, 0xFF000000);  // alpha
        Put32(out, kSrgb);
        for (int i = 0; i < 9 + 3; ++i) Put32(out, 0);  // end points and gamma, unused with sRGB
        Put32(out, 4);  // rendering intent: perceptual
        Put32(out, 0);  // no profile
        Put32(out, 0);
        Put32(out, 0);
    }
}
}  // namespace

std::vector<uint8_t> EncodeBmp24(const Canvas& canvas)
{
    // Rows must fill whole 4-byte units: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives 16.
    const uint32_t rowBytes = (uint32_t(canvas.Width()) * 3 + 3) & ~3u;
    std::vector<uint8_t> out;
    out.reserve(kFileHeaderSize + kInfoHeaderSize + rowBytes * uint32_t(canvas.Height()));
    PutHeaders(out, canvas, kInfoHeaderSize, 24, rowBytes);
    for (int y = canvas.Height() - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < canvas.Width(); ++x) {
            const Rgba& p = canvas.At(x, y);
            out.push_back(ToByte(p.b));
            out.push_back(ToByte(p.g));
            out.push_back(ToByte(p.r));
        }
        // Pads the row with zeros up to rowBytes, as the sizes in the headers promise.
        out.resize(start + rowBytes, 0);
    }
    return out;
}

std::vector<uint8_t> EncodeBmp32(const Canvas& canvas)
{
    // Four bytes a pixel are aligned already, so no padding follows.
    const uint32_t rowBytes = uint32_t(canvas.Width()) * 4;
    std::vector<uint8_t> out;
    out.reserve(kFileHeaderSize + kV5HeaderSize + rowBytes * uint32_t(canvas.Height()));
    PutHeaders(out, canvas, kV5HeaderSize, 32, rowBytes);
    for (int y = canvas.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const Rgba& p = canvas.At(x, y);
            out.push_back(ToByte(p.b));
            out.push_back(ToByte(p.g));
            out.push_back(ToByte(p.r));
            out.push_back(ToByte(p.a));
        }
    }
    return out;
}

// Replaces an existing file. A failed open makes write do nothing and leaves the stream failed, so
// the one test covers both.
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
    return bool(file);
}

}  // namespace pictures
