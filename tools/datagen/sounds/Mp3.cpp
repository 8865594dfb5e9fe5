/*
 * Feeds two float channels to LAME in chunks, collects the bytes and finally overwrites the first
 * frame with the finished info frame. The order is fixed: settings, lame_init_params, encoding,
 * flush, info frame. Any failure yields an empty vector, never a partial file, and the encoder is
 * closed on every path by its owning pointer.
 */
#include "tools/datagen/sounds/Mp3.h"

#include <lame.h>

#include <algorithm>
#include <memory>

namespace synth {

namespace {

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using Lame = std::unique_ptr<lame_global_flags, LameCloser>;

constexpr int kChunkFrames = 8192;
// LAME's own bound for one call's output.
constexpr size_t kChunkBytes = kChunkFrames * 5 / 4 + 7200;

Lame StartEncoder(int kbps)
{
    Lame lame(lame_init());
    if (!lame) return nullptr;
    lame_set_in_samplerate(lame.get(), 44100);
    lame_set_out_samplerate(lame.get(), 44100);
    lame_set_num_channels(lame.get(), 2);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), kbps);
    lame_set_quality(lame.get(), 5);  // LAME's default: good quality in about a second per minute of music
    // Reserves the first frame for the info that EncodeMp3 fills in last, even though the bitrate
    // is constant.
    lame_set_bWriteVbrTag(lame.get(), 1);
    // Without an automatic tag in front, the output begins with the info frame, which the final
    // copy to `out.begin()` relies on.
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) return nullptr;
    return lame;
}

}  // namespace

std::vector<uint8_t> EncodeMp3(std::span<const float> left, std::span<const float> right, int kbps)
{
    Lame lame = StartEncoder(kbps);
    if (!lame || left.size() != right.size()) return {};
    std::vector<uint8_t> out;
    std::vector<unsigned char> chunk(kChunkBytes);
    for (size_t at = 0; at < left.size(); at += kChunkFrames) {
        const int frames = static_cast<int>(std::min<size_t>(kChunkFrames, left.size() - at));
        const int written = lame_encode_buffer_ieee_float(lame.get(), left.data() + at, right.data() + at, frames,
                                                          chunk.data(), static_cast<int>(chunk.size()));
        if (written < 0) return {};
        out.insert(out.end(), chunk.begin(), chunk.begin() + written);
    }
    // LAME holds back samples between calls; without the flush the end of the sound would be
    // missing.
    const int flushed = lame_encode_flush(lame.get(), chunk.data(), static_cast<int>(chunk.size()));
    if (flushed < 0) return {};
    out.insert(out.end(), chunk.begin(), chunk.begin() + flushed);
    // The info frame was left empty at the start; now that the length is known, fill it in.
    const size_t tagBytes = lame_get_lametag_frame(lame.get(), chunk.data(), chunk.size());
    if (tagBytes > 0 && tagBytes <= out.size()) std::copy_n(chunk.begin(), tagBytes, out.begin());
    return out;
}

}  // namespace synth
