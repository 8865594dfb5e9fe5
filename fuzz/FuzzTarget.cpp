// The libFuzzer entry of one reader: every input goes through the reader's
// run (tests/robustness/ReaderRuns.h, named by FUSEWICK_READER_RUN), and a
// rule it reports broken stops the fuzzer, which keeps the input.
#include "tests/robustness/ReaderRuns.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    robust::SetQuickRuns(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string broken = robust::FUSEWICK_READER_RUN({data, size});
    if (!broken.empty()) {
        std::fprintf(stderr, "fuzz finding: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
