// Chunks of the input read on worker threads, handed back to the calling thread in the order
// they were given: the caller fills a slot, submits it, and takes the oldest back once it is
// done, to write it out. At most `slots` chunks (each with its output) are held at once, which
// bounds the memory whatever the input.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace monread {

template <class Chunk>
class ChunkPool {
public:
    using Work = std::function<void(Chunk &)>;

    // Threads are started as chunks come, so a small input starts only the threads it uses.
    ChunkPool(std::size_t threads, std::size_t slots, Work work)
        : threads_(threads < 1 ? 1 : threads), work_(std::move(work)), done_(slots < 1 ? 1 : slots, false)
    {
        for (std::size_t i = 0; i < done_.size(); ++i)
            slots_.push_back(std::make_unique<Chunk>());
    }
    ~ChunkPool()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        to_run_.notify_all();
        for (std::thread &t : workers_)
            t.join();
    }
    ChunkPool(const ChunkPool &) = delete;
    ChunkPool &operator=(const ChunkPool &) = delete;

    bool full() const noexcept { return next_ - oldest_ == slots_.size(); }
    bool empty() const noexcept { return next_ == oldest_; }

    // The slot to fill next; only while !full().
    Chunk &free_slot() noexcept { return *slots_[next_ % slots_.size()]; }

    // Hands the filled slot to the workers.
    void submit()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++next_;
        }
        if (workers_.size() < threads_ && workers_.size() < next_ - oldest_)
            start_worker();
        to_run_.notify_one();
    }

    // The oldest chunk submitted, once its work is done (rethrowing what the work threw); only
    // while !empty(). It stays the caller's until pop().
    Chunk &oldest()
    {
        std::size_t k = oldest_ % slots_.size();
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return done_[k]; });
        if (failures_[k])
            std::rethrow_exception(failures_[k]);
        return *slots_[k];
    }
    void pop()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_[oldest_ % slots_.size()] = false;
        ++oldest_;
    }

    // The caller's loop: while go(), fill the free slot with fill(slot) and submit it, writing
    // the oldest out with drain() whenever every slot is in use; stops when fill says there is
    // nothing more to submit (a slot it filled but would not submit stays unsubmitted).
    template <class Go, class Fill, class Drain>
    void pump(Go go, Fill fill, Drain drain)
    {
        while (go()) {
            if (full()) {
                drain();
                continue;
            }
            if (!fill(free_slot()))
                return;
            submit();
        }
    }

private:
    // The stop signals go to the calling thread, whose reads they interrupt: a worker is
    // started with them blocked, and keeps that mask.
    void start_worker()
    {
        sigset_t stops, before;
        sigemptyset(&stops);
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&stops, s);
        ::pthread_sigmask(SIG_BLOCK, &stops, &before);
        workers_.emplace_back([this] { run(); });
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    void run()
    {
        for (;;) {
            std::size_t k;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                to_run_.wait(lock, [&] { return closing_ || started_ < next_; });
                if (started_ == next_)
                    return;  // closing, nothing left
                k = started_++ % slots_.size();
            }
            std::exception_ptr failure;
            try {
                work_(*slots_[k]);
            } catch (...) {  // out of memory: told to the caller with the chunk
                failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                failures_[k] = failure;
                done_[k] = true;
            }
            finished_.notify_all();
        }
    }

    std::size_t threads_;
    Work work_;
    std::vector<std::unique_ptr<Chunk>> slots_;
    std::vector<bool> done_;  // guarded by mutex_
    std::vector<std::exception_ptr> failures_ = std::vector<std::exception_ptr>(done_.size());
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable to_run_, finished_;
    // Chunks by number: [oldest_, next_) are submitted, [started_, next_) wait for a worker.
    std::size_t oldest_ = 0, started_ = 0, next_ = 0;
    bool closing_ = false;
};

}  // namespace monread
