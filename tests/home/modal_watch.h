#pragma once
// Acting on a modal dialog from inside its own modal loop, where a test body
// cannot run: a timer (timers fire in nested loops too) looks for the
// dialog and hands it to a function.
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>

namespace lumora::test {

// While it lives, each time a modal dialog titled `title` is shown, calls
// act(dialog) from inside its modal loop (act must end the loop, e.g. by
// clicking a button). Watching stops with the object, so a watch that never
// fired cannot answer a later test's dialog.
class ModalWatch : public wxTimer {
  public:
    ModalWatch(const wxString& title, std::function<void(wxDialog*)> act);
    ~ModalWatch() override;
    // How often act has run.
    int fired() const { return fired_; }
    void Notify() override;

  private:
    wxString title_;
    std::function<void(wxDialog*)> act_;
    int fired_ = 0;
    wxDialog* acting_on_ = nullptr;
};

// Sends a click to the button with identifier `id` of `window`, as the user
// pressing it would. Fails the test when there is no such button.
void click(wxWindow* window, int id);
void click(wxWindow* button);

}  // namespace lumora::test
