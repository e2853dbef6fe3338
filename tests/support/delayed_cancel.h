#pragma once
#include <chrono>
#include <thread>

#include "core/util/cancel_flag.h"

namespace lumora::test {

// Sets a cancel flag from a thread of its own after a delay, the way a user's
// Cancel arrives in the middle of an operation, and records when it did.
class DelayedCancel {
  public:
    DelayedCancel(CancelFlag& flag, std::chrono::milliseconds delay);
    ~DelayedCancel();
    DelayedCancel(const DelayedCancel&) = delete;
    DelayedCancel& operator=(const DelayedCancel&) = delete;

    // Waits for the flag to be set; the moment it was.
    std::chrono::steady_clock::time_point cancelled_at();

  private:
    std::chrono::steady_clock::time_point cancelled_at_;
    std::thread thread_;
};

}  // namespace lumora::test
