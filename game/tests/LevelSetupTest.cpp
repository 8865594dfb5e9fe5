// Setting up a round: the level file, the random walls and bonuses, the
// players' start, and the cell queries every rule relies on.
#include "game/tests/GameTestSupport.h"

#include "math/MathUtil.h"
#include "shell/platform/test_hooks.h"
#include "shell/platform/win.h"

#include <algorithm>
#include <set>

using namespace math;

namespace {

using namespace gametest;

std::vector<game::Block> ActiveBlocks()
{
    std::vector<game::Block> active;
    for (const game::Block& block : game::g_gameWorld.blocks)
        if (block.active) active.push_back(block);
    return active;
}

std::vector<game::Bonus> ActiveBonuses()
{
    std::vector<game::Bonus> active;
    for (const game::Bonus& bonus : game::g_gameWorld.bonuses)
        if (bonus.active) active.push_back(bonus);
    return active;
}

// The arena's real layout: solid blocks in odd rows and odd columns.
std::string PillarLevel(std::initializer_list<LevelCell> extra = {})
{
    std::string text = LevelText(extra);
    for (int row = 1; row < game::kArenaCells; row += 2)
        for (int column = 1; column < game::kArenaCells; column += 2) text[size_t(row * 14 + column)] = '0';
    return text;
}

// Both players' corners and the two neighbours of each. Random walls keep off these six cells,
// which leaves 169 - 6 = 163 of an empty arena for them.
const Vector3 kStartCells[] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {120, 0, 120}, {110, 0, 120}, {120, 0, 110}};

TEST(LevelFile, EachRowIsThirteenCellsAndALineEnd)
{
    std::string alternating = ".............\n";
    for (int column = 0; column < game::kArenaCells; column += 2) alternating[size_t(column)] = '0';
    std::string level = LevelText({{3, 4, '1'}});
    level.replace(14, 14, alternating);
    std::string crlf;
    for (char c : level) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    for (const std::string& text : {level, crlf}) {
        Round round;
        round.Setup(text);
        const std::vector<game::Block> blocks = ActiveBlocks();
        ASSERT_EQ(blocks.size(), 8u);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(blocks[size_t(i)].position.x, 10.0f);
            EXPECT_EQ(blocks[size_t(i)].position.z, 20.0f * float(i));
            EXPECT_EQ(blocks[size_t(i)].kind, game::kSolidBlock);
            EXPECT_EQ(blocks[size_t(i)].fade, 1.0f);
        }
        EXPECT_EQ(blocks[7].position.x, 30.0f);
        EXPECT_EQ(blocks[7].position.z, 40.0f);
        EXPECT_EQ(blocks[7].kind, game::kBreakableBlock);
        EXPECT_EQ(game::g_gameWorld.bonusCount, 0);
    }
}

TEST(LevelFile, MissingOrShortFileIsLoggedAndTheRoundIsSetUpWithEmptyCells)
{
    struct Case {
        const char* name;
        std::optional<std::string> level;
        int blocks;           // from the file
        const char* logLine;  // nullptr: nothing logged
    };
    const std::string full = LevelText({{0, 5, '0'}, {12, 12, '0'}});
    const Case cases[] = {
        {"missing", std::nullopt, 0, "chyba: level models/level.txt sa nepodarilo nacitat, policka ostavaju prazdne"},
        {"empty", std::string(), 0, "chyba: level models/level.txt ma len 0 znakov z 182, chybajuce policka ostavaju prazdne"},
        {"two rows", full.substr(0, 28), 1, "chyba: level models/level.txt ma len 28 znakov z 182, chybajuce policka ostavaju prazdne"},
        {"last cell missing", full.substr(0, 180), 1, "chyba: level models/level.txt ma len 180 znakov z 182, chybajuce policka ostavaju prazdne"},
        {"no final line end", full.substr(0, 181), 2, nullptr},
    };
    for (const Case& c : cases) {
        Round round;
        round.Setup(c.level, 5);
        EXPECT_EQ(game::g_gameWorld.blockCount, c.blocks + 5) << c.name;
        const std::string log = round.Driver().Log();
        if (c.logLine)
            EXPECT_NE(log.find(std::string(c.logLine) + "\n"), std::string::npos) << c.name << "\n" << log;
        else
            EXPECT_EQ(log.find("chyba: level"), std::string::npos) << c.name;
        EXPECT_EQ(game::g_gameWorld.players[1].position.x, 120.0f) << c.name;
        EXPECT_EQ(game::g_gameWorld.players[0].downKey, DIK_DOWN) << c.name;
    }
}

