/*
 * Turns the scene text into a SceneFile record, then checks that record before anything is built
 * from it. A cursor hands out the tokens and keeps the first fault; after it, further reads return
 * zero or an empty token, so the block readers run straight through and the loops stop on Failed.
 * Reading judges only the form of numbers and the end of the text; counts, indices and references
 * are judged by CheckSceneFile, which expects a record read without a fault.
 */
#include "scene/SceneFile.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace scene {

namespace {

// A log line in the loader's style, one blank of indent.
template <class... Args>
std::string Fault(const char* format, Args... args)
{
    char line[160];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The tokens of the text in order, and the first fault met while reading them.
class SceneFileReader {
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit SceneFileReader(std::string_view text) : m_text(text) {}

    const std::string& Error() const { return m_error; }
    bool Failed() const { return !m_error.empty(); }

    // A label or the word that opens a block: any token.
    void Word() { Token(); }

    int32_t Integer()
    {
        const std::string_view token = Token();
        if (Failed()) return 0;
        std::string_view digits = token;
        // from_chars takes a minus but no plus, so one leading plus is dropped: +7 reads as 7,
        // while +-7 keeps its plus and is refused.
        if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
        int32_t value = 0;
        const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole token must be used up, so 12x is refused; 2147483648 is too, as it doesn't fit
        // int32_t.
        if (status != std::errc() || end != digits.data() + digits.size())
            Fail(Fault(" chyba: zle cele cislo na riadku %d", m_line));
        return value;
    }

    // strtof takes the forms "%f" takes (signs, exponents, inf, nan, hex).
    float Real()
    {
        // Copied because strtof needs a terminated string, and the token is a view into the text.
        const std::string token(Token());
        if (Failed()) return 0.0f;
        char* end = nullptr;
        const float value = std::strtof(token.c_str(), &end);
        if (token.empty() || end != token.c_str() + token.size())
            Fail(Fault(" chyba: zle realne cislo na riadku %d", m_line));
        return value;
    }

    int32_t LabeledInteger()
    {
        Word();
        return Integer();
    }

    float LabeledReal()
    {
        Word();
        return Real();
    }

    std::string Path() { return std::string(Token()); }

private:
    // Newlines count only while the blanks before a token are skipped, so m_line still names the
    // token's own line when its number is refused.
    std::string_view Token()
    {
        if (Failed()) return {};
        while (m_position < m_text.size() && IsBlank(m_text[m_position])) {
            if (m_text[m_position] == '\n') ++m_line;
            ++m_position;
        }
        // Blanks after the last token do no harm: the end is a fault only when one more token is
        // asked for.
        if (m_position == m_text.size()) {
            Fail(" chyba: subor je neuplny");
            return {};
        }
        const size_t start = m_position;
        while (m_position < m_text.size() && !IsBlank(m_text[m_position])) ++m_position;
        return m_text.substr(start, m_position - start);
    }

    void Fail(std::string error)
    {
        if (!Failed()) m_error = std::move(error);
    }

    std::string_view m_text;
    size_t m_position = 0;
    int m_line = 1;  // of the token read last
    std::string m_error;
};

SceneFileGroup ReadSceneGroup(SceneFileReader& reader)
{
    SceneFileGroup group;
    reader.Word();
    group.index = reader.LabeledInteger();
    group.textureCount = reader.LabeledInteger();
    group.frameDuration = reader.LabeledReal();
    // A negative count runs no turn here and is left for CheckSceneFile to refuse.
    for (int32_t j = 0; j < group.textureCount && !reader.Failed(); ++j) {
        reader.LabeledInteger();  // a number before each path, never used
        group.texturePaths.push_back(reader.Path());
    }
    group.blendMode = reader.LabeledInteger();
    group.textureMode = reader.LabeledInteger();
    group.materialKind = reader.LabeledInteger();
    group.noCollision = reader.LabeledInteger();
    group.specular = reader.LabeledInteger();
    group.smoothNormals = reader.LabeledInteger();
    return group;
}

SceneFileFace ReadSceneFace(SceneFileReader& reader)
{
    SceneFileFace face;
    reader.Word();
    face.index = reader.LabeledInteger();
    face.group = reader.LabeledInteger();
    // Corner values stand bare, five reals without labels.
    for (SceneFileCorner& corner : face.corners) {
        corner.x = reader.Real();
        corner.y = reader.Real();
        corner.z = reader.Real();
        corner.u = reader.Real();
        corner.v = reader.Real();
    }
    return face;
}

struct IndexFault {
    int32_t index = 0;
    bool outOfRange = false;  // otherwise repeated
};

// The first index outside 0 .. count - 1 or seen before; none when each appears once.
template <class Block>
std::optional<IndexFault> FirstBadIndex(const std::vector<Block>& blocks, int32_t count)
{
    // count must not be negative, which CheckSceneFile tests first. With exactly count blocks, all
    // in range and none repeated, no index can be missing: for count 3, the indices 0, 2, 2 stop
    // at the second 2.
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (const Block& block : blocks) {
        if (block.index < 0 || block.index >= count) return IndexFault{block.index, true};
        if (seen[static_cast<size_t>(block.index)]) return IndexFault{block.index, false};
        seen[static_cast<size_t>(block.index)] = true;
    }
    return std::nullopt;
}

// Texture mode 0 and 1 draw with textures[0] (mode 1 with all of them),
// mode 2 with textures[0] and textures[1]; other modes set none.
int32_t TexturesUsed(int32_t textureMode)
{
    // Mode 1 needs just one, because the animation wraps to 0 at textureCount and so stays on
    // textures[0] when that is 1.
    switch (textureMode) {
    case 0:
    case 1: return 1;
    case 2: return 2;
    default: return 0;
    }
}

}  // namespace

std::string ReadSceneFile(std::string_view text, SceneFile& file)
{
    // Drops what an earlier read left; after a fault the record holds what was read up to it.
    file = SceneFile{};
    SceneFileReader reader(text);
    file.minPolygonsInNode = reader.LabeledInteger();
    file.numGroups = reader.LabeledInteger();
    file.numFaces = reader.LabeledInteger();
    // Blocks are appended as they are read, never reserved by the counts, so
    // a count larger than the text runs into its end instead of into memory.
    for (int32_t i = 0; i < file.numGroups && !reader.Failed(); ++i) file.groups.push_back(ReadSceneGroup(reader));
    for (int32_t i = 0; i < file.numFaces && !reader.Failed(); ++i) file.faces.push_back(ReadSceneFace(reader));
    return reader.Error();
}

std::string CheckSceneFile(const SceneFile& file)
{
    if (file.minPolygonsInNode <= 0)
        return Fault(" chyba: MinPolygonsInNode %d musi byt kladne", file.minPolygonsInNode);
    if (file.numGroups < 0) return Fault(" chyba: zly pocet skupin %d", file.numGroups);
    // The upper bound is 4294967295 / 120 = 35791394 faces, which keeps the vertex buffer's byte
    // length within 32 bits.
    if (file.numFaces < 0 || file.numFaces > kMaxSceneFaces) return Fault(" chyba: zly pocet ploch %d", file.numFaces);

    if (const auto bad = FirstBadIndex(file.groups, file.numGroups))
        return Fault(bad->outOfRange ? " chyba: skupina %d mimo rozsahu" : " chyba: skupina %d je v subore dvakrat",
                     bad->index);
    if (const auto bad = FirstBadIndex(file.faces, file.numFaces))
        return Fault(bad->outOfRange ? " chyba: plocha %d mimo rozsahu" : " chyba: plocha %d je v subore dvakrat",
                     bad->index);

    for (const SceneFileGroup& group : file.groups) {
        if (group.textureCount < 0)
            return Fault(" chyba: skupina %d ma zly pocet textur %d", group.index, group.textureCount);
        // Drawing indexes textures by mode without a test of its own: mode 2 with one texture is
        // refused here, as 1 < 2.
        if (group.textureCount < TexturesUsed(group.textureMode))
            return Fault(" chyba: skupina %d ma malo textur pre mod %d", group.index, group.textureMode);
    }
    // LoadScene uses the group number as an index into groups; with no groups, every face is
    // refused.
    for (const SceneFileFace& face : file.faces)
        if (face.group < 0 || face.group >= file.numGroups)
            return Fault(" chyba: plocha %d ma neznamu skupinu %d", face.index, face.group);
    return {};
}

}  // namespace scene
