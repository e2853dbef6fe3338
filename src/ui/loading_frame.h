#pragma once
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

namespace lumora::ui {

// The reader's always-on-top progress window of a long operation: the
// message (also its title), a 0-100 bar when asked for, and "Cancel". Fits
// its content, cannot be resized or maximised, centred on the reader. The
// reader binds its close box, Cancel and Escape to its cancel path.
// GUI thread.
class LoadingFrame : public wxFrame {
  public:
    LoadingFrame(wxWindow* parent, const wxString& message, bool has_progress_bar);

    wxStaticText* label;
    wxGauge* progress_bar = nullptr;
    wxButton* cancel_btn;
};

}  // namespace lumora::ui
