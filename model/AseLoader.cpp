// ASE models: the text is parsed into an AseFile record, its indices are
// checked against its own lists and against the keyframe, and only then is it
// converted into faces.
#include "model/AseFile.h"
#include "model/AseLayout.h"
#include "model/Model.h"
#include "model/ModelFile.h"

#include "shell/FileReader.h"
#include "shell/Log.h"

#include <charconv>
#include <cmath>
#include <cstdint>

using namespace math;

namespace model {

namespace {

// Every record a count announces takes at least this many characters, so a
// count beyond text size / 16 can't be honest.
constexpr int64_t kMinRecordLength = 16;

// Reads the text as the formatted-input conversions "%s", "%d" and "%f" do.
class AseScanner {
public:
    explicit AseScanner(std::string_view text) : m_text(text) {}

    // The next run of non-blank characters, cut at 79; empty at the end.
    std::string_view Token()
    {
        SkipSpace();
        const size_t begin = m_pos;
        while (m_pos < m_text.size() && m_pos - begin < size_t(kAseLongestToken) && !IsSpace(m_text[m_pos])) ++m_pos;
        return m_text.substr(begin, m_pos - begin);
    }

    bool Int(int& value) { return Number(value); }

    // Only finite values count as numbers here.
    bool Float(float& value) { return Number(value) && std::isfinite(value); }

private:
    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    void SkipSpace()
    {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
    }

