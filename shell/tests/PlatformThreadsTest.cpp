// SDL called from several threads at once, as the platform does while it
// starts: picture workers convert surfaces while the main thread sets up the
// sample conversions of the sound effects.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a fresh process, six threads convert their first surface at the moment
// the main thread asks for its first audio conversion; 0 when it got one.
int RaceFirstCalls()
{
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 6; ++i)
        workers.emplace_back([&go] {
            while (!go) {
            }
            SDL_SIMDGetAlignment();  // the first thing a new surface asks, for its texels
            SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 24, SDL_PIXELFORMAT_RGB24);
            SDL_FreeSurface(SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0));
            SDL_FreeSurface(picture);
        });
    go = true;
    SDL_AudioCVT conversion;
    const int built = SDL_BuildAudioCVT(&conversion, AUDIO_S16LSB, 1, 22050, AUDIO_S16SYS, 2, 44100);
    for (std::thread& worker : workers) worker.join();
    return built < 0 ? 1 : 0;
}

// SDL finds the processor's features on its first call, and a thread that
// calls while another is still finding them sees none: SDL's audio then has
// no sample converter ("No conversion from source format to float
// available"). Unsettled, about one start in a hundred fails here; the children
// are forked from this process, so they start with what it settled at load.
TEST(PlatformThreads, AudioConversionsSetUpWhilePictureWorkersConvertNeverFail)
{
    constexpr int kStarts = 400;
    int failed = 0;
    for (int start = 0; start < kStarts; ++start) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(RaceFirstCalls());
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        failed += WEXITSTATUS(status);
    }
    EXPECT_EQ(failed, 0) << "of " << kStarts << " starts";
}

}  // namespace
