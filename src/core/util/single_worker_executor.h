#pragma once
#include <atomic>
#include <functional>
#include <memory>

namespace lumora {

// The handle of one submitted task: whether it is running at this moment.
class TaskHandle {
  public:
    enum class State { queued, running, finished, cancelled };
    State state() const { return state_.load(std::memory_order_acquire); }
    bool running() const { return state() == State::running; }

  private:
    friend class SingleWorkerExecutor;
    std::atomic<State> state_{State::queued};
};

// One background thread that runs submitted tasks one at a time, first in
// first out. All methods are thread-safe and never throw (a task's exception
// ends that task only). The thread never keeps the process alive: it is
// detached and ends after shutdown once its running task has returned.
class SingleWorkerExecutor {
  public:
    SingleWorkerExecutor();
    // Shuts down as shutdown_now() does.
    ~SingleWorkerExecutor();
    SingleWorkerExecutor(const SingleWorkerExecutor&) = delete;
    SingleWorkerExecutor& operator=(const SingleWorkerExecutor&) = delete;

    // Queues the task; nullptr when the executor has been shut down.
    std::shared_ptr<TaskHandle> submit(std::function<void()> task);
    // Cancels every queued task and lets no new one in; does not wait for
    // the running task.
    void shutdown_now();
    bool is_shut_down() const;

    struct Queue;

  private:
    std::shared_ptr<Queue> queue_;
};

}  // namespace lumora
