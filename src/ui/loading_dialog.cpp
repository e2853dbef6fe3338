#include "ui/loading_dialog.h"

#include <wx/sizer.h>

#include "ui/dialogs_module.h"

namespace lumora::ui {

LoadingDialog::LoadingDialog(wxWindow* parent, const wxString& message)
    : wxDialog(parent, wxID_ANY, "Please Wait", wxDefaultPosition, wxSize(300, 150),
               wxDEFAULT_DIALOG_STYLE) {
    dialogs_module();
    SetMinSize(wxSize(300, 150));
    SetMaxSize(wxSize(300, 150));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    message_text = new wxStaticText(this, wxID_ANY, message);
    sizer->Add(message_text, 1, wxEXPAND | wxALL, 20);
    cancel_btn = new wxButton(this, wxID_ANY, "Cancel");
    sizer->Add(cancel_btn, 0, wxALIGN_CENTER | wxBOTTOM, 10);
    SetSizer(sizer);
    SetSize(wxSize(300, 150));
    CentreOnParent();
    Bind(wxEVT_CLOSE_WINDOW, &LoadingDialog::on_close, this);
    cancel_btn->Bind(wxEVT_BUTTON, &LoadingDialog::on_cancel, this);
}

void LoadingDialog::on_close(wxCloseEvent&) {
    // Delivered at once rather than queued: the button dies with the dialog,
    // and a queued click would never reach the owner's handler.
    wxCommandEvent click(wxEVT_BUTTON, cancel_btn->GetId());
    click.SetEventObject(cancel_btn);
    cancel_btn->GetEventHandler()->ProcessEvent(click);
    Destroy();
}

void LoadingDialog::on_cancel(wxCommandEvent&) {
    Destroy();
}

}  // namespace lumora::ui
