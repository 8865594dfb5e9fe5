// ASE models: the counting pass, then the keyframes. An input holding a zero
// byte is two files: the text before it sizes the model and fills keyframe 0,
// the text after it fills keyframe 1, as a second keyframe file would.
#include "fuzz/FuzzSupport.h"
#include "fuzz/ModelChecks.h"

#include <algorithm>

namespace {
constexpr const char* kFirstPath = "models/kockas.ase";
constexpr const char* kSecondPath = "models/kockav.ase";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    const auto split = std::find(input.begin(), input.end(), uint8_t{0});
    const bool twoFiles = split != input.end();
    fuzz::InputRun run;
    run.Write(kFirstPath, {input.begin(), split});
    if (twoFiles) run.Write(kSecondPath, {split + 1, input.end()});

    Model model;
    model.InitAse(twoFiles ? 2 : 1, kFirstPath);
    model.LoadAseFrame(0, kFirstPath);
    if (twoFiles) model.LoadAseFrame(1, kSecondPath);
    fuzz::RequireConsistentModel(model);
    fuzz::DrawEveryKeyframe(model);
    return 0;
}
