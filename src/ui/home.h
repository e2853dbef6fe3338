#pragma once
#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxBitmapButton;
class wxBoxSizer;
class wxButton;
class wxPanel;

namespace lumora {
class AppManager;
}

namespace lumora::ui {

// The launcher met when the program starts without a file: a blue header
// (logo, title, settings button) over a centred column of six tool buttons.
// Every control is named for the screen reader; the first tool button has
// the focus; Enter, keypad Enter or Space activates the focused button, Alt+X
// opens the settings and Escape asks the shared exit question. The launcher
// stays open while the tools run. GUI thread only.
class HomePage : public wxFrame {
  public:
    // Builds, shows and maximises the window; the first tool button takes the
    // focus after pending events.
    HomePage();
    ~HomePage() override;

    // Colours the frame through the theme manager, then the tool buttons by
    // the stored mode: light (240,240,240 on black) for "light" in any case,
    // dark (20,20,20 on white) for every other mode.
    void apply_theme();
    // Reads theme_mode again, then apply_theme.
    void refresh_theme();

    void on_key_press(wxKeyEvent& event);
    void on_key_down(wxKeyEvent& event);
    void on_settings_key(wxKeyEvent& event);
    void on_menu_button_key(wxKeyEvent& event, const std::function<void()>& handler);
    // Opens the settings dialog modally, after pending events; recolours the
    // launcher when it has closed.
    void on_settings();
    void on_activate(wxActivateEvent& event);
    void on_button_hover(wxMouseEvent& event);
    void on_button_leave(wxMouseEvent& event);

    void open_audio_describe();
    void open_news_view();
    void open_lumora_ai();
    void open_reader();
    void open_translate();
    void open_video_describe();

    wxPanel* panel = nullptr;
    wxBoxSizer* vbox = nullptr;
    wxBoxSizer* menu_sizer = nullptr;
    std::vector<wxButton*> buttons;
    wxBitmapButton* settings_btn = nullptr;
    // Also registered with the announcement channel: without a registered
    // store, announcements made before any tool opens would be dropped.
    std::shared_ptr<AppManager> app_manager;
    std::string theme_mode;

  private:
    void _create_menu_buttons();
    wxPanel* _create_header();
    // The stored theme_mode, "System Default" when it is missing or no text.
    std::string _read_theme_mode();
    void _colour_tool_button(wxButton* button, bool hover);
    void _tool_not_available(const std::string& tool_name);
};

}  // namespace lumora::ui
