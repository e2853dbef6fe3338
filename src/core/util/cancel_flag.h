#pragma once
#include <atomic>
#include <memory>

namespace lumora {

// A cancel request shared by a worker and the window that started it. Made
// fresh for each operation; the worker tests it, the window sets it.
class CancelFlag {
  public:
    void set() { flag_.store(true, std::memory_order_release); }
    bool is_set() const { return flag_.load(std::memory_order_acquire); }

  private:
    std::atomic<bool> flag_{false};
};

using CancelFlagPtr = std::shared_ptr<CancelFlag>;
inline CancelFlagPtr make_cancel_flag() {
    return std::make_shared<CancelFlag>();
}

}  // namespace lumora
