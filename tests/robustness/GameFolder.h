#pragma once
// A working folder for the real game: every data file the data tool wrote
// (models/, textures/, sounds/) linked from the game folder, and at most one
// of them removed, emptied or cut to half its length instead.
#include "testsupport/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace robust {

enum class Damage { Removed, Emptied, Halved };

inline const char* DamageName(Damage damage)
{
    switch (damage) {
    case Damage::Removed: return "Removed";
    case Damage::Emptied: return "Emptied";
    case Damage::Halved: return "Halved";
    }
    return "";
}

struct DamagedFile {
    std::string path;  // relative to the working folder, e.g. "models/scene.geo"
    Damage damage = Damage::Removed;
};

inline void PrintTo(const DamagedFile& file, std::ostream* out) { *out << file.path << " " << DamageName(file.damage); }

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GameFolder {
public:
    explicit GameFolder(const std::optional<DamagedFile>& damaged = std::nullopt)
    {
        for (const std::string& file : DataFiles()) {
            const std::filesystem::path to = Path() / file;
            std::filesystem::create_directories(to.parent_path());
            if (damaged && damaged->path == file)
                Damage(file, damaged->damage);
            else
                std::filesystem::create_symlink(Source() / file, to);
        }
    }

    const std::filesystem::path& Path() const { return m_folder.Path(); }
    std::string Log() const { return ReadFile(Path() / "log.txt"); }

    static std::filesystem::path Source() { return FUSEWICK_GAME_DIR; }
    static bool Generated() { return std::filesystem::exists(Source() / "models/scene.geo"); }

    // Every data file of the game folder, relative to it, in order.
    static std::vector<std::string> DataFiles()
    {
        std::vector<std::string> files;
        for (const char* folder : {"models", "textures", "sounds"}) {
            if (!std::filesystem::is_directory(Source() / folder)) continue;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Source() / folder))
                if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(Source()).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

private:
    void Damage(const std::string& file, robust::Damage damage) const
    {
        if (damage == Damage::Removed) return;
        const std::string content = ReadFile(Source() / file);
        m_folder.Write(file, damage == Damage::Emptied ? std::string() : content.substr(0, content.size() / 2));
    }

    testsupport::TempDir m_folder;
};

}  // namespace robust
