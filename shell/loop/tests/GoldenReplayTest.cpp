// Matches recorded once and kept with the line --verify-replay printed for
// them: any change to the rules that changes how one of them plays fails here.
// After a deliberate change of the rules, record them again with
//     FUSEWICK_RECORD_GOLDEN=1 ./frameloop_tests --gtest_filter='GoldenReplays.*'
// and say in the commit which rule changed.
#include "shell/loop/tests/ReplayFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace replaytest {
namespace {

const fs::path kGoldenDir = fs::path(FUSEWICK_SOURCE_DIR) / "shell/loop/tests/golden";

struct Golden {
    const char* name;
    MatchOptions options;
    std::function<MatchScript()> script;
    // What the recording must have shown, checked when it is made.
    bool draw, chain, bonus;
};

const Golden kGoldens[] = {
    // An open arena: the draw made by a chain, then a round lost to one's own bomb.
    {"draw-chain", {0, 0, 1}, MeetInTheMiddle, true, true, false},
    // Ten bonuses of each kind under the 31 crates the menu raises the walls to; two wins needed.
    {"bonuses", {10, 31, 2}, [] { return RandomPlay(39); }, false, false, true},
    // Three wins needed, the default crates, frames of 8 to 50 ms.
    {"three-wins", {3, 65, 3}, [] { return RandomPlay(5); }, false, false, false},
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Record(const Golden& golden)
{
    GameFolder folder;
    const PlayedMatch m = PlayMatch(folder, golden.options, golden.script());
    ASSERT_TRUE(m.ended) << golden.name;
    ASSERT_EQ(m.saved.size(), 1u) << golden.name;
    EXPECT_TRUE(!golden.draw || m.draw) << golden.name << ": draw";
    EXPECT_TRUE(!golden.chain || m.chain) << golden.name << ": chain";
    EXPECT_TRUE(!golden.bonus || m.bonusTaken) << golden.name << ": bonus";
    const fs::path file = kGoldenDir / (std::string(golden.name) + ".fwreplay");
    fs::copy_file(m.saved[0], file, fs::copy_options::overwrite_existing);
    const VerifyRun run = RunVerify(folder.Path(), file);
    ASSERT_EQ(run.status, 0) << run.output;
    std::ofstream(kGoldenDir / (std::string(golden.name) + ".expected")) << run.output;
}

TEST(GoldenReplays, StillPlayAsRecorded)
{
    const bool recording = std::getenv("FUSEWICK_RECORD_GOLDEN") != nullptr;
    GameFolder folder;
    for (const Golden& golden : kGoldens) {
        if (recording) Record(golden);
        const fs::path file = kGoldenDir / (std::string(golden.name) + ".fwreplay");
        const VerifyRun run = RunVerify(folder.Path(), file);
        EXPECT_EQ(run.status, 0) << golden.name;
        EXPECT_EQ(run.output, ReadText(kGoldenDir / (std::string(golden.name) + ".expected"))) << golden.name;
    }
}

}  // namespace
}  // namespace replaytest
