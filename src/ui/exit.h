#pragma once
#include <wx/string.h>

class wxEvent;
class wxWindow;

namespace lumora {
class AppManager;
}

namespace lumora::ui {

// The shared exit question. The trigger is the event's key (a key event),
// a close request (any other event) or Escape (no event). Any key but
// Escape is skipped on to normal handling. Otherwise, when
// confirm_exit_enabled is on (read from app_manager, or from the store file
// when none is given; every failure counts as on), asks dialog_message
// ("Confirm Exit", Yes/No, question icon) and on Yes closes the parent: a
// modal dialog (is_dialog) ends with wxID_OK, any other window is closed
// with force. When the setting is off, closes at once. GUI thread.
void confirm_exit(wxWindow* parent, AppManager* app_manager = nullptr, wxEvent* event = nullptr,
                  bool is_dialog = false,
                  const wxString& dialog_message = "Are you sure you want to close this window?");

}  // namespace lumora::ui
