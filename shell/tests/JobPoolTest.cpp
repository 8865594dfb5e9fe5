// The job pool start-up submits its work to: each job runs once, on a worker
// or on the thread that waits for it; waits for a running job are bounded.
#include "shell/platform/job_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A job that holds the pool's one worker until Release.
class BlockingJob {
public:
    platform::JobPool::JobId SubmitTo(platform::JobPool& pool)
    {
        const platform::JobPool::JobId id = pool.Submit(
            [this] {
                m_started.set_value();
                m_release.get_future().wait();
            },
            1);
        m_started.get_future().wait();
        return id;
    }
    void Release() { m_release.set_value(); }

private:
    std::promise<void> m_started;
    std::promise<void> m_release;
};

TEST(JobPool, AJobNoWorkerStartedRunsOnTheWaitingThreadAndACancelledOneNever)
{
    platform::JobPool pool;
    BlockingJob blocker;
    const platform::JobPool::JobId blocking = blocker.SubmitTo(pool);
    std::thread::id ranOn;
    int cancelledRuns = 0;
    const platform::JobPool::JobId queued = pool.Submit([&] { ranOn = std::this_thread::get_id(); }, 1);
    const platform::JobPool::JobId cancelled = pool.Submit([&] { ++cancelledRuns; }, 1);
    pool.Cancel(cancelled);
    EXPECT_TRUE(pool.Wait(queued, 0ms));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(pool.Wait(queued, 0ms));  // waited for already: it has ended
    EXPECT_TRUE(pool.Wait(cancelled, 0ms));

    // A running job is waited for no longer than the bound, and it goes on.
    EXPECT_FALSE(pool.Wait(blocking, 20ms));
    blocker.Release();
    EXPECT_TRUE(pool.Wait(blocking, 60s));
    EXPECT_EQ(cancelledRuns, 0);
}

TEST(JobPool, WorkSpreadSideBySideRunsEachCallOnceOnWorkersOrAllHere)
{
    platform::JobPool pool;
    for (const bool here : {false, true}) {
        SCOPED_TRACE(here ? "here" : "spread");
        constexpr int kCount = 200;
        std::vector<std::atomic<int>> runs(kCount);
        std::atomic<int> elsewhere{0};
        const std::thread::id caller = std::this_thread::get_id();
        pool.RunSideBySide(
            kCount,
            [&](int i) {
                ++runs[size_t(i)];
                if (std::this_thread::get_id() != caller) ++elsewhere;
            },
            here);
        for (int i = 0; i < kCount; ++i) EXPECT_EQ(runs[size_t(i)], 1) << i;
        if (here) EXPECT_EQ(elsewhere, 0);
    }
}

}  // namespace
