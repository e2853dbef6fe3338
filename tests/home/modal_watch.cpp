/*
 * Polls the top-level windows on a timer and passes a matching modal dialog to the caller's
 * function, and sends synthetic button clicks that run the handlers before returning.
 */
#include "home/modal_watch.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/toplevel.h>

namespace lumora::test {

ModalWatch::ModalWatch(const wxString& title, std::function<void(wxDialog*)> act)
    : title_(title), act_(std::move(act)) {
    // Repeats every 20 ms until stopped, so one watch can serve several dialogs in turn.
    Start(20);
}

ModalWatch::~ModalWatch() {
    Stop();
}

void ModalWatch::Notify() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        // A dialog being acted on may still be modal while act runs a nested loop.
        if (dialog && dialog != acting_on_ && dialog->IsModal() && dialog->GetTitle() == title_) {
            ++fired_;
            acting_on_ = dialog;
            act_(dialog);
            acting_on_ = nullptr;
            // The function may have closed windows, so the walk over the list must not go on.
            return;
        }
    }
}

void click(wxWindow* button) {
    // A failed assertion returns from here, so a null button is never used. The lookup by
    // identifier relies on this when it finds nothing.
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void click(wxWindow* window, int id) {
    click(window->FindWindow(id));
}

}  // namespace lumora::test
