#include "shell/platform/d3dx9.h"

#include "shell/platform/file_read.h"
#include "shell/platform/job_pool.h"
#include "shell/platform/sdl_cpu.h"
#include "shell/platform/test_hooks.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <bit>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {
// A JPEG whose data stops before its end-of-image marker (FF D9) was cut
// short: SDL2_image would fill the missing rows with grey and say nothing.
// The marker comes after the first start-of-scan marker (FF DA); the coded
// data between never holds FF D9, since it escapes every FF byte.
bool IsCutShortJpeg(const std::string& bytes)
{
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xD8") != 0) return false;
    const size_t scan = bytes.find("\xFF\xDA");
    return scan == std::string::npos || bytes.find("\xFF\xD9", scan) == std::string::npos;
}

// A picture as ARGB texels, row 0 at the top; empty when it can't be read.
struct DecodedImage {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> texels;
    bool tooLarge = false;  // refused before decoding: larger than a texture may be
};

uint32_t BigEndian16(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 8 | uint8_t(bytes[at + 1]);
}

uint32_t LittleEndian32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

struct PictureSize {
    uint64_t width = 0;
    uint64_t height = 0;
};

// The size a JPEG's frame header (the first SOFn marker) claims.
std::optional<PictureSize> ClaimedJpegSize(const std::string& bytes)
{
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (uint8_t(bytes[at]) != 0xFF) return std::nullopt;
        const uint8_t marker = uint8_t(bytes[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
            at += 2;
            continue;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > bytes.size()) return std::nullopt;
            return PictureSize{BigEndian16(bytes, at + 7), BigEndian16(bytes, at + 5)};
        }
        at += 2 + BigEndian16(bytes, at + 2);
    }
    return std::nullopt;
}

// The size a picture's header claims, for the kinds the game's pictures come
// in (JPEG, BMP) and PNG; empty for anything else.
std::optional<PictureSize> ClaimedPictureSize(const std::string& bytes)
{
    if (bytes.size() >= 4 && bytes.compare(0, 2, "\xFF\xD8") == 0) return ClaimedJpegSize(bytes);
    if (bytes.size() >= 26 && bytes.compare(0, 2, "BM") == 0) {
        if (LittleEndian32(bytes, 14) == 12)  // the old OS/2 header: 16-bit sizes
            return PictureSize{uint32_t(uint8_t(bytes[18])) | uint32_t(uint8_t(bytes[19])) << 8,
                               uint32_t(uint8_t(bytes[20])) | uint32_t(uint8_t(bytes[21])) << 8};
        const auto width = static_cast<int32_t>(LittleEndian32(bytes, 18));
        const auto height = static_cast<int64_t>(static_cast<int32_t>(LittleEndian32(bytes, 22)));  // < 0: top down
        if (width < 0) return PictureSize{UINT64_MAX, 1};
        return PictureSize{uint64_t(width), uint64_t(height < 0 ? -height : height)};
    }
    if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0)
        return PictureSize{uint64_t(BigEndian16(bytes, 16)) << 16 | BigEndian16(bytes, 18),
                           uint64_t(BigEndian16(bytes, 20)) << 16 | BigEndian16(bytes, 22)};
    return std::nullopt;
}

// A picture file may hold at most this many bytes.
constexpr size_t kPictureFileLimit = size_t{32} << 20;

// Whether a picture of this size may be decoded: no side beyond the largest
// texture a Direct3D 9 class device takes, and no more texels than a budget
// that keeps the decoded picture (4 bytes a texel, twice over while it is
// converted) within a few hundred megabytes.
bool FitsTextureLimits(PictureSize size)
{
    constexpr uint64_t kLargestSide = 8192;
    constexpr uint64_t kTexelBudget = uint64_t{4096} * 4096;
    return size.width <= kLargestSide && size.height <= kLargestSide && size.width * size.height <= kTexelBudget;
}

// Decodes any image SDL2_image reads, the file's extension telling its kind
// as IMG_Load lets it, once its header's size is within the texture limits.
// 32-bit BMPs that carry an alpha mask keep their alpha.
DecodedImage DecodeImage(const std::string& path)
{
    std::string refusal;  // this may run on a worker, which does not write the log
    const std::optional<std::string> read = platform::ReadDataFileQuietly(path.c_str(), kPictureFileLimit, refusal);
    if (!read || read->empty() || IsCutShortJpeg(*read)) return {};
    const std::string& bytes = *read;
    const std::optional<PictureSize> claimed = ClaimedPictureSize(bytes);
    if (!claimed) return {};
    if (!FitsTextureLimits(*claimed)) return DecodedImage{0, 0, {}, true};
    const char* dot = std::strrchr(path.c_str(), '.');
    SDL_Surface* loaded =
        IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, dot ? dot + 1 : nullptr);
    if (!loaded) return {};
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return {};
    DecodedImage image{static_cast<UINT>(argb->w), static_cast<UINT>(argb->h), {}};
    image.texels.resize(size_t(image.width) * image.height);
    SDL_LockSurface(argb);
    for (UINT y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        std::copy(row, row + image.width, image.texels.begin() + size_t(y) * image.width);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return image;
}

std::string PathKey(const std::string& path) { return std::filesystem::path(path).lexically_normal().generic_string(); }

