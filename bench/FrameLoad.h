#pragma once
// What one frame of the game asks the graphics card to draw, without any of
// the work that decides it: every triangle already in clip space with its
// texture coordinates and colour, in batches that share textures and the
// depth, blend, alpha-test and culling states. The game's frame benchmark
// records it from a real frame on the recording device; the same-load
// yardstick draws it back with plain OpenGL. Plain C++ on both sides.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct LoadVertex {
    float x = 0, y = 0, z = 0, w = 1;  // clip space, Direct3D's depth range (0..w)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    uint32_t color = 0xFFFFFFFF;  // ARGB
};

// Direct3D's codes, as the game set them.
struct LoadStates {
    uint32_t depthTest = 1;
    uint32_t depthWrite = 1;
    uint32_t depthFunction = 4;  // D3DCMP_LESSEQUAL
    uint32_t alphaTest = 0;
    uint32_t alphaReference = 0;
    uint32_t blend = 0;
    uint32_t sourceBlend = 2;       // D3DBLEND_ONE
    uint32_t destinationBlend = 1;  // D3DBLEND_ZERO
    uint32_t cull = 3;              // D3DCULL_CCW
    bool operator==(const LoadStates&) const = default;
};

struct LoadTexture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 1;
};

// Direct3D's filter codes of one texture stage (D3DTEXF_*).
struct LoadFilters {
    uint32_t minFilter = 1;  // point
    uint32_t magFilter = 1;
    uint32_t mipFilter = 0;  // none
    bool operator==(const LoadFilters&) const = default;
};

struct LoadBatch {
    LoadStates states;
    int32_t textures[2] = {-1, -1};  // indices into the textures, -1 for none
    LoadFilters filters[2];
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;  // a triangle list
};

struct FrameLoad {
    std::vector<LoadTexture> textures;
    std::vector<LoadBatch> batches;
    std::vector<LoadVertex> vertices;
    uint32_t drawCalls = 0;   // of the game's frame
    uint32_t triangles = 0;   // meshes: the scene, blocks, bombs, figures
    uint32_t quads = 0;       // camera-facing particles and screen panels, two triangles each
};

namespace loadfile {
constexpr uint32_t kMagic = 0x44414f4c;  // "LOAD"

template <class T>
bool Put(std::FILE* file, const std::vector<T>& items)
{
    const auto count = uint32_t(items.size());
    return std::fwrite(&count, sizeof count, 1, file) == 1 &&
           std::fwrite(items.data(), sizeof(T), items.size(), file) == items.size();
}

template <class T>
bool Get(std::FILE* file, std::vector<T>& items)
{
    uint32_t count = 0;
    if (std::fread(&count, sizeof count, 1, file) != 1 || count > (1u << 26)) return false;
    items.resize(count);
    return std::fread(items.data(), sizeof(T), count, file) == count;
}
}  // namespace loadfile

inline bool WriteFrameLoad(const std::string& path, const FrameLoad& load)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const uint32_t header[4] = {loadfile::kMagic, load.drawCalls, load.triangles, load.quads};
    bool written = std::fwrite(header, sizeof header, 1, file) == 1 && loadfile::Put(file, load.textures) &&
                   loadfile::Put(file, load.batches) && loadfile::Put(file, load.vertices);
    written = std::fclose(file) == 0 && written;
    return written;
}

// False when the file is missing, short or not a load file.
inline bool ReadFrameLoad(const std::string& path, FrameLoad& load)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint32_t header[4] = {};
    bool read = std::fread(header, sizeof header, 1, file) == 1 && header[0] == loadfile::kMagic &&
                loadfile::Get(file, load.textures) && loadfile::Get(file, load.batches) &&
                loadfile::Get(file, load.vertices);
    std::fclose(file);
    load.drawCalls = header[1];
    load.triangles = header[2];
    load.quads = header[3];
    for (const LoadBatch& batch : load.batches)
        read = read && batch.firstVertex + uint64_t(batch.vertexCount) <= load.vertices.size() &&
               batch.textures[0] < int32_t(load.textures.size()) && batch.textures[1] < int32_t(load.textures.size());
    return read;
}

}  // namespace bench
