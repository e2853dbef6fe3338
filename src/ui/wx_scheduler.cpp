#include "ui/wx_scheduler.h"

#include <wx/app.h>
#include <wx/timer.h>

namespace lumora::ui {

void WxScheduler::post(std::function<void()> fn) {
    if (wxTheApp)
        wxTheApp->CallAfter(std::move(fn));
}

void WxScheduler::call_later(int ms, std::function<void()> fn) {
    // wxTimer must be started on the GUI thread; hop there first.
    post([ms, fn = std::move(fn)]() mutable {
        auto* timer = new wxTimer;
        timer->Bind(wxEVT_TIMER, [timer, fn = std::move(fn)](wxTimerEvent&) {
            fn();
            // The handler (and fn with it) belongs to the timer: delete it
            // only after this handler has returned.
            wxTheApp->CallAfter([timer] { delete timer; });
        });
        timer->StartOnce(ms);
    });
}

Scheduler& gui_scheduler() {
    static WxScheduler scheduler;
    return scheduler;
}

}  // namespace lumora::ui
