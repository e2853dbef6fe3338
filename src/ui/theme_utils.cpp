/*
 * Turns the mode into dark or light, picks one background and text pair for it, and sets that pair
 * on the window and then its direct children. Only exceptions from children are swallowed; earlier
 * ones reach the caller.
 */
#include "ui/theme_utils.h"

#include <wx/window.h>

namespace lumora::ui {

void apply_theme_to_window(wxWindow* window, const wxString& theme_mode) {
    const bool dark = theme_is_dark(theme_mode.ToStdString(wxConvUTF8), is_system_dark_mode);
    const ThemeColours colours = theme_colours(ThemeTarget::theme_utils, dark);
    const wxColour bg = to_wx(*colours.background);
    const wxColour fg = to_wx(colours.text);
    window->SetBackgroundColour(bg);
    window->SetForegroundColour(fg);
    for (wxWindow* child : window->GetChildren()) {
        if (!child)
            continue;
        try {
            child->SetBackgroundColour(bg);
            child->SetForegroundColour(fg);
        } catch (...) {
        }
    }
}

}  // namespace lumora::ui
