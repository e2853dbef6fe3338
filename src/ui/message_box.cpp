/*
 * Sends each message box request to an installed handler if there is one, otherwise to
 * wxMessageBox, with the handler kept in one static slot.
 */
#include "ui/message_box.h"

#include <wx/msgdlg.h>

namespace lumora::ui {

namespace {
MessageBoxHandler& handler() {
    static MessageBoxHandler h;
    return h;
}
}  // namespace

int show_message_box(wxWindow* parent, const wxString& message, const wxString& caption,
                     long style) {
    if (handler())
        return handler()(MessageBoxRequest{parent, message, caption, style});
    return wxMessageBox(message, caption, style, parent);
}

MessageBoxHandler set_message_box_handler(MessageBoxHandler h) {
    // Moved out before the new one is stored, so the caller can put it back later.
    MessageBoxHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

}  // namespace lumora::ui
