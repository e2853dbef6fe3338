/*
 * Sleeps, notes the time and sets the flag on one thread, which cancelled_at() and the destructor
 * both join; the flag is held by reference and must outlive that thread.
 */
#include "support/delayed_cancel.h"

namespace lumora::test {

DelayedCancel::DelayedCancel(CancelFlag& flag, std::chrono::milliseconds delay)
    : thread_([this, &flag, delay] {
          std::this_thread::sleep_for(delay);
          // Taken before set(), so no reaction to the flag can seem to precede it.
          cancelled_at_ = std::chrono::steady_clock::now();
          flag.set();
      }) {}

DelayedCancel::~DelayedCancel() {
    if (thread_.joinable())
        thread_.join();
}

std::chrono::steady_clock::time_point DelayedCancel::cancelled_at() {
    if (thread_.joinable())
        thread_.join();
    return cancelled_at_;
}

}  // namespace lumora::test
