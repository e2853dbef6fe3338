#pragma once
#include <wx/stattext.h>

namespace lumora::ui {

// A static text that the Tab key reaches and that holds the focus, so that a
// screen reader reads it like a field. Constructed like wxStaticText.
// GUI thread.
class CustomLabel : public wxStaticText {
  public:
    CustomLabel(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = wxASCII_STR(wxStaticTextNameStr));

    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return true; }
    void SetLabel(const wxString& label) override;

  private:
    void join_focus_chain();
};

}  // namespace lumora::ui