    // Leaves the position after the number's characters, as scanf does.
    template <class Value>
    bool Number(Value& value)
    {
        SkipSpace();
        const char* begin = m_text.data() + m_pos;
        const char* end = m_text.data() + m_text.size();
        if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
        const auto [stop, failure] = std::from_chars(begin, end, value);
        if (failure != std::errc()) return false;
        m_pos = static_cast<size_t>(stop - m_text.data());
        return true;
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

// A count keyword's value: not negative, and within what the text can hold
// together with every count read before it (`announced`).
bool ReadCount(AseScanner& scanner, std::string_view keyword, int64_t textSize, int64_t& announced, int& count,
               std::string& error)
{
    if (!scanner.Int(count) || count < 0 || (announced + count) * kMinRecordLength > textSize) {
        error = "chybny pocet za " + std::string(keyword);
        return false;
    }
    announced += count;
    return true;
}

bool BadNumber(std::string_view keyword, std::string& error)
{
    error = "chybne cislo za " + std::string(keyword);
    return false;
}

int LastList(const std::vector<int>& listSizes) { return static_cast<int>(listSizes.size()) - 1; }

// Reads one object's records up to "*PROP_MOTIONBLUR".
bool ReadAseObject(AseScanner& scanner, AseObject& object, int64_t textSize, int64_t& announced, std::string& error)
{
    int objectFaceCount = 0;  // the last "*MESH_NUMFACES"
    for (;;) {
        const std::string_view token = scanner.Token();
        if (token.empty()) {
            error = "konci bez *PROP_MOTIONBLUR";
            return false;
        }
        if (token == kAseVertexCount) {
            int count = 0;
            if (!ReadCount(scanner, token, textSize, announced, count, error)) return false;
            object.vertexListSizes.push_back(count);
        } else if (token == kAseTexVertexCount) {
            int count = 0;
            if (!ReadCount(scanner, token, textSize, announced, count, error)) return false;
            object.texVertexListSizes.push_back(count);
        } else if (token == kAseFaceCount) {
            if (!ReadCount(scanner, token, textSize, announced, objectFaceCount, error)) return false;
        } else if (token == kAseVertex) {
            AseVertex& vertex = object.vertices.emplace_back();
            vertex.list = LastList(object.vertexListSizes);
            if (!scanner.Int(vertex.index) || !scanner.Float(vertex.x) || !scanner.Float(vertex.y) ||
                !scanner.Float(vertex.z))
                return BadNumber(token, error);
        } else if (token == kAseFace) {
            AseFace& face = object.faces.emplace_back();
            face.list = LastList(object.vertexListSizes);
            face.verticesBefore = object.vertices.size();
            scanner.Token();  // the face's label, "0:"
            scanner.Token();  // "A:"
            if (!scanner.Int(face.a)) return BadNumber(token, error);
            scanner.Token();  // "B:"
            if (!scanner.Int(face.b)) return BadNumber(token, error);
            scanner.Token();  // "C:"
            if (!scanner.Int(face.c)) return BadNumber(token, error);
            // Edge visibility, smoothing group and material id: a line that
            // lacks one of them pulls tokens of the next line in.
            for (int dropped = 0; dropped < 10; ++dropped) scanner.Token();
        } else if (token == kAseTexVertex) {
            AseTexVertex& vertex = object.texVertices.emplace_back();
            vertex.list = LastList(object.texVertexListSizes);
            float w = 0.0f;
            if (!scanner.Int(vertex.index) || !scanner.Float(vertex.u) || !scanner.Float(vertex.v) ||
                !scanner.Float(w))
                return BadNumber(token, error);
        } else if (token == kAseTexFace) {
            AseTexFace& face = object.texFaces.emplace_back();
            face.list = LastList(object.texVertexListSizes);
            face.texVerticesBefore = object.texVertices.size();
            int faceIndex = 0;
            if (!scanner.Int(faceIndex) || !scanner.Int(face.a) || !scanner.Int(face.b) || !scanner.Int(face.c))
                return BadNumber(token, error);
            face.slot = static_cast<int64_t>(object.faces.size()) - objectFaceCount + faceIndex;
        } else if (token == kAseObjectEnd) {
            return true;
        }
    }
}

bool InList(const std::vector<int>& listSizes, int list, int index)
{
    return list >= 0 && index >= 0 && index < listSizes[list];
}

// Empty when every record of the file addresses an entry that exists and the
// file's faces fit in the keyframe's free slots from `firstSlot` on.
std::string CheckAseFile(const AseFile& file, int firstSlot, int capacity)
{
    int64_t faceTotal = 0;
    for (const AseObject& object : file.objects) faceTotal += static_cast<int64_t>(object.faces.size());
    if (firstSlot + faceTotal > capacity)
        return FormatText("%lld trojuholnikov, ocakaval som %d", static_cast<long long>(firstSlot + faceTotal),
                          capacity);

    int64_t objectStart = firstSlot;
    for (size_t o = 0; o < file.objects.size(); ++o) {
        const AseObject& object = file.objects[o];
        const int number = static_cast<int>(o) + 1;
        for (const AseVertex& vertex : object.vertices)
            if (!InList(object.vertexListSizes, vertex.list, vertex.index))
                return FormatText("objekt %d: *MESH_VERTEX %d mimo rozsah", number, vertex.index);
        for (const AseFace& face : object.faces)
            for (int index : {face.a, face.b, face.c})
                if (!InList(object.vertexListSizes, face.list, index))
                    return FormatText("objekt %d: *MESH_FACE s vrcholom %d mimo rozsah", number, index);
        for (const AseTexVertex& vertex : object.texVertices)
            if (!InList(object.texVertexListSizes, vertex.list, vertex.index))
                return FormatText("objekt %d: *MESH_TVERT %d mimo rozsah", number, vertex.index);
        for (const AseTexFace& face : object.texFaces) {
            for (int index : {face.a, face.b, face.c})
                if (!InList(object.texVertexListSizes, face.list, index))
                    return FormatText("objekt %d: *MESH_TFACE s vrcholom %d mimo rozsah", number, index);
            const int64_t slot = objectStart + face.slot;
            if (slot < 0 || slot >= capacity)
                return FormatText("objekt %d: *MESH_TFACE pre stenu %lld mimo rozsah", number,
                                static_cast<long long>(slot));
        }
        objectStart += static_cast<int64_t>(object.faces.size());
    }
    return {};
}

// Positions swap the file's y and z; corners run C, B, A. The records take
// effect in file order: a face copies what its vertices hold when it is read,
// so a vertex record after it changes only later faces. The file has been
// checked, so every index lies in its list.
void AppendAseObject(const AseObject& object, ModelFrame& frame)
{
    std::vector<std::vector<Vector3>> positions;
    for (int size : object.vertexListSizes) positions.emplace_back(size);
    size_t verticesRead = 0;

    const int objectStart = frame.count;
    for (const AseFace& record : object.faces) {
        for (; verticesRead < record.verticesBefore; ++verticesRead) {
            const AseVertex& vertex = object.vertices[verticesRead];
            positions[vertex.list][vertex.index] = {vertex.x, vertex.z, vertex.y};
        }
        ModelFace& face = frame.faces[frame.count++];
        const std::vector<Vector3>& list = positions[record.list];
        face.position[0] = list[record.c];
        face.position[1] = list[record.b];
        face.position[2] = list[record.a];
    }

    std::vector<std::vector<ModelTexCoord>> texCoords;
    for (int size : object.texVertexListSizes) texCoords.emplace_back(size);
    size_t texVerticesRead = 0;
    for (const AseTexFace& record : object.texFaces) {
        for (; texVerticesRead < record.texVerticesBefore; ++texVerticesRead) {
            const AseTexVertex& vertex = object.texVertices[texVerticesRead];
            texCoords[vertex.list][vertex.index] = {vertex.u, vertex.v};
        }
        ModelFace& face = frame.faces[objectStart + record.slot];
        const std::vector<ModelTexCoord>& list = texCoords[record.list];
        face.uv[0] = list[record.c];
        face.uv[1] = list[record.b];
        face.uv[2] = list[record.a];
    }
}

void LogRefused(const char* path, const std::string& reason)
{
    shell::LogFormat("  chyba v subore %s: %s", path, reason.c_str());
}

// The number of faces of all objects of the file, from its "*MESH_NUMFACES" records.
std::optional<int> CountAseFaces(const char* path)
{
    const std::optional<std::string> text = shell::ReadDataFile(path);
    if (!text) {
        shell::LogFormat("  Nenasiel som subor %s", path);
        return std::nullopt;
    }
    std::string error;
    const std::optional<int> count = CountAseFaceRecords(*text, error);
    if (!count) LogRefused(path, error);
    return count;
}

}  // namespace

std::optional<AseFile> ParseAse(std::string_view text, std::string& error)
{
    AseScanner scanner(text);
    AseFile file;
    int64_t announced = 0;
    const auto textSize = static_cast<int64_t>(text.size());
    for (std::string_view token = scanner.Token(); !token.empty(); token = scanner.Token()) {
        if (token != kAseObject) continue;
        AseObject& object = file.objects.emplace_back();
        if (!ReadAseObject(scanner, object, textSize, announced, error)) {
            error = FormatText("objekt %d: ", static_cast<int>(file.objects.size())) + error;
            return std::nullopt;
        }
    }
    return file;
}

std::optional<int> CountAseFaceRecords(std::string_view text, std::string& error)
{
    AseScanner scanner(text);
    int64_t announced = 0;
    for (std::string_view token = scanner.Token(); !token.empty(); token = scanner.Token()) {
        int count = 0;
        if (token == kAseFaceCount &&
            !ReadCount(scanner, token, static_cast<int64_t>(text.size()), announced, count, error))
            return std::nullopt;
    }
    return static_cast<int>(announced);
}

void Model::InitAse(int frameCount, const char* path)
{
    shell::LogWrite("Inicializujem ASE model");
    Release();
    const std::optional<int> faces = CountAseFaces(path);
    if (!faces) return;
    shell::LogFormat("  NumFrames: %d", frameCount);
    shell::LogFormat("  NumFaces: %d", *faces);
    if (frameCount < 1) {
        shell::LogFormat("  chyba: pocet snimkov %d", frameCount);
        return;
    }
    if (*faces == 0) LogRefused(path, "ziadne trojuholniky");
    AllocateFrames(frameCount, *faces);
    CreateVertexBuffer();
}

void Model::LoadAseFrame(int frameIndex, const char* path)
{
    if (frameIndex < 0 || frameIndex >= frameCount) {
        shell::LogFormat("  chyba: snimok %d modelu s %d snimkami", frameIndex, frameCount);
        return;
    }
    const std::optional<std::string> text = shell::ReadDataFile(path);
    if (!text) {
        shell::LogFormat("  Nenasiel som subor %s", path);
        return;
    }
    std::string error;
    const std::optional<AseFile> file = ParseAse(*text, error);
    ModelFrame& frame = frames[frameIndex];
    if (file) error = CheckAseFile(*file, frame.count, frame.capacity);
    if (!error.empty()) {
        LogRefused(path, error);
        return;
    }
    for (const AseObject& object : file->objects) AppendAseObject(object, frame);
    if (frame.count < frame.capacity)
        LogRefused(path, FormatText("len %d z %d trojuholnikov", frame.count, frame.capacity));
    DeriveFrame(frame);
    if (indexed) CornersIndexed();  // while loading, not at the first draw
}

}  // namespace model
