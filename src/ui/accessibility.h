#pragma once
#include <wx/string.h>

class wxWindow;

namespace lumora::ui {

// Gives a control the accessible name a screen reader speaks. wx on GTK has
// no call for this (SetName never reaches AT-SPI), so the name is set on the
// control's ATK object; for a multi-line text control on its inner text view,
// which is what takes the focus. GUI thread. Never throws.
void set_accessible_name(wxWindow* window, const wxString& name);

// Keeps a container that has nothing to say (all its children hidden) out
// of the focus chain, so that Tab never lands on a nameless panel.
// GUI thread. Never throws.
void exclude_from_focus(wxWindow* window);

// The accessible name the control now carries ("" when none). GUI thread.
wxString get_accessible_name(wxWindow* window);

}  // namespace lumora::ui
