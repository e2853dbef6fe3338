#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "core/util/scheduler.h"

namespace lumora::test {

// A stand-in GUI thread: posted work waits until the test runs it.
class QueueScheduler : public Scheduler {
  public:
    void post(std::function<void()> fn) override {
        std::lock_guard<std::mutex> lock(m_);
        q_.push_back(std::move(fn));
        cv_.notify_all();
    }
    void call_later(int, std::function<void()> fn) override { post(std::move(fn)); }
    // Runs the oldest posted work, waiting for it at most `within`; false
    // when none came.
    bool run_one(std::chrono::milliseconds within) {
        std::unique_lock<std::mutex> lock(m_);
        if (!cv_.wait_for(lock, within, [&] { return !q_.empty(); }))
            return false;
        auto fn = std::move(q_.front());
        q_.pop_front();
        lock.unlock();
        fn();
        return true;
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> q_;
};

}  // namespace lumora::test
