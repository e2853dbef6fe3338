#pragma once
// Support for tests that build real windows (label gui, run under Xvfb).
// The program's main (gui_main.cpp) starts a wx application with an active
// event loop, sends wx log messages to standard error (wxLog would open
// modal boxes), points APPDATA at a fresh folder and answers every message
// box: one that a test did not expect fails that test.
#include <wx/event.h>
#include <wx/string.h>

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

#include "ui/message_box.h"

class wxWindow;

namespace lumora::test {

// Runs pending GUI work once: toolkit events, posted calls (CallAfter),
// idle handling (deferred window deletion).
void pump_events();
// Pumps for about ms milliseconds.
void pump_for(int ms);
// Pumps until pred() holds or timeout_ms passes; returns pred().
bool wait_until(const std::function<bool()>& pred, int timeout_ms = 5000);

// Sends a key through a window's char hook, as a key press reaches it
// first: key is a wx key code (an upper-case letter for letters),
// modifiers wxMOD_ALT, wxMOD_CONTROL, wxMOD_SHIFT. Returns true when a
// handler acted on it (did not skip it).
bool send_char_hook(wxWindow* window, int key, int modifiers = wxMOD_NONE);

// Records the message boxes shown while it lives and answers them from a
// queue (then with default_answer). Answers are wxYES, wxNO, wxOK, ...
class MessageBoxRecorder {
  public:
    explicit MessageBoxRecorder(int default_answer = wxOK);
    ~MessageBoxRecorder();
    void answer_next(int answer) { answers_.push_back(answer); }
    const std::vector<ui::MessageBoxRequest>& boxes() const { return boxes_; }

  private:
    std::deque<int> answers_;
    int default_answer_;
    std::vector<ui::MessageBoxRequest> boxes_;
    ui::MessageBoxHandler previous_;
};

// Median of the durations in milliseconds.
double median_ms(std::vector<std::chrono::duration<double, std::milli>> samples);

}  // namespace lumora::test
