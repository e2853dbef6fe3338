#pragma once
#include <wx/colour.h>
#include <wx/string.h>

#include "core/theme/theme_manager.h"
#include "platform/system_theme.h"

class wxWindow;

namespace lumora::ui {

using platform::is_system_dark_mode;

inline wxColour to_wx(const Rgb& c) {
    return wxColour(c.r, c.g, c.b);
}

// Colours the window and its direct children (not their children) for the
// given mode: dark (30,30,30) on (220,220,220), light white and black. A
// child that refuses is skipped. Neither lays out nor refreshes: the caller
// does. Reads no store. GUI thread.
void apply_theme_to_window(wxWindow* window, const wxString& theme_mode);

}  // namespace lumora::ui
