// MD2 models, loaded with the keyframe counts the game asks for (1 for the
// bomb, 50 for a player figure) and with 2, the smallest that blends between
// two keyframes of the file.
#include "fuzz/FuzzSupport.h"
#include "fuzz/ModelChecks.h"

namespace {
constexpr const char* kPath = "models/player1.md2";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const int keyframes : {1, 2, 50}) {
        fuzz::InputRun run;
        run.Write(kPath, {data, size});
        Model model;
        model.LoadMd2(kPath, keyframes);
        fuzz::RequireConsistentModel(model);
        fuzz::DrawEveryKeyframe(model);
    }
    return 0;
}
