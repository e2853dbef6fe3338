/*
 * Runs submitted tasks one after another on a detached thread that shares ownership of the queue
 * with the executor. submit() appends a task and its handle under the lock and wakes the thread,
 * which pops the front entry, marks it running and calls it with the lock released. Shutdown sets
 * a flag under the same lock, and the thread ends when it next tests it.
 */
#include "core/util/single_worker_executor.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace lumora {

struct SingleWorkerExecutor::Queue {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::pair<std::function<void()>, std::shared_ptr<TaskHandle>>> tasks;
    bool shut_down = false;
};

SingleWorkerExecutor::SingleWorkerExecutor() : queue_(std::make_shared<Queue>()) {
    // Captures the shared queue and not this, because the executor may be gone while a task is
    // still running.
    std::thread([queue = queue_] {
        for (;;) {
            std::function<void()> task;
            std::shared_ptr<TaskHandle> handle;
            {
                std::unique_lock<std::mutex> guard(queue->lock);
                queue->wake.wait(guard, [&] { return queue->shut_down || !queue->tasks.empty(); });
                if (queue->shut_down)
                    return;
                task = std::move(queue->tasks.front().first);
                handle = std::move(queue->tasks.front().second);
                queue->tasks.pop_front();
                // Set while the lock is held, so shutdown_now() sees each task either in the deque
                // or already running, never in between.
                handle->state_.store(TaskHandle::State::running, std::memory_order_release);
            }
            try {
                task();
            } catch (...) {
                // A failing task ends alone; the next one still runs.
            }
            handle->state_.store(TaskHandle::State::finished, std::memory_order_release);
        }
    }).detach();
}

SingleWorkerExecutor::~SingleWorkerExecutor() {
    shutdown_now();
}

std::shared_ptr<TaskHandle> SingleWorkerExecutor::submit(std::function<void()> task) {
    auto handle = std::make_shared<TaskHandle>();
    {
        std::lock_guard<std::mutex> guard(queue_->lock);
        // Tested under the lock that shutdown_now() takes, so no task can enter after the queue
        // was cleared and stay queued for good.
        if (queue_->shut_down)
            return nullptr;
        queue_->tasks.emplace_back(std::move(task), handle);
    }
    queue_->wake.notify_one();
    return handle;
}

void SingleWorkerExecutor::shutdown_now() {
    {
        std::lock_guard<std::mutex> guard(queue_->lock);
        queue_->shut_down = true;
        for (auto& [task, handle] : queue_->tasks) {
            handle->state_.store(TaskHandle::State::cancelled, std::memory_order_release);
        }
        queue_->tasks.clear();
    }
    queue_->wake.notify_all();
}

bool SingleWorkerExecutor::is_shut_down() const {
    std::lock_guard<std::mutex> guard(queue_->lock);
    return queue_->shut_down;
}

}  // namespace lumora
