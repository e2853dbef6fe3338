#pragma once
#include <wx/textctrl.h>

namespace lumora::ui {

// A text field that speaks its hint through the screen reader when it is
// reached (focus or Tab) while empty; the hint is also its placeholder.
// Style: wxTE_PROCESS_ENTER, plus wxTE_MULTILINE when multiline. GUI thread.
class AccessibleTextCtrl : public wxTextCtrl {
  public:
    explicit AccessibleTextCtrl(wxWindow* parent, const wxString& hint = wxString(),
                                bool multiline = false, wxWindowID id = wxID_ANY,
                                const wxString& value = wxString(),
                                const wxPoint& pos = wxDefaultPosition,
                                const wxSize& size = wxDefaultSize, long style = 0);

    // Speaks the hint when the field is empty; always passes the event on.
    void announce(wxEvent& event);

    wxString hint;
};

// The same field, multi-line unless told otherwise.
class MultiAccessibleTextCtrl : public AccessibleTextCtrl {
  public:
    explicit MultiAccessibleTextCtrl(wxWindow* parent, const wxString& hint = wxString(),
                                     bool multiline = true, wxWindowID id = wxID_ANY,
                                     const wxString& value = wxString(),
                                     const wxPoint& pos = wxDefaultPosition,
                                     const wxSize& size = wxDefaultSize, long style = 0)
        : AccessibleTextCtrl(parent, hint, multiline, id, value, pos, size, style) {}
};

}  // namespace lumora::ui
