/*
 * Builds a stay-on-top wait window with a message, an optional gauge and a Cancel button stacked
 * on a panel. No handlers are bound here, so the owner binds its own to cancel_btn.
 */
#include "ui/loading_frame.h"

#include <wx/panel.h>
#include <wx/sizer.h>

namespace lumora::ui {

LoadingFrame::LoadingFrame(wxWindow* parent, const wxString& message, bool has_progress_bar)
    : wxFrame(parent, wxID_ANY, message, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxSTAY_ON_TOP) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    label = new wxStaticText(panel, wxID_ANY, message);
    sizer->Add(label, 0, wxEXPAND | wxALL, 10);
    if (has_progress_bar) {
        progress_bar = new wxGauge(panel, wxID_ANY, 100, wxDefaultPosition, wxSize(300, 20));
        sizer->Add(progress_bar, 0, wxEXPAND | wxALL, 10);
    }
    cancel_btn = new wxButton(panel, wxID_ANY, "Cancel");
    sizer->Add(cancel_btn, 0, wxALIGN_CENTER | wxALL, 10);
    panel->SetSizer(sizer);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    // Fits the frame to the panel's contents. The next line makes that fitted size the minimum, so
    // it has to come after this one.
    SetSizerAndFit(outer);
    SetMinSize(GetSize());
    CentreOnParent();
}

}  // namespace lumora::ui
