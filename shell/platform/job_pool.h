#pragma once
// The one pool of threads for the work start-up does ahead or side by side:
// reading the scene file and decoding the pictures while the window and the
// device start, and building a model's keyframes on every core. Work is
// submitted, then waited for.
//
// A job that no worker has started by the time it is waited for runs on the
// waiting thread, so a wait never queues behind other work. A wait for a job
// that is running is bounded: a read that never ends (a file system that does
// not answer) holds up start-up no longer than the bound, and the job goes on
// alone, owning what it writes (a job keeps its results in memory it shares
// with whoever waits for it, never in the waiter's own).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Longer than any start-up job takes on the slowest machine the game runs on;
// a job still running after it is stuck.
constexpr auto kStartUpWaitLimit = std::chrono::seconds(20);

class JobPool {
public:
    using JobId = uint64_t;

    JobPool();
    ~JobPool();
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    // Queues `job` (jobs start in the order submitted) and makes sure at least
    // `workers` threads (at most one for each core) take jobs from the queue;
    // a worker starts it only while fewer than `workers` workers are busy, so
    // work done ahead takes no more of the processor than it asked for.
    JobId Submit(std::function<void()> job, unsigned workers);

    // Returns once the job has ended: true. Runs it here when no worker has
    // started it. False when it is still running after `limit`. A job that
    // was cancelled, or already waited for, has ended.
    bool Wait(JobId id, std::chrono::milliseconds limit);

    // Drops the job when no one has started it yet.
    void Cancel(JobId id);

    // Runs work(0) .. work(count - 1) spread over the processor's cores, this
    // thread taking its share; every call has returned when this does. With
    // `here` set, all of them run on this thread, one after the other.
    void RunSideBySide(int count, const std::function<void(int)>& work, bool here = false);

    // Workers end once nothing is queued (start-up is over); a later Submit starts them again.
    void Finish();

private:
    struct State;
    // Submits `copies` of the job; with `first` set, ahead of every job
    // queued and with `workers` threads beside those busy with other jobs.
    std::vector<JobId> Queue(const std::function<void()>& job, int copies, unsigned workers, bool first);
    std::shared_ptr<State> m_state;
};

// The pool start-up submits to.
extern JobPool g_jobPool;

}  // namespace platform
