/*
 * Drives a wx event loop by hand from the calling thread, so posted calls, idle work and key
 * events take effect while a test waits. pump_for and wait_until both repeat pump_events with a 2
 * ms sleep between rounds. MessageBoxRecorder swaps in its own message box handler and puts the
 * previous one back, so nested recorders must end in reverse order of creation.
 */
#include "support/gui/gui_test.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/window.h>

#include <algorithm>
#include <thread>

namespace lumora::test {

void pump_events() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        // The cap of 1000 dispatches lets the call return even when handlers keep queueing new
        // events.
        for (int i = 0; i < 1000 && loop->Pending(); ++i)
            loop->Dispatch();
    }
    if (wxTheApp) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

void pump_for(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        pump_events();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool wait_until(const std::function<bool()>& pred, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pred()) {
        // A last check at the deadline still counts a condition that has just come true. With a
        // timeout of 0 nothing is pumped.
        if (std::chrono::steady_clock::now() >= end)
            return pred();
        pump_events();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool send_char_hook(wxWindow* window, int key, int modifiers) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.m_altDown = modifiers & wxMOD_ALT;
    event.m_controlDown = modifiers & wxMOD_CONTROL;
    event.m_shiftDown = modifiers & wxMOD_SHIFT;
    event.SetEventObject(window);
    // A char hook that nobody handles comes back skipped; wx then delivers
    // the key to the focused control.
    event.Skip(false);
    const bool processed = window->GetEventHandler()->ProcessEvent(event);
    return processed && !event.GetSkipped();
}

MessageBoxRecorder::MessageBoxRecorder(int default_answer) : default_answer_(default_answer) {
    // The handler holds this, so the recorder must stay in place until its destructor has swapped
    // the handler back.
    previous_ = ui::set_message_box_handler([this](const ui::MessageBoxRequest& request) {
        boxes_.push_back(request);
        if (answers_.empty())
            return default_answer_;
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    ui::set_message_box_handler(std::move(previous_));
}

double median_ms(std::vector<std::chrono::duration<double, std::milli>> samples) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // For an even count this is the upper of the two middle values: 1, 2, 3, 4 gives index 2, so
    // 3.
    return samples[samples.size() / 2].count();
}

}  // namespace lumora::test