// Longer than any picture within the texture limits takes to read and
// decode, even on a busy machine under the sanitizers; a worker that takes
// longer is stuck (a file system that never answers) and is not waited for.
std::atomic<int64_t> g_pictureWaitLimitMs{std::chrono::milliseconds(platform::kStartUpWaitLimit).count()};
std::atomic<void (*)()> g_pictureWorkerHook{nullptr};

std::chrono::milliseconds PictureWaitLimit() { return std::chrono::milliseconds(g_pictureWaitLimitMs.load()); }

// Pictures decoded ahead on the job pool. Whoever comes to a picture first
// decodes it: a worker, or the loader that asks for it before any worker has
// started on it. A loader that asks for a picture a worker is decoding waits
// for it, up to PictureWaitLimit; a picture still not decoded then is
// refused, and not waited for again. Every decoded picture is kept for a
// second ask until Finish.
class TexturePrefetch {
public:
    void Start(std::vector<std::string> paths, unsigned workers)
    {
        const std::lock_guard lock(m_mutex);
        for (std::string& path : paths) {
            std::string key = PathKey(path);
            if (m_pictures.count(key)) continue;
            auto decoded = std::make_shared<DecodedImage>();
            const platform::JobPool::JobId job = platform::g_jobPool.Submit(
                [decoded, path = std::move(path)] {
                    if (void (*hook)() = g_pictureWorkerHook.load()) hook();
                    *decoded = DecodeImage(path);
                },
                workers);
            m_pictures.emplace(std::move(key), Picture{job, std::move(decoded)});
        }
    }

    // The picture at path, when it is among those decoded ahead.
    std::optional<DecodedImage> Take(const std::string& path)
    {
        std::unique_lock lock(m_mutex);
        const auto found = m_pictures.find(PathKey(path));
        if (found == m_pictures.end()) return std::nullopt;
        const Picture picture = found->second;
        lock.unlock();
        const auto limit = picture.givenUp->load() ? std::chrono::milliseconds(0) : PictureWaitLimit();
        if (!platform::g_jobPool.Wait(picture.job, limit)) {
            picture.givenUp->store(true);
            return DecodedImage{};
        }
        return *picture.decoded;
    }

    // Stops the workers from starting more pictures and waits for those they
    // are decoding, up to PictureWaitLimit.
    void Finish()
    {
        std::map<std::string, Picture> pictures;
        {
            const std::lock_guard lock(m_mutex);
            pictures.swap(m_pictures);
        }
        for (const auto& [key, picture] : pictures) platform::g_jobPool.Cancel(picture.job);  // start nothing more
        for (const auto& [key, picture] : pictures)
            if (!picture.givenUp->load()) platform::g_jobPool.Wait(picture.job, PictureWaitLimit());
    }

private:
    struct Picture {
        platform::JobPool::JobId job = 0;
        std::shared_ptr<DecodedImage> decoded;  // written by the job alone, read once it has ended
        std::shared_ptr<std::atomic<bool>> givenUp = std::make_shared<std::atomic<bool>>(false);  // waited its limit for
    };
    std::mutex m_mutex;
    std::map<std::string, Picture> m_pictures;  // by PathKey
};

TexturePrefetch g_prefetch;

DecodedImage DecodeOrTake(const char* path)
{
    if (std::optional<DecodedImage> image = g_prefetch.Take(path)) return std::move(*image);
    return DecodeImage(path);
}

UINT FullChainLevels(UINT width, UINT height)
{
    return static_cast<UINT>(std::bit_width(std::max(width, height)));
}
}  // namespace

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT, UINT, UINT mipLevels, DWORD,
                                     D3DFORMAT, D3DPOOL, DWORD, DWORD, D3DCOLOR colorKey, void*, void*,
                                     IDirect3DTexture9** texture)
{
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || !path) return D3DERR_INVALIDCALL;
    DecodedImage image = DecodeOrTake(path);
    if (image.tooLarge) return D3DERR_OUTOFVIDEOMEMORY;
    if (image.width == 0 || image.height == 0) return D3DERR_NOTAVAILABLE;
    if (colorKey != 0)
        std::replace(image.texels.begin(), image.texels.end(), static_cast<uint32_t>(colorKey), 0u);
    const UINT fullChain = FullChainLevels(image.width, image.height);
    const UINT levels = (mipLevels == 0 || mipLevels == D3DX_DEFAULT) ? fullChain : std::min(mipLevels, fullChain);
    return CreateTextureFromTexels(device, image.width, image.height, levels, std::move(image.texels), texture);
}

void PrefetchTextureFiles(const char* folder)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string extension = it->path().extension().string();
        if (it->is_regular_file(error) && (extension == ".jpg" || extension == ".bmp"))
            paths.push_back(it->path().generic_string());
    }
    if (paths.empty()) return;
    // The JPEG decoder is set up once here rather than by the first worker to need it.
    IMG_Init(IMG_INIT_JPG);
    // A few workers finish long before the device is up; more would only take
    // processor time from the thread that starts it.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    g_prefetch.Start(std::move(paths), std::clamp(cores / 4, 1u, 4u));
}

void FinishTexturePrefetch() { g_prefetch.Finish(); }

void platform::SetPictureWaitLimit(int64_t milliseconds)
{
    g_pictureWaitLimitMs = milliseconds >= 0 ? milliseconds : std::chrono::milliseconds(platform::kStartUpWaitLimit).count();
}

void platform::SetPictureWorkerHook(void (*hook)()) { g_pictureWorkerHook = hook; }
