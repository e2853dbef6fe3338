#pragma once
#include "core/theme/theme_manager.h"

class wxTextCtrl;
class wxStaticText;
class wxWindow;

namespace lumora::ui {

// Paints windows and controls by the store's current theme_mode (read anew,
// through a new store instance, at every operation; see core's rules).
// Each operation swallows every failure: the control keeps its colours.
// GUI thread.
class ThemeManager : public lumora::ThemeManager {
  public:
    ThemeManager();

    // Background and text colour, then refresh.
    void apply_to_textctrl(wxTextCtrl* textctrl);
    // Text colour only, then refresh.
    void apply_to_label(wxStaticText* label);
    // The window and its direct children (children of children are not
    // visited), then layout and refresh.
    void apply_to_window(wxWindow* window);
    void apply_to_panel(wxWindow* panel) { apply_to_window(panel); }
};

}  // namespace lumora::ui