// Enough for the plain ASCII of a level: each character becomes one 16-bit unit whose other byte
// is zero.
std::string Utf16(const std::string& text, bool bigEndian)
{
    std::string encoded = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // The braces build a two-character string from a list, so the zero byte is kept. A string made
    // from a C literal would end at the zero.
    for (char c : text) encoded += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return encoded;
}

// Editors save text with a byte-order mark, or as UTF-16: the cells are those
// of the same text in single bytes, nothing is logged.
TEST(LevelFile, TextWithAByteOrderMarkOrInUtf16IsReadAsItsCells)
{
    const std::string level = LevelText({{2, 3, '0'}, {12, 12, '1'}});
    const std::pair<const char*, std::string> files[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF" + level},
        {"UTF-16 little-endian", Utf16(level, false)},
        {"UTF-16 big-endian", Utf16(level, true)},
    };
    for (const auto& [name, file] : files) {
        Round round;
        round.Setup(file);
        const std::vector<game::Block> blocks = ActiveBlocks();
        ASSERT_EQ(blocks.size(), 2u) << name;
        EXPECT_EQ(blocks[0].position.x, 20.0f) << name;
        EXPECT_EQ(blocks[0].position.z, 30.0f) << name;
        EXPECT_EQ(blocks[1].position.x, 120.0f) << name;
        EXPECT_EQ(blocks[1].position.z, 120.0f) << name;
        EXPECT_EQ(round.Driver().Log().find("chyba: level"), std::string::npos) << name;
    }
}

// A row of the wrong length shifts every later cell: the file is still read
// as 14 characters a row, and the first such row is named in one log line.
TEST(LevelFile, RowOfTheWrongLengthIsLoggedOnce)
{
    const std::string level = LevelText();
    struct Case {
        const char* name;
        std::string file;
        const char* logLine;
    };
    // The short cases each drop a row's first cell and add as many dots at the end, so the total
    // stays 182 and the message about a short file cannot appear instead. In the last case offsets
    // 28 and 56 are removed, the starts of rows 3 and 5, and just row 3 is to be named. Row 13
    // becomes long by gaining two dots before its line end.
    const Case cases[] = {
        {"row 2 short", level.substr(0, 14) + level.substr(15) + ".", "v riadku 2 12 znakov namiesto 13"},
        {"row 13 long", level.substr(0, 181) + "..\n", "v riadku 13 15 znakov namiesto 13"},
        {"rows 3 and 5 short", level.substr(0, 28) + level.substr(29, 27) + level.substr(57) + "..",
         "v riadku 3 12 znakov namiesto 13"},
    };
    for (const Case& c : cases) {
        Round round;
        round.Setup(c.file);
        const std::string log = round.Driver().Log();
        const std::string line = std::string("chyba: level models/level.txt ma ") + c.logLine +
                                 ", policka mozu byt posunute\n";
        EXPECT_NE(log.find(line), std::string::npos) << c.name << "\n" << log;
        // Searches again from one character past the first hit; finding nothing means there was a
        // single such line.
        EXPECT_EQ(log.find("chyba: level", log.find("chyba: level") + 1), std::string::npos) << c.name << "\n" << log;
    }
}

TEST(RandomWalls, FillEveryFreeCellButTheStartCellsAndStopWhenNoneIsLeft)
{
    Round round;
    // A level block may stand on a start cell; only the random walls keep off them.
    round.Setup(LevelText({{0, 0, '1'}}), 200);
    EXPECT_EQ(game::g_gameWorld.blockCount, 1 + 163);
    EXPECT_EQ(game::g_gameWorld.blocks[0].position.x, 0.0f);
    EXPECT_EQ(game::g_gameWorld.blocks[0].position.z, 0.0f);
    for (const Vector3& start : kStartCells)
        EXPECT_EQ(game::g_gameWorld.FindBlockAt(start), start.x == 0.0f && start.z == 0.0f ? 0 : -1)
            << start.x << ", " << start.z;
    std::set<std::pair<float, float>> cells;
    for (const game::Block& block : ActiveBlocks()) cells.insert({block.position.x, block.position.z});
    EXPECT_EQ(cells.size(), size_t(game::g_gameWorld.blockCount));
    EXPECT_NE(round.Driver().Log().find("chyba: volne policko nie je, umiestnenych 163 z 200 stien\n"),
              std::string::npos);
}

