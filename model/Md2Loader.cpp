// MD2 models: the bytes are read into an Md2File record, checked against the
// real size of the file, and then the keyframes asked for are built from the
// first frames, side by side. A model loaded from the same bytes with the same
// flags as one still loaded shares that model's keyframes.
#include "model/Md2File.h"
#include "model/Model.h"
#include "model/ModelFile.h"

#include "shell/FileReader.h"
#include "shell/Log.h"
#include "shell/platform/job_pool.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

using namespace math;

namespace model {

namespace {

// Little-endian fields at a position the caller has checked to lie in the file.
class ByteReader {
public:
    ByteReader(std::span<const uint8_t> bytes, size_t offset) : m_bytes(bytes), m_pos(offset) {}

    // Each byte is widened before its shift and the value is put together byte by byte, so neither
    // the host's byte order nor the alignment of the position matters: 44 00 00 00 in hex gives
    // 68.
    uint32_t U32()
    {
        const uint32_t value = uint32_t(m_bytes[m_pos]) | uint32_t(m_bytes[m_pos + 1]) << 8 |
                               uint32_t(m_bytes[m_pos + 2]) << 16 | uint32_t(m_bytes[m_pos + 3]) << 24;
        m_pos += 4;
        return value;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // Takes the four bytes as the bit pattern of a float, so infinities and NaN come through here;
    // CheckMd2Records refuses them later.
    float F32() { return std::bit_cast<float>(U32()); }
    int16_t I16()
    {
        // The cast makes the top bit a sign: FF FF gives -1, which as an index CheckMd2Records
        // then refuses.
        const auto value = static_cast<int16_t>(uint16_t(m_bytes[m_pos]) | uint16_t(m_bytes[m_pos + 1]) << 8);
        m_pos += 2;
        return value;
    }
    uint8_t U8() { return m_bytes[m_pos++]; }
    template <size_t N>
    std::array<char, N> Chars()
    {
        std::array<char, N> chars;
        // Copies exactly N bytes with no terminator added, so a name that fills its field must not
        // be handled as a C string.
        std::memcpy(chars.data(), m_bytes.data() + m_pos, N);
        m_pos += N;
        return chars;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
};

// Empty when the header's counts, sizes and sections fit the file.
std::string CheckMd2Layout(const Md2Header& h, size_t fileSize)
{
    if (h.frameSize > kMd2MaxFrameSize)
        return FormatText("velkost snimku %d je vacsia nez %d", h.frameSize, kMd2MaxFrameSize);
    if (h.vertexCount < 0 || h.frameSize < kMd2FrameHeaderSize + int64_t(h.vertexCount) * kMd2PackedVertexSize)
        return FormatText("velkost snimku %d nestaci na %d vertex", h.frameSize, h.vertexCount);
    if (h.skinWidth <= 0 || h.skinHeight <= 0) return FormatText("velkost skinu %d x %d", h.skinWidth, h.skinHeight);
    if (!platform::SectionFits(h.skinOffset, h.skinCount, kMd2SkinSize, fileSize)) return "skiny mimo suboru";
    if (!platform::SectionFits(h.texCoordOffset, h.texCoordCount, kMd2TexCoordSize, fileSize))
        return "texturove suradnice mimo suboru";
    if (!platform::SectionFits(h.triangleOffset, h.triangleCount, kMd2TriangleSize, fileSize)) return "trojholniky mimo suboru";
    if (!platform::SectionFits(h.frameOffset, h.frameCount, h.frameSize, fileSize)) return "snimky mimo suboru";
    return {};
}

Md2Frame ReadMd2Frame(ByteReader reader, int vertexCount)
{
    Md2Frame frame;
    for (float& value : frame.scale) value = reader.F32();
    for (float& value : frame.translate) value = reader.F32();
    frame.name = reader.Chars<kMd2FrameNameSize>();
    frame.vertices.resize(vertexCount);
    for (Md2PackedVertex& vertex : frame.vertices) {
        vertex.x = reader.U8();
        vertex.y = reader.U8();
        vertex.z = reader.U8();
        vertex.normalIndex = reader.U8();
    }
    return frame;
}

void ReadMd2Records(std::span<const uint8_t> bytes, Md2File& file, int framesRead)
{
    const Md2Header& h = file.header;
    ByteReader skins(bytes, h.skinOffset);
    for (int i = 0; i < h.skinCount; ++i) file.skins.push_back(skins.Chars<kMd2SkinSize>());
    ByteReader texCoords(bytes, h.texCoordOffset);
    file.texCoords.resize(h.texCoordCount);
    for (Md2TexCoord& texCoord : file.texCoords) {
        texCoord.s = texCoords.I16();
        texCoord.t = texCoords.I16();
    }
    ByteReader triangles(bytes, h.triangleOffset);
    file.triangles.resize(h.triangleCount);
    for (Md2Triangle& triangle : file.triangles) {
        for (int16_t& index : triangle.vertex) index = triangles.I16();
        for (int16_t& index : triangle.texCoord) index = triangles.I16();
    }
    for (int i = 0; i < framesRead; ++i)
        file.frames.push_back(ReadMd2Frame(ByteReader(bytes, h.frameOffset + size_t(i) * h.frameSize), h.vertexCount));
}

// Empty when every triangle refers to vertices and texture coordinates that
// exist and every frame of the file (read or not) has a finite scale and
// translation.
std::string CheckMd2Records(std::span<const uint8_t> bytes, const Md2File& file)
{
    for (size_t i = 0; i < file.triangles.size(); ++i) {
        for (int16_t index : file.triangles[i].vertex)
            if (index < 0 || index >= file.header.vertexCount)
                return FormatText("trojholnik %zu: vertex %d mimo rozsah", i, index);
        for (int16_t index : file.triangles[i].texCoord)
            if (index < 0 || index >= file.header.texCoordCount)
                return FormatText("trojholnik %zu: texturova suradnica %d mimo rozsah", i, index);
    }
    const Md2Header& h = file.header;
    for (int i = 0; i < h.frameCount; ++i) {
        ByteReader transform(bytes, h.frameOffset + size_t(i) * h.frameSize);
        for (int value = 0; value < 6; ++value)
            if (!std::isfinite(transform.F32())) return FormatText("snimok %d: chybna mierka alebo posun", i);
    }
    return {};
}

// The file's point (X, Y, Z) = packed x scale + translate, stored as (X, Z, -Y).
std::vector<Vector3> DecodeMd2Frame(const Md2Frame& frame)
{
    std::vector<Vector3> positions;
    positions.reserve(frame.vertices.size());
    for (const Md2PackedVertex& packed : frame.vertices) {
        // A packed 10 with scale 0.5 and translate -2 gives 3.
        const float x = float(packed.x) * frame.scale[0] + frame.translate[0];
        const float y = float(packed.y) * frame.scale[1] + frame.translate[1];
        const float z = float(packed.z) * frame.scale[2] + frame.translate[2];
        // The point (1, 2, 3) is stored as (1, 3, -2). This is a quarter turn about x, not a
        // mirroring.
        positions.push_back({x, z, -y});
    }
    return positions;
}

// Corners run c, b, a. The stored v is -t / skin height; drawing negates it
// again, so the picture is sampled at (s, t) / skin size.
void BuildMd2Keyframe(const Md2File& file, const std::vector<Vector3>& positions, ModelFrame& frame)
{
    // Converted once to float so that the divisions below keep their fraction: s = 64 on a skin
    // 256 wide gives 0.25, and t = 32 on one 128 high gives -0.25.
    const auto width = static_cast<float>(file.header.skinWidth);
    const auto height = static_cast<float>(file.header.skinHeight);
    for (size_t i = 0; i < file.triangles.size(); ++i) {
        const Md2Triangle& triangle = file.triangles[i];
        // The frame must already have a slot for every triangle; LoadMd2 allocates triangleCount
        // of them first.
        ModelFace& face = frame.faces[i];
        for (int corner = 0; corner < 3; ++corner) {
            // Corners 0, 1, 2 take the file's 2, 1, 0. Position and texture coordinate must use
            // the same file corner, or the picture would slide across the triangle.
            const int fileCorner = 2 - corner;
            const Md2TexCoord& texCoord = file.texCoords[triangle.texCoord[fileCorner]];
            face.position[corner] = positions[triangle.vertex[fileCorner]];
            face.uv[corner] = {static_cast<float>(texCoord.s) / width, -static_cast<float>(texCoord.t) / height};
        }
    }
    frame.count = static_cast<int32_t>(file.triangles.size());
}

// Keyframes built from one file's bytes with one set of flags, while some model holds them.
struct LoadedKeyframes {
    // A full copy of the file's content, so a match rests on the bytes themselves and not on the
    // path or a hash.
    std::string bytes;
    int frameCount = 0;
    bool faceNormals = false;
    bool smoothNormals = false;
    // Weak, so an entry here doesn't keep keyframes alive once the models that hold them are gone.
    std::weak_ptr<const KeyframeSet::Storage> frames;
};

// Share and Add each take the lock, but nothing holds it between them. Two threads loading the
// same file at once may both miss, build and add; each then has valid keyframes of its own, and
// later loads match the first usable entry.
class KeyframeCache {
public:
    bool Share(const std::string& bytes, int frameCount, const Model& flags, KeyframeSet& frames)
    {
        const std::lock_guard lock(m_mutex);
        // Dropping expired entries also frees their copies of the file content.
        std::erase_if(m_loaded, [](const LoadedKeyframes& loaded) { return loaded.frames.expired(); });
        // The cheap comparisons come before the one over the whole content. If frames.Share
        // returns false, the search goes on with the next entry.
        for (const LoadedKeyframes& loaded : m_loaded)
            if (loaded.frameCount == frameCount && loaded.faceNormals == flags.faceNormals &&
                loaded.smoothNormals == flags.smoothNormals && loaded.bytes == bytes && frames.Share(loaded.frames))
                return true;
        return false;
    }

    void Add(const std::string& bytes, int frameCount, const Model& flags, KeyframeSet& frames)
    {
        const std::lock_guard lock(m_mutex);
        m_loaded.push_back({bytes, frameCount, flags.faceNormals, flags.smoothNormals, frames.Publish()});
    }

private:
    std::mutex m_mutex;
    std::vector<LoadedKeyframes> m_loaded;
};

KeyframeCache g_keyframeCache;

std::atomic<bool> g_keyframesInline{false};

}  // namespace

// With true, the thread count falls to one, so the calling thread builds the keyframes itself in
// index order. The flag is read at the start of each run, so a change doesn't affect one already
// under way.
void SetMd2KeyframesInline(bool buildInline) { g_keyframesInline = buildInline; }

std::optional<Md2Header> ReadMd2Header(std::span<const uint8_t> bytes, std::string& error)
{
    // This one test covers all the reads below: seventeen fields of four bytes are 68.
    if (bytes.size() < size_t(kMd2HeaderSize)) {
        error = FormatText("subor ma %zu bajtov, hlavicka %d", bytes.size(), kMd2HeaderSize);
        return std::nullopt;
    }
    ByteReader reader(bytes, 0);
    Md2Header h;
    // The list must keep the file's field order, because each read takes the next four bytes.
    for (int32_t* field : {&h.identifier, &h.version, &h.skinWidth, &h.skinHeight, &h.frameSize, &h.skinCount,
                           &h.vertexCount, &h.texCoordCount, &h.triangleCount, &h.commandCount, &h.frameCount,
                           &h.skinOffset, &h.texCoordOffset, &h.triangleOffset, &h.frameOffset, &h.commandOffset,
                           &h.endOffset})
        *field = reader.I32();
    return h;
}

std::optional<Md2File> ReadMd2(std::span<const uint8_t> bytes, std::string& error, int framesRead)
{
    const std::optional<Md2Header> header = ReadMd2Header(bytes, error);
    if (!header) return std::nullopt;
    error = CheckMd2Layout(*header, bytes.size());
    if (!error.empty()) return std::nullopt;
    Md2File file;
    file.header = *header;
    ReadMd2Records(bytes, file, framesRead < 0 ? file.header.frameCount : std::min(framesRead, file.header.frameCount));
    error = CheckMd2Records(bytes, file);
    if (!error.empty()) return std::nullopt;
    return file;
}

void Model::LoadMd2(const char* path, int frameCount)
{
    shell::LogWrite("Inicializujem MD2 model");
    shell::LogFormat("  Subor: %s", path);
    ReleaseMesh();
    const std::optional<std::string> content = shell::ReadDataFile(path);
    if (!content) {
        shell::LogWrite("  Subor sa nenasiel");
        return;
    }
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(content->data()), content->size());
    std::string error;
    const std::optional<Md2Header> header = ReadMd2Header(bytes, error);
    if (header) {
        shell::LogFormat("  Pocet snimkov: %d", header->frameCount);
        shell::LogFormat("  Pocet vertex: %d", header->vertexCount);
        shell::LogFormat("  Pocet trojholnikov: %d", header->triangleCount);
    }
    // Only the frames that become keyframes are read past their scale and translation.
    const std::optional<Md2File> file = ReadMd2(bytes, error, std::max(frameCount, 0));
    if (file && (frameCount < 1 || frameCount > file->header.frameCount))
        error = FormatText("pozadovanych %d snimkov, subor ma %d", frameCount, file->header.frameCount);
    if (!error.empty()) {
        shell::LogFormat("  chyba: %s", error.c_str());
        return;
    }

    this->frameCount = frameCount;
    faceCount = file->header.triangleCount;
    CreateVertexBuffer();
    AllocateFrame(current, faceCount);
    if (!g_keyframeCache.Share(*content, frameCount, *this, frames)) {
        // Each keyframe is built from its own file frame alone: they are built side
        // by side, each in memory its own thread first touches.
        frames.Reset(static_cast<size_t>(frameCount));
        // Taken once, here: a write access through the set marks it changed,
        // which the threads must not all do at once.
        ModelFrame* const built = frames.data();
        platform::g_jobPool.RunSideBySide(
            frameCount,
            [&](int q) {
                ModelFrame& frame = built[q];
                AllocateFrame(frame, faceCount);
                BuildMd2Keyframe(*file, DecodeMd2Frame(file->frames[q]), frame);
                DeriveFrame(frame);
            },
            g_keyframesInline);
        g_keyframeCache.Add(*content, frameCount, *this, frames);
    }
    // Found while loading, so that the first frame that shows the model does not wait for it.
    if (indexed) CornersIndexed();
}

}  // namespace model
