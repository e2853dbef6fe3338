#pragma once
#include <functional>

#include <wx/string.h>

class wxWindow;

namespace lumora::ui {

// One message box request: text, caption and wx style (wxOK, wxYES_NO,
// wxICON_ERROR, ...).
struct MessageBoxRequest {
    wxWindow* parent;
    wxString message;
    wxString caption;
    long style;
};

// Shows a modal message box and returns the button pressed, as wxMessageBox
// does (wxOK, wxYES, wxNO, wxCANCEL). Every window of the program shows its
// message boxes through here, so a test can answer them instead of a user:
// nothing may block on a box that no one answers. GUI thread.
int show_message_box(wxWindow* parent, const wxString& message, const wxString& caption,
                     long style);

// Replaces the modal box with an answering function (tests); an empty
// function restores the real box. Returns the previous one. GUI thread.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
MessageBoxHandler set_message_box_handler(MessageBoxHandler handler);

}  // namespace lumora::ui