TEST(RandomBonuses, EachHidesUnderABreakableBlockOfItsOwn)
{
    // Walls raised to 3 x bonuses + 1, as the menu does; the level's own crate
    // at (0, 20) may hide one too.
    Round round;
    for (int attempt = 0; attempt < 25; ++attempt) {
        platform::AdvanceScriptedClock(37.0);  // a new seed for each round
        round.Setup(PillarLevel({{0, 2, '1'}}), 7, 2);
        const std::vector<game::Bonus> bonuses = ActiveBonuses();
        ASSERT_EQ(bonuses.size(), 6u);
        int perKind[3] = {};
        std::set<std::pair<float, float>> cells;
        for (const game::Bonus& bonus : bonuses) {
            ++perKind[bonus.kind];
            cells.insert({bonus.position.x, bonus.position.z});
            const int block = game::g_gameWorld.FindBlockAt(bonus.position);
            ASSERT_GE(block, 0);
            EXPECT_EQ(game::g_gameWorld.blocks[size_t(block)].kind, game::kBreakableBlock);
        }
        EXPECT_EQ(cells.size(), 6u);
        EXPECT_EQ(perKind[0], 2);
        EXPECT_EQ(perKind[1], 2);
        EXPECT_EQ(perKind[2], 2);
    }
    EXPECT_EQ(round.Driver().Log().find("umiestnenych"), std::string::npos);
}

TEST(RandomBonuses, StopWhenNoBreakableBlockIsLeftOrTheTableIsFull)
{
    Round round;
    round.Setup(LevelText({{4, 4, '1'}, {6, 6, '1'}}), 0, 1);
    EXPECT_EQ(game::g_gameWorld.bonusCount, 2);
    EXPECT_EQ(game::g_gameWorld.bonuses[0].kind, game::kBonusBomb);
    EXPECT_EQ(game::g_gameWorld.bonuses[1].kind, game::kBonusFlame);
    EXPECT_NE(round.Driver().Log().find("chyba: miesto pre bonus nie je, umiestnenych 0 z 1 bonusov druhu 2\n"),
              std::string::npos);

    round.Setup(LevelText(), 163, 20);
    EXPECT_EQ(game::g_gameWorld.bonusCount, game::kBonusCapacity);
    EXPECT_NE(round.Driver().Log().find("umiestnenych 10 z 20 bonusov druhu 2\n"), std::string::npos);
}

// The placement draws cells exactly as plain redrawing would: x first, then
// z, rejecting cells that do not qualify. A usual round depends only on the seed.
TEST(RandomPlacement, UsualRoundsAreThoseOfPlainRedrawing)
{
    Round round;
    for (int attempt = 0; attempt < 5; ++attempt) {
        platform::AdvanceScriptedClock(1234.0);
        const unsigned seed = timeGetTime();
        round.Setup(PillarLevel(), 65, 5);

        int occupied[game::kArenaCells][game::kArenaCells] = {};  // 0 empty, 1 solid, 2 crate, 3 crate with a bonus
        for (int row = 1; row < game::kArenaCells; row += 2)
            for (int column = 1; column < game::kArenaCells; column += 2) occupied[row][column] = 1;
        const auto isStart = [](int r, int c) {
            for (const Vector3& start : kStartCells)
                if (start.x == 10.0f * float(r) && start.z == 10.0f * float(c)) return true;
            return false;
        };
        RandomSeed(seed);
        std::vector<CellXZ> walls;
        while (walls.size() < 65) {
            const int r = RandomNext() % 13;
            const int c = RandomNext() % 13;
            if (occupied[r][c] != 0 || isStart(r, c)) continue;
            occupied[r][c] = 2;
            walls.push_back({10.0f * float(r), 10.0f * float(c)});
        }
        std::vector<CellXZ> hidden;
        while (hidden.size() < 15) {
            const int r = RandomNext() % 13;
            const int c = RandomNext() % 13;
            if (occupied[r][c] != 2) continue;
            occupied[r][c] = 3;
            hidden.push_back({10.0f * float(r), 10.0f * float(c)});
        }

        const std::vector<game::Block> blocks = ActiveBlocks();
        ASSERT_EQ(blocks.size(), 36u + 65u);
        for (size_t i = 0; i < walls.size(); ++i)
            EXPECT_EQ((CellXZ{blocks[36 + i].position.x, blocks[36 + i].position.z}), walls[i]) << i;
        const std::vector<game::Bonus> bonuses = ActiveBonuses();
        ASSERT_EQ(bonuses.size(), 15u);
        for (size_t i = 0; i < hidden.size(); ++i) {
            EXPECT_EQ((CellXZ{bonuses[i].position.x, bonuses[i].position.z}), hidden[i]) << i;
            EXPECT_EQ(bonuses[i].kind, int(i / 5)) << i;
        }
    }
}

