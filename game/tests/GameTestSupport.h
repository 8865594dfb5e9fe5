#pragma once
// A round of the real program for tests: started headless in a folder of its
// own with a level file written by the test (and, when asked, the game's
// generated models and textures linked in), switched to game mode, and run
// frame by frame with scripted keys at fixed frame durations.
#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "screens/Screens.h"
#include "testsupport/TestDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace gametest {

inline constexpr double kFrameMs30 = 1000.0 / 30.0;  // a frame at 30 frames per second

// One cell character of a level file: row (x / 10), column (z / 10).
struct LevelCell {
    int row;
    int column;
    char mark;  // '0' solid, '1' breakable
};

// 13 rows of 13 cells, every cell empty except the given ones.
inline std::string LevelText(std::initializer_list<LevelCell> cells = {})
{
    std::string text;
    for (int row = 0; row < game::kArenaCells; ++row) text += std::string(game::kArenaCells, '.') + "\n";
    for (const LevelCell& cell : cells) text[static_cast<size_t>(cell.row * (game::kArenaCells + 1) + cell.column)] = cell.mark;
    return text;
}

// The game's own data (models, textures and sounds, not the level) linked into `folder`.
inline void LinkGameData(const std::filesystem::path& folder)
{
    const std::filesystem::path game = FUSEWICK_GAME_DIR;
    std::filesystem::create_directories(folder / "models");
    std::filesystem::create_directory_symlink(game / "textures", folder / "textures");
    std::filesystem::create_directory_symlink(game / "sounds", folder / "sounds");
    for (const char* file : {"kockas.ase", "kockav.ase", "bomba.md2", "player1.md2", "scene.geo"})
        std::filesystem::create_symlink(game / "models" / file, folder / "models" / file);
}

class Round {
public:
    enum class Data { None, Game };

    explicit Round(Data data = Data::None, DeviceMode mode = DeviceMode::Headless)
        : m_folder(data), m_driver(m_folder.Path(), mode)
    {
        *loop::g_modeFlags.inMenu = 0;
    }

    // Writes the level file (or removes it, given none) and sets up a round
    // with these settings.
    void Setup(const std::optional<std::string>& level = LevelText(), int walls = 0, int bonusesPerKind = 0)
    {
        if (level)
            m_folder.Write("models/level.txt", *level);
        else
            std::filesystem::remove(m_folder.Path() / "models/level.txt");
        game::g_gameWorld.wallCount = walls;
        game::g_gameWorld.bonusesPerKind = bonusesPerKind;
        game::g_gameWorld.winsNeeded = 3;
        game::g_gameWorld.SetupLevel();
    }

    // Frames measure the previous frame's duration: this one frame in the
    // menu (the world stands still) makes the next game frame run at frameMs.
    void Measure(double frameMs)
    {
        *loop::g_modeFlags.inMenu = 1;
        m_driver.Frame({}, frameMs);
        *loop::g_modeFlags.inMenu = 0;
    }
    void Frame(std::initializer_list<int> held = {}, double frameMs = kFrameMs30) { m_driver.Frame(held, frameMs); }
    void Frames(int count, std::initializer_list<int> held = {}, double frameMs = kFrameMs30)
    {
        m_driver.Frames(count, held, frameMs);
    }

    TestDriver& Driver() { return m_driver; }
    const testsupport::TempDir& Folder() const { return m_folder; }

private:
    // The folder is ready before the program starts in it.
    struct PreparedFolder : testsupport::TempDir {
        explicit PreparedFolder(Data data)
        {
            if (data == Data::Game) LinkGameData(Path());
        }
    };

    PreparedFolder m_folder;
    TestDriver m_driver;
};

inline game::Player& PlayerAt(int i, math::Vector3 position)
{
    game::Player& player = game::g_gameWorld.players[static_cast<size_t>(i)];
    player.position = position;
    return player;
}

// A bomb in a given slot, as DropBomb would leave it.
inline game::Bomb& BombAt(int slot, math::Vector3 position, int range = 1, int owner = 0, float elapsedMs = 0.0f)
{
    game::Bomb& bomb = game::g_gameWorld.bombs[static_cast<size_t>(slot)];
    bomb = {position, elapsedMs, true, range, owner};
    ++game::g_gameWorld.players[static_cast<size_t>(owner)].bombsPlaced;
    return bomb;
}

struct CellXZ {
    float x;
    float z;
    bool operator==(const CellXZ&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const CellXZ& cell)
{
    return out << "(" << cell.x << ", " << cell.z << ")";
}

// The burning cells in ring order from slot 0.
inline std::vector<CellXZ> BurningCells()
{
    std::vector<CellXZ> cells;
    for (const game::Blast& blast : game::g_gameWorld.blasts)
        if (blast.active) cells.push_back({blast.position.x, blast.position.z});
    return cells;
}

// Particles an emitter spawned since its ring's next slot was `slotBefore`
// (fewer than a whole ring).
inline int SpawnedSince(const effects::Emitter& emitter, int slotBefore)
{
    const int capacity = static_cast<int>(emitter.Particles().size());
    return (emitter.NextSlot() - slotBefore + capacity) % capacity;
}

inline int LiveParticles(const effects::Emitter& emitter)
{
    int count = 0;
    for (const effects::EmitterParticle& particle : emitter.Particles()) count += particle.alive ? 1 : 0;
    return count;
}

}  // namespace gametest
