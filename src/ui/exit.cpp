/*
 * Filters the triggering event, asks the question when the setting requires it, then ends or
 * closes the parent.
 */
#include "ui/exit.h"

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/window.h>

#include "core/store/db_connection.h"
#include "ui/message_box.h"

namespace lumora::ui {

void confirm_exit(wxWindow* parent, AppManager* app_manager, wxEvent* event, bool is_dialog,
                  const wxString& dialog_message) {
    // A null event fails the cast too, so it goes on to the question just as Escape does.
    if (auto* key = dynamic_cast<wxKeyEvent*>(event); key && key->GetKeyCode() != WXK_ESCAPE) {
        key->Skip();
        return;
    }
    if (!parent)
        return;
    if (confirm_exit_enabled(app_manager)) {
        const int answer =
            show_message_box(parent, dialog_message, "Confirm Exit", wxYES_NO | wxICON_QUESTION);
        if (answer != wxYES)
            return;
    }
    // A parent that is no wxDialog gets the forced Close, which it cannot veto, even with
    // is_dialog set.
    if (auto* dialog = dynamic_cast<wxDialog*>(parent); is_dialog && dialog) {
        dialog->EndModal(wxID_OK);
    } else {
        parent->Close(true);
    }
}

}  // namespace lumora::ui
