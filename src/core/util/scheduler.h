#pragma once
#include <functional>

namespace lumora {

// The hop to the GUI thread. core never touches a window: workers post their
// results here. The ui implements it over wx (CallAfter, CallLater); tests
// implement it with a manual clock.
class Scheduler {
  public:
    virtual ~Scheduler() = default;
    // Runs fn on the GUI thread, soon. Callable from any thread.
    virtual void post(std::function<void()> fn) = 0;
    // Runs fn on the GUI thread after ms milliseconds. Callable from any thread.
    virtual void call_later(int ms, std::function<void()> fn) = 0;
};

}  // namespace lumora