TEST(SetupLevel, StartsEveryRoundAfreshButKeepsTheScore)
{
    Round round;
    round.Setup(PillarLevel(), 20, 2);
    game::Player& player = game::g_gameWorld.players[0];
    player = {{55, 0, 72}, 3.14f, 1, 1.3f, 4, 2, 5, 7, 17.0f, 1, 2, 3, 4, 5, true};
    game::g_gameWorld.players[1].dead = true;
    BombAt(7, {60, 0, 60});
    game::g_gameWorld.AddBlast({30, 0, 30});
    game::g_gameWorld.blocks[40].fade = 0.3f;
    game::g_match.roundWins = {2, 1};

    round.Setup(PillarLevel(), 20, 2);
    const game::Player& reset = game::g_gameWorld.players[0];
    EXPECT_EQ(reset.position.x, 0.0f);
    EXPECT_EQ(reset.position.z, 0.0f);
    EXPECT_EQ(reset.heading, 0.0f);
    EXPECT_EQ(reset.figure, 0);
    EXPECT_FLOAT_EQ(reset.speed, 0.82f);
    EXPECT_EQ(reset.maxBombs, 1);
    EXPECT_EQ(reset.bombsPlaced, 0);
    EXPECT_EQ(reset.range, 1);
    EXPECT_EQ(reset.speedLevel, 1);
    EXPECT_EQ(reset.animFrame, 0.0f);
    EXPECT_EQ((std::vector<int>{reset.leftKey, reset.rightKey, reset.upKey, reset.downKey, reset.bombKey}),
              (std::vector<int>{DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, DIK_RCONTROL}));
    const game::Player& second = game::g_gameWorld.players[1];
    EXPECT_EQ(second.position.x, 120.0f);
    EXPECT_EQ(second.position.z, 120.0f);
    EXPECT_EQ(second.figure, 1);
    EXPECT_FALSE(second.dead);
    EXPECT_EQ((std::vector<int>{second.leftKey, second.rightKey, second.upKey, second.downKey, second.bombKey}),
              (std::vector<int>{DIK_A, DIK_D, DIK_W, DIK_S, DIK_LCONTROL}));
    EXPECT_TRUE(std::none_of(game::g_gameWorld.bombs.begin(), game::g_gameWorld.bombs.end(), [](const game::Bomb& b) { return b.active; }));
    EXPECT_TRUE(BurningCells().empty());
    EXPECT_EQ(game::g_gameWorld.nextBomb, 0);
    EXPECT_EQ(game::g_gameWorld.nextBlast, 0);
    EXPECT_EQ(game::g_gameWorld.blockCount, 36 + 20);
    EXPECT_EQ(game::g_gameWorld.bonusCount, 6);
    for (const game::Block& block : ActiveBlocks()) EXPECT_EQ(block.fade, 1.0f);
    EXPECT_EQ(game::g_match.roundWins[0], 2);
    EXPECT_EQ(game::g_match.roundWins[1], 1);
}

TEST(CellQueries, SquaresAreOpenSoABorderPointIsInNeitherCell)
{
    game::GameWorld& world = game::g_gameWorld;
    world = game::GameWorld{};
    world.AddBlock({0, 0, 0}, game::kSolidBlock);
    world.AddBlock({10, 0, 0}, game::kBreakableBlock);
    world.bombs[3] = {{0, 0, 0}, 0.0f, true, 1, 0};
    world.bombs[9] = {{10, 0, 0}, 0.0f, true, 1, 0};
    world.blasts[5] = {{0, 0, 0}, 0.0f, true};
    world.blasts[6] = {{10, 0, 0}, 0.0f, true};
    world.AddBonus({0, 0, 0}, game::kBonusBomb);
    world.AddBonus({10, 0, 0}, game::kBonusFlame);
    world.blocks[150] = {{0, 0, 0}, game::kSolidBlock, 1.0f, false};  // beyond blockCount, inactive: never found

    struct Case {
        Vector3 point;
        int block, bomb, blast, bonus;
    };
    const Case cases[] = {
        {{5.0f, 0, 0}, -1, -1, -1, -1},        // on the border between the two cells
        {{4.99f, 0, 0}, 0, 3, 5, 0},
        {{5.01f, 0, 0}, 1, 9, 6, 1},
        {{0, 0, 5.0f}, -1, -1, -1, -1},
        {{0, 0, -4.99f}, 0, 3, 5, 0},
        {{10, 50, 0}, 1, 9, 6, 1},              // y is never compared
        {{20, 0, 20}, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(world.FindBlockAt(c.point), c.block) << c.point.x << ", " << c.point.z;
        EXPECT_EQ(world.FindBombAt(c.point), c.bomb) << c.point.x << ", " << c.point.z;
        EXPECT_EQ(world.FindBlastAt(c.point), c.blast) << c.point.x << ", " << c.point.z;
        EXPECT_EQ(world.FindBonusAt(c.point), c.bonus) << c.point.x << ", " << c.point.z;
    }
    world.bombs[3].active = false;
    EXPECT_EQ(world.FindBombAt({0, 0, 0}), -1);
}

}  // namespace
