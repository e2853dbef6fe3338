/*
 * Looks up the colours for one kind of target through the core base class, converts them with
 * to_wx and sets them on the control, ending with a refresh so that the change shows. A null
 * pointer returns before any lookup. Exceptions stop inside each operation, so a failure halfway
 * leaves whatever was set before it.
 */
#include "ui/theme_manager.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "ui/theme_utils.h"

namespace lumora::ui {

ThemeManager::ThemeManager() : lumora::ThemeManager(is_system_dark_mode) {}

void ThemeManager::apply_to_textctrl(wxTextCtrl* textctrl) {
    try {
        if (!textctrl)
            return;
        const ThemeColours c = colours_for(ThemeTarget::textctrl);
        textctrl->SetBackgroundColour(to_wx(*c.background));
        textctrl->SetForegroundColour(to_wx(c.text));
        textctrl->Refresh();
    } catch (...) {
    }
}

void ThemeManager::apply_to_label(wxStaticText* label) {
    try {
        if (!label)
            return;
        const ThemeColours c = colours_for(ThemeTarget::label);
        label->SetForegroundColour(to_wx(c.text));
        label->Refresh();
    } catch (...) {
    }
}

void ThemeManager::apply_to_window(wxWindow* window) {
    try {
        if (!window)
            return;
        const ThemeColours c = colours_for(ThemeTarget::window);
        const wxColour bg = to_wx(*c.background);
        const wxColour fg = to_wx(c.text);
        window->SetBackgroundColour(bg);
        window->SetForegroundColour(fg);
        for (wxWindow* child : window->GetChildren()) {
            // Each child has its own try: one that throws is passed over, and its siblings and the
            // closing layout and refresh still get their turn.
            try {
                if (!child)
                    continue;
                child->SetBackgroundColour(bg);
                child->SetForegroundColour(fg);
            } catch (...) {
            }
        }
        window->Layout();
        window->Refresh();
    } catch (...) {
    }
}

}  // namespace lumora::ui
