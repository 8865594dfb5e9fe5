/*
 * Decodes WAV and MP3 data into interleaved 16-bit samples and measures levels and tones in them.
 * A decoder fills in Decoded, Channel picks one side out as floats, and the measuring functions
 * work on those floats. A failed decode is reported through a channel count of 0, so callers check
 * that before they use the samples.
 */
#include "tools/tests/SoundDecode.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>

namespace soundtest {

std::vector<float> Decoded::Channel(int channel, size_t first, size_t count) const
{
    std::vector<float> out;
    // SIZE_MAX is handled apart because adding first to it would wrap round. A range past the end
    // is cut short, and one that starts there gives an empty result.
    const size_t end = std::min(Frames(), count == SIZE_MAX ? Frames() : first + count);
    for (size_t frame = first; frame < end; ++frame)
        out.push_back(samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)] / 32768.0f);
    return out;
}

Decoded DecodeWav(std::span<const uint8_t> bytes)
{
    Decoded decoded;
    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL close the source whether or not loading succeeds, so it must not be closed
    // again here.
    if (!SDL_LoadWAV_RW(source, 1, &format, &buffer, &length)) return decoded;
    // Any other sample format leaves the result empty, with 0 channels, but the buffer is still
    // freed below.
    if (format.format == AUDIO_S16LSB) {
        decoded.sampleRate = format.freq;
        decoded.channels = format.channels;
        decoded.samples.resize(length / sizeof(int16_t));
        std::memcpy(decoded.samples.data(), buffer, decoded.samples.size() * sizeof(int16_t));
    }
    SDL_FreeWAV(buffer);
    return decoded;
}

Decoded DecodeWavFile(const std::filesystem::path& path) { return DecodeWav(ReadBytes(path)); }

Decoded DecodeMp3(std::span<const uint8_t> bytes)
{
    Decoded decoded;
    struct Deleter {
        void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
    };
    std::unique_ptr<mpg123_handle, Deleter> handle(mpg123_new(nullptr, nullptr));
    if (!handle) return decoded;
    mpg123_param(handle.get(), MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Clears every output format so that the next call allows just one rate and encoding. The cast
    // to int16_t further down depends on this.
    mpg123_format_none(handle.get());
    mpg123_format(handle.get(), 44100, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle.get()) != MPG123_OK) return decoded;
    std::vector<unsigned char> chunk(1 << 16);
    size_t got = 0;
    // Hands over the whole input once. The later calls pass none and only drain what is still
    // buffered, one chunk at a time.
    int result = mpg123_decode(handle.get(), bytes.data(), bytes.size(), chunk.data(), chunk.size(), &got);
    for (;;) {
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle.get(), &rate, &channels, &encoding);
            decoded.sampleRate = static_cast<int>(rate);
            decoded.channels = channels;
            mpg123_frameinfo info{};
            if (mpg123_info(handle.get(), &info) == MPG123_OK) {
                decoded.kbps = info.bitrate;
                decoded.constantBitrate = info.vbr == MPG123_CBR;
            }
        }
        const auto* samples = reinterpret_cast<const int16_t*>(chunk.data());
        // Appends before looking at the result, so samples delivered together with the final
        // status are kept.
        decoded.samples.insert(decoded.samples.end(), samples, samples + got / sizeof(int16_t));
        // With all input fed, a request for more data is the normal end, and errors leave the loop
        // here too.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
        result = mpg123_decode(handle.get(), nullptr, 0, chunk.data(), chunk.size(), &got);
    }
    // At the end of the input the decoder holds back the padding it removes.
    return decoded;
}

Decoded DecodeMp3File(const std::filesystem::path& path) { return DecodeMp3(ReadBytes(path)); }

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

float PeakOf(std::span<const float> samples)
{
    float peak = 0.0f;
    for (float sample : samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

float RmsOf(std::span<const float> samples)
{
    // Summed in double, so that small squares are not lost in a long track's total.
    double sum = 0.0;
    for (float sample : samples) sum += double(sample) * sample;
    return samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / samples.size()));
}

float MeanOf(std::span<const float> samples)
{
    double sum = 0.0;
    for (float sample : samples) sum += sample;
    return samples.empty() ? 0.0f : static_cast<float>(sum / samples.size());
}

// The floor keeps silence finite at -180 dB. A gain of 0.5 gives about -6 dB.
float ToDecibels(float gain) { return 20.0f * std::log10(std::max(gain, 1e-9f)); }

float ToneAmplitude(std::span<const float> samples, double hz, int sampleRate)
{
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / sampleRate);
    double previous = 0.0, beforePrevious = 0.0;
    for (float sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // This is the squared magnitude at hz. Rounding can push it just below zero, hence the clamp
    // before the root.
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // A sine of amplitude A over N samples gives a magnitude near A * N / 2. With 0.5 and 22050
    // samples that is about 5512, and doubling and dividing by N returns 0.5. Whole cycles in the
    // span give the closest result.
    return samples.empty() ? 0.0f : static_cast<float>(2.0 * std::sqrt(std::max(power, 0.0)) / samples.size());
}

}  // namespace soundtest
