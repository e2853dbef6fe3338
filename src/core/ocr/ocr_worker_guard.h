#pragma once
#include <memory>
#include <mutex>

namespace lumora {

// Lets a detached worker touch its document only while the document lives.
// The document holds the guard as its last member, so the guard goes first
// when the document is destroyed: destruction waits for a worker inside
// with_document(), and later calls find the document gone.
class OcrWorkerGuard {
  public:
    struct State {
        std::mutex lock;
        bool alive = true;
    };

    OcrWorkerGuard() : state_(std::make_shared<State>()) {}
    ~OcrWorkerGuard() {
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->alive = false;
    }
    OcrWorkerGuard(const OcrWorkerGuard&) = delete;
    OcrWorkerGuard& operator=(const OcrWorkerGuard&) = delete;

    // The token a worker keeps; it outlives the document.
    std::shared_ptr<State> token() const { return state_; }

    // Runs fn while the document cannot go away; false (fn not run) when it
    // is gone already. Any thread.
    template <class Fn>
    static bool with_document(const std::shared_ptr<State>& token, Fn&& fn) {
        std::lock_guard<std::mutex> hold(token->lock);
        if (!token->alive)
            return false;
        fn();
        return true;
    }

  private:
    std::shared_ptr<State> state_;
};

}  // namespace lumora
