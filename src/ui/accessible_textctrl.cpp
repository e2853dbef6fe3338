/*
 * Speaks a field's hint when a focus or navigation key event reaches it while it is empty. The
 * constructor readies the module's store before binding both events to one handler.
 */
#include "ui/accessible_textctrl.h"

#include <memory>

#include "core/speech/sr_speech.h"
#include "core/store/app_manager.h"

namespace lumora::ui {

namespace {

// The module's own store, registered with the announcement channel when the
// first field is made.
void ensure_module_store() {
    // The static's initialiser runs once per process, so later fields neither replace nor
    // re-register the store.
    static const std::shared_ptr<AppManager> store = [] {
        auto s = std::make_shared<AppManager>();
        set_app_manager(s);
        return s;
    }();
}

}  // namespace

AccessibleTextCtrl::AccessibleTextCtrl(wxWindow* parent, const wxString& hint, bool multiline,
                                       wxWindowID id, const wxString& value, const wxPoint& pos,
                                       const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size,
                 style | wxTE_PROCESS_ENTER | (multiline ? wxTE_MULTILINE : 0)),
      hint(hint) {
    ensure_module_store();
    SetHint(hint);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { announce(e); });
    Bind(wxEVT_NAVIGATION_KEY, [this](wxNavigationKeyEvent& e) { announce(e); });
}

void AccessibleTextCtrl::announce(wxEvent& event) {
    if (GetValue().empty() && !hint.empty())
        sr_speak(hint.utf8_string(), true);
    // Skipped even after speaking, since wx still needs the focus event for its own handling.
    event.Skip();
}

}  // namespace lumora::ui
