#include "shell/platform/job_pool.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

struct JobPool::State {
    enum class Stage { Queued, Running };
    struct Job {
        std::function<void()> work;
        unsigned width = 1;  // a worker starts it only while fewer workers than this are busy
        Stage stage = Stage::Queued;
    };

    std::mutex mutex;
    std::condition_variable changed;  // a job was queued or ended, or the workers are to end
    std::map<JobId, Job> jobs;        // those not yet ended
    std::deque<JobId> queue;          // in the order submitted; may name jobs that ended
    JobId nextId = 1;
    unsigned workers = 0;
    unsigned busy = 0;  // workers running a job
    bool endWhenIdle = false;

    // Runs the job, which the caller has marked running, without the lock held.
    void Run(std::unique_lock<std::mutex>& lock, JobId id)
    {
        std::function<void()> work = std::move(jobs.at(id).work);
        lock.unlock();
        work();
        lock.lock();
        jobs.erase(id);
        changed.notify_all();
    }

    // The first queued job no one has started that a worker may start now; 0
    // when there is none.
    JobId TakeQueued()
    {
        for (auto at = queue.begin(); at != queue.end();) {
            const auto found = jobs.find(*at);
            if (found == jobs.end() || found->second.stage != Stage::Queued) {
                at = queue.erase(at);
                continue;
            }
            if (busy < found->second.width) {
                queue.erase(at);
                found->second.stage = Stage::Running;
                return found->first;
            }
            ++at;
        }
        return 0;
    }

    static void Work(std::shared_ptr<State> state)
    {
        std::unique_lock lock(state->mutex);
        for (;;) {
            if (const JobId id = state->TakeQueued()) {
                ++state->busy;
                state->Run(lock, id);
                --state->busy;
                continue;
            }
            if (state->endWhenIdle) break;
            state->changed.wait(lock);
        }
        --state->workers;
        lock.unlock();
        // SDL keeps error state for each thread that calls it and frees it by
        // itself only for threads it made: a worker drops its own at the end.
        SDL_TLSCleanup();
    }
};

namespace {
unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }
}  // namespace

JobPool g_jobPool;

JobPool::JobPool() : m_state(std::make_shared<State>()) {}

// Idle workers are left waiting: at the program's exit, waking them would
// only race the exit itself.
JobPool::~JobPool() = default;

JobPool::JobId JobPool::Submit(std::function<void()> job, unsigned workers)
{
    return Queue(std::move(job), 1, workers, false).front();
}

std::vector<JobPool::JobId> JobPool::Queue(const std::function<void()>& job, int copies, unsigned workers, bool first)
{
    std::vector<JobId> ids;
    unsigned start = 0;
    {
        const std::lock_guard lock(m_state->mutex);
        // Work that is waited for at once gets its workers beside those busy with work done ahead.
        const unsigned wanted = first ? m_state->busy + std::min(workers, Cores()) : std::min(workers, Cores());
        for (int copy = 0; copy < copies; ++copy) {
            const JobId id = m_state->nextId++;
            m_state->jobs.emplace(id, State::Job{job, std::max(wanted, 1u)});
            if (first)
                m_state->queue.push_front(id);
            else
                m_state->queue.push_back(id);
            ids.push_back(id);
        }
        m_state->endWhenIdle = false;
        start = wanted > m_state->workers ? wanted - m_state->workers : 0;
        m_state->workers += start;
    }
    // Workers are detached and share the pool's state: one stuck in a job
    // holds up neither a wait nor the program's exit.
    for (unsigned t = 0; t < start; ++t) std::thread(State::Work, m_state).detach();
    m_state->changed.notify_all();
    return ids;
}

bool JobPool::Wait(JobId id, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_state->mutex);
    const auto found = m_state->jobs.find(id);
    if (found == m_state->jobs.end()) return true;
    if (found->second.stage == State::Stage::Queued) {
        found->second.stage = State::Stage::Running;
        m_state->Run(lock, id);
        return true;
    }
    return m_state->changed.wait_for(lock, limit, [&] { return !m_state->jobs.count(id); });
}

void JobPool::Cancel(JobId id)
{
    const std::lock_guard lock(m_state->mutex);
    const auto found = m_state->jobs.find(id);
    if (found == m_state->jobs.end() || found->second.stage != State::Stage::Queued) return;
    m_state->jobs.erase(found);
    m_state->changed.notify_all();
}

void JobPool::RunSideBySide(int count, const std::function<void(int)>& work, bool here)
{
    const int threads = here ? 1 : std::min(count, static_cast<int>(Cores()));
    auto next = std::make_shared<std::atomic<int>>(0);
    const auto drain = [&work, next, count] {
        for (int i = (*next)++; i < count; i = (*next)++) work(i);
    };
    // The helpers go before the work queued ahead: this thread waits for them now.
    const std::vector<JobId> helpers =
        threads > 1 ? Queue(drain, threads - 1, static_cast<unsigned>(threads - 1), true) : std::vector<JobId>{};
    drain();
    // A helper ends once the last call it took returns: these calls only compute, so this wait is not bounded.
    std::unique_lock lock(m_state->mutex);
    for (const JobId id : helpers) {
        const auto found = m_state->jobs.find(id);
        if (found != m_state->jobs.end() && found->second.stage == State::Stage::Queued)
            m_state->jobs.erase(found);  // nothing is left for it to take
        else
            m_state->changed.wait(lock, [&] { return !m_state->jobs.count(id); });
    }
}

void JobPool::Finish()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->endWhenIdle = true;
    m_state->changed.notify_all();
}

}  // namespace platform
