#pragma once
#include "core/util/scheduler.h"

namespace lumora::ui {

// Runs core's posted work on the GUI thread through the application's event
// queue. Work posted after the application has ended is dropped.
class WxScheduler : public Scheduler {
  public:
    void post(std::function<void()> fn) override;
    void call_later(int ms, std::function<void()> fn) override;
};

// The process-wide scheduler for the GUI thread.
Scheduler& gui_scheduler();

}  // namespace lumora::ui
