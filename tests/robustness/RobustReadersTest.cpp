// Every input kept under tests/robustness/inputs/<reader>/ (each one a crash,
// hang or broken rule a fuzz target once found) goes through its reader's run
// again and must now pass its checks.
#include "tests/robustness/ReaderRuns.h"
#include "tests/robustness/TestName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace robust {
namespace {

using ReaderRun = std::string (*)(std::span<const uint8_t>);

struct KeptInput {
    std::string reader;  // the folder: scene, ase, md2, level, replay or settings
    std::filesystem::path path;
};

std::vector<KeptInput> KeptInputs()
{
    std::vector<KeptInput> inputs;
    for (const char* reader : {"scene", "ase", "md2", "level", "replay", "settings"}) {
        const std::filesystem::path folder = std::filesystem::path(FUSEWICK_INPUTS_DIR) / reader;
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) inputs.push_back({reader, entry.path()});
    }
    std::sort(inputs.begin(), inputs.end(), [](const KeptInput& a, const KeptInput& b) { return a.path < b.path; });
    return inputs;
}

ReaderRun RunFor(const std::string& reader)
{
    if (reader == "scene") return RunSceneInput;
    if (reader == "ase") return RunAseInput;
    if (reader == "md2") return RunMd2Input;
    if (reader == "replay") return RunReplayInput;
    if (reader == "settings") return RunSettingsInput;
    return RunLevelInput;
}

void PrintTo(const KeptInput& input, std::ostream* out) { *out << input.path; }

class RobustReaders : public testing::TestWithParam<KeptInput> {};

TEST_P(RobustReaders, KeptInputPassesItsReadersChecks)
{
    std::ifstream in(GetParam().path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(RunFor(GetParam().reader)(bytes), "");
}

std::string InputName(const testing::TestParamInfo<KeptInput>& info)
{
    return TestName(info.param.reader + "_" + info.param.path.stem().string());
}

INSTANTIATE_TEST_SUITE_P(Inputs, RobustReaders, testing::ValuesIn(KeptInputs()), InputName);

}  // namespace
}  // namespace robust
