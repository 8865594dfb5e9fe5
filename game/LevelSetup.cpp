// Building a round: the level file's fixed blocks, the random breakable walls
// and hidden bonuses, and the players' start.
#include "game/GameWorld.h"

#include "game/AssetPaths.h"
#include "game/RoundSeed.h"
#include "math/MathUtil.h"
#include "shell/FileReader.h"
#include "shell/Log.h"
#include "shell/platform/dinput.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

using namespace math;

namespace game {

namespace {

// 13 cell characters and the line end per row; the line end is read as a
// cell too (a '0' or '1' there lies outside the arena).
constexpr int kLevelRowLength = kArenaCells + 1;
constexpr int kLevelLength = kArenaCells * kLevelRowLength;
// Enough for every cell; only the last row's line end may be missing.
constexpr int kLevelCellsLength = kLevelLength - 1;

constexpr Vector3 kStartCells[] = {
    {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f},
    {120.0f, 0.0f, 120.0f}, {110.0f, 0.0f, 120.0f}, {120.0f, 0.0f, 110.0f},
};
constexpr int kBonusKinds = 3;

constexpr Vector3 kPlayerStarts[kPlayerCount] = {{0.0f, 0.0f, 0.0f}, {120.0f, 0.0f, 120.0f}};

// Far more than a level file holds; a larger file is refused unread.
constexpr size_t kLevelFileLimit = 64 * 1024;

// UTF-16 text (after its byte-order mark) as single bytes: every character
// the level uses is ASCII, anything else becomes '?', which is an empty cell.
std::string FromUtf16(std::string_view bytes, bool bigEndian)
{
    std::string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
        const auto high = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
        text += (high == 0 && low < 0x80) ? static_cast<char>(low) : '?';
    }
    return text;
}

// The file as a text-mode read sees it: a byte-order mark is skipped (UTF-16
// is read as single bytes) and a carriage return before a line feed is
// dropped. Empty when the file can't be opened or read.
std::optional<std::string> ReadLevelText(const char* path)
{
    const std::optional<std::string> bytes = shell::ReadDataFile(path, kLevelFileLimit);
    if (!bytes) return std::nullopt;
    std::string_view raw = *bytes;
    std::string decoded;
    if (raw.starts_with("\xEF\xBB\xBF")) {
        raw.remove_prefix(3);
    } else if (raw.starts_with("\xFF\xFE") || raw.starts_with("\xFE\xFF")) {
        decoded = FromUtf16(raw.substr(2), raw[0] == '\xFE');
        raw = decoded;
    }
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text += raw[i];
    return text;
}

// The first of the 13 rows whose length is not 13 cells, and its length.
std::optional<std::pair<int, int>> FirstMisshapenRow(std::string_view text)
{
    size_t start = 0;
    for (int row = 0; row < kArenaCells && start < text.size(); ++row) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end - start != size_t(kArenaCells)) return std::pair{row + 1, static_cast<int>(end - start)};
        start = end + 1;
    }
    return std::nullopt;
}

bool IsStartCell(float x, float z)
{
    for (const Vector3& cell : kStartCells)
        if (cell.x == x && cell.z == z) return true;
    return false;
}

Vector3 CellCenter(int row, int column)
{
    return {kCellSize * static_cast<float>(row), 0.0f, kCellSize * static_cast<float>(column)};
}

// A random cell: x drawn first, then z, each a residue modulo 13.
Vector3 DrawCell()
{
    const float x = kCellSize * static_cast<float>(RandomNext() % kArenaCells);
    const float z = kCellSize * static_cast<float>(RandomNext() % kArenaCells);
    return {x, 0.0f, z};
}

// Cells of the arena that pass the test.
template <class Test>
int CountCells(Test qualifies)
{
    int count = 0;
    for (int row = 0; row < kArenaCells; ++row)
        for (int column = 0; column < kArenaCells; ++column) count += qualifies(CellCenter(row, column)) ? 1 : 0;
    return count;
}

// Redraws until a cell passes the test. Ends because the caller knows that
// at least one cell passes.
template <class Test>
Vector3 DrawQualifyingCell(Test qualifies)
{
    for (;;) {
        const Vector3 cell = DrawCell();
        if (qualifies(cell)) return cell;
    }
}

}  // namespace

