/*
 * Encodes float samples as a 16-bit WAV image in memory and writes byte buffers to disk. EncodeWav
 * computes the final size first, then fills the header and samples strictly in file order through
 * ByteWriter. WriteFileBytes knows nothing of the format, so it serves other encoders too.
 */
#include "tools/datagen/sounds/Wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>

namespace synth {

namespace {

// Fills a buffer of known size front to back; RIFF numbers are little-endian.
class ByteWriter {
public:
    // `size` must cover all later writes, since the buffer never grows.
    explicit ByteWriter(size_t size) : m_bytes(size) {}
    void Text(std::string_view text)
    {
        for (char c : text) m_bytes[m_at++] = static_cast<uint8_t>(c);
    }
    void Number(uint32_t value, int bytes)
    {
        // Lowest byte first: 0x1234 in two bytes becomes 34 12.
        for (int i = 0; i < bytes; ++i) m_bytes[m_at++] = static_cast<uint8_t>(value >> (8 * i));
    }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
};

constexpr size_t kHeaderBytes = 44;

// Scaling by 32767 on both sides keeps the range symmetric: -1 gives -32767, and 0.5 gives 16384.
int16_t ToPcm16(float sample) { return static_cast<int16_t>(std::round(std::clamp(sample, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

std::vector<uint8_t> EncodeWav(std::span<const float> interleaved, int channels, int sampleRate)
{
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * sizeof(int16_t));
    const uint32_t blockAlign = static_cast<uint32_t>(channels) * sizeof(int16_t);
    ByteWriter out(kHeaderBytes + dataBytes);
    out.Text("RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 100 stereo
    // frames hold 400 data bytes, so 436 is stored.
    out.Number(36 + dataBytes, 4);
    out.Text("WAVE");
    out.Text("fmt ");
    out.Number(16, 4);  // size of the format record
    out.Number(1, 2);   // PCM
    out.Number(static_cast<uint32_t>(channels), 2);
    out.Number(static_cast<uint32_t>(sampleRate), 4);
    out.Number(static_cast<uint32_t>(sampleRate) * blockAlign, 4);  // bytes per second
    out.Number(blockAlign, 2);
    out.Number(16, 2);  // bits per sample
    out.Text("data");
    out.Number(dataBytes, 4);
    for (float sample : interleaved) out.Number(static_cast<uint16_t>(ToPcm16(sample)), 2);
    return out.Take();
}

bool WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    std::error_code error;
    // An error here is not examined: without the folder the file cannot open, and the stream's
    // state reports that below.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace synth
