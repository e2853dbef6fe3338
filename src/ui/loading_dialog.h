#pragma once
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

namespace lumora::ui {

// The shared modeless "Please Wait" dialog: the message and a "Cancel"
// button, 300 x 150, centred on its parent. The owner shows it, binds its
// own handler to cancel_btn (and, where it wants, to wxEVT_CLOSE_WINDOW; a
// handler the owner binds replaces the dialog's own) and destroys it when
// the work ends. Its own handling: the close box clicks Cancel once (the
// owner's button handler runs) and destroys the dialog; Cancel with no
// owner handler destroys it. Created, shown and destroyed on the GUI thread.
class LoadingDialog : public wxDialog {
  public:
    explicit LoadingDialog(wxWindow* parent, const wxString& message = "Loading...");

    wxStaticText* message_text;
    wxButton* cancel_btn;

  private:
    void on_close(wxCloseEvent& event);
    void on_cancel(wxCommandEvent& event);
};

}  // namespace lumora::ui
