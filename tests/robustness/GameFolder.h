#pragma once
// A working folder for the real game: every data file the data tool wrote
// (models/, textures/, sounds/) linked from the game folder, and at most one
// of them removed, emptied, cut to half its length, replaced by a folder or a
// FIFO, or given a header that claims far more than the file holds.
#include "testsupport/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace robust {

enum class Damage { Removed, Emptied, Halved, Folder, Fifo, HugeClaim };

inline const char* DamageName(Damage damage)
{
    switch (damage) {
    case Damage::Removed: return "Removed";
    case Damage::Emptied: return "Emptied";
    case Damage::Halved: return "Halved";
    case Damage::Folder: return "Folder";
    case Damage::Fifo: return "Fifo";
    case Damage::HugeClaim: return "HugeClaim";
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
        const std::filesystem::path to = Path() / file;
        const std::string content = ReadFile(Source() / file);
        switch (damage) {
        case Damage::Removed: return;
        case Damage::Emptied: m_folder.Write(file, std::string()); return;
        case Damage::Halved: m_folder.Write(file, content.substr(0, content.size() / 2)); return;
        case Damage::Folder: std::filesystem::create_directories(to); return;
        case Damage::Fifo: mkfifo(to.c_str(), 0644); return;
        case Damage::HugeClaim: m_folder.Write(file, ClaimingHugeSize(file, content)); return;
        }
    }

    // A JPEG whose frame header claims 16000 x 16000 pixels, the first 4 KB
    // of a BMP claiming 30000 x 30000, a WAV claiming 10 samples a second
    // (hours of sound once converted to 44.1 kHz).
    static std::string ClaimingHugeSize(const std::string& file, std::string bytes)
    {
        const auto put = [&bytes](size_t at, uint32_t value, int count, bool bigEndian) {
            for (int i = 0; i < count; ++i)
                bytes[at + size_t(bigEndian ? count - 1 - i : i)] = static_cast<char>(value >> (8 * i));
        };
        const std::string extension = std::filesystem::path(file).extension();
        if (extension == ".jpg") {
            const size_t frame = bytes.find("\xFF\xC0");
            put(frame + 5, 16000, 2, true);
            put(frame + 7, 16000, 2, true);
        } else if (extension == ".bmp") {
            put(18, 30000, 4, false);
            put(22, 30000, 4, false);
            bytes.resize(4096);
        } else if (extension == ".wav") {
            const size_t format = bytes.find("fmt ");
            put(format + 12, 10, 4, false);       // samples a second
            put(format + 16, 10 * 2, 4, false);  // bytes a second, for 16-bit mono
        }
        return bytes;
    }

    testsupport::TempDir m_folder;
};

}  // namespace robust