void GameWorld::SetupLevel()
{
    ClearTables();
    RandomSeed(TakeRoundSeed());
    ReadLevelFile();
    PlaceWalls();
    PlaceBonuses();
    ResetPlayers();
}

void GameWorld::ReadLevelFile()
{
    const std::optional<std::string> text = ReadLevelText(kLevelPath);
    if (!text) {
        shell::LogFormat("chyba: level %s sa nepodarilo nacitat, policka ostavaju prazdne", kLevelPath);
        return;
    }
    const int length = static_cast<int>(text->size());
    if (length < kLevelCellsLength)
        shell::LogFormat("chyba: level %s ma len %d znakov z %d, chybajuce policka ostavaju prazdne", kLevelPath, length,
                  kLevelLength);
    else if (const auto row = FirstMisshapenRow(*text))
        shell::LogFormat("chyba: level %s ma v riadku %d %d znakov namiesto %d, policka mozu byt posunute", kLevelPath,
                  row->first, row->second, kArenaCells);
    for (int row = 0; row < kArenaCells; ++row) {
        for (int k = 0; k < kLevelRowLength; ++k) {
            const int index = row * kLevelRowLength + k;
            if (index >= length) return;
            const char cell = (*text)[static_cast<size_t>(index)];
            if (cell == kLevelSolidCell) AddBlock(CellCenter(row, k), kSolidBlock);
            if (cell == kLevelBreakableCell) AddBlock(CellCenter(row, k), kBreakableBlock);
        }
    }
}

// Breakable walls on cells without a block, off the six start cells. The
// free cells are counted once; each wall placed takes one of them, so the
// placement stops when none is left instead of redrawing for ever.
void GameWorld::PlaceWalls()
{
    if (wallCount <= 0) return;  // nothing to count the cells for
    const auto isFree = [this](Vector3 cell) { return FindBlockAt(cell) < 0 && !IsStartCell(cell.x, cell.z); };
    int freeCells = CountCells(isFree);
    for (int placed = 0; placed < wallCount; ++placed) {
        if (freeCells == 0) {
            shell::LogFormat("chyba: volne policko nie je, umiestnenych %d z %d stien", placed, wallCount);
            return;
        }
        AddBlock(DrawQualifyingCell(isFree), kBreakableBlock);
        --freeCells;
    }
}

// Bonuses of kind 0, 1, then 2, each under a breakable block of its own. As
// with the walls, the hiding places are counted once (and the table's room
// with them), and the placement stops when none is left.
void GameWorld::PlaceBonuses()
{
    if (bonusesPerKind <= 0) return;
    const auto canHide = [this](Vector3 cell) {
        const int block = FindBlockAt(cell);
        return block >= 0 && blocks[static_cast<size_t>(block)].kind == kBreakableBlock && FindBonusAt(cell) < 0;
    };
    int hidingPlaces = std::min(CountCells(canHide), kBonusCapacity);
    for (int kind = 0; kind < kBonusKinds; ++kind) {
        for (int placed = 0; placed < bonusesPerKind; ++placed) {
            if (hidingPlaces == 0) {
                shell::LogFormat("chyba: miesto pre bonus nie je, umiestnenych %d z %d bonusov druhu %d", placed,
                          bonusesPerKind, kind);
                break;
            }
            AddBonus(DrawQualifyingCell(canHide), kind);
            --hidingPlaces;
        }
    }
}

void GameWorld::ResetPlayers()
{
    for (int i = 0; i < kPlayerCount; ++i) {
        const shell::PlayerKeys& keys = g_playerKeys[static_cast<size_t>(i)];
        Player& player = players[static_cast<size_t>(i)];
        player.position = kPlayerStarts[i];
        player.heading = 0.0f;
        player.figure = i;
        player.speed = 0.82f;
        player.maxBombs = 1;
        player.bombsPlaced = 0;
        player.range = 1;
        player.speedLevel = 1;
        player.animFrame = 0.0f;
        player.leftKey = keys[shell::kWalkLeftKey];
        player.rightKey = keys[shell::kWalkRightKey];
        player.upKey = keys[shell::kWalkUpKey];
        player.downKey = keys[shell::kWalkDownKey];
        player.bombKey = keys[shell::kBombKey];
        player.dead = false;
    }
}

}  // namespace game
