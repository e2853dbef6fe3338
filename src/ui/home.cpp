/*
 * Builds the launcher window and routes its input. A click or an activation key on a tool button
 * ends in the handler of its table row, while Escape and Alt+X are caught at the frame before the
 * focused control sees them. The constructor sets up the store, then the controls, then the
 * activation handler, since the later steps use the earlier ones. Colours are applied again after
 * the settings close and when the window becomes active. Settings and key-activated tools are
 * queued with CallAfter, so the current event finishes first.
 */
#include "ui/home.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cctype>
#include <exception>

#include "core/file_utils.h"
#include "core/speech/sr_speech.h"
#include "core/store/app_manager.h"
#include "core/util/log.h"
#include "ui/accessibility.h"
#include "ui/exit.h"
#include "ui/main_window.h"
#include "ui/settings_dialog.h"
#include "ui/theme_manager.h"

namespace lumora::ui {
namespace {

// The launcher module's one theme manager, made the first time a launcher
// is built.
ThemeManager& home_theme_manager() {
    static ThemeManager manager;
    return manager;
}

const wxColour header_blue(0, 120, 215);

struct ToolRow {
    const char* label;
    void (HomePage::*handler)();
    const char* description;
};

// Row order sets the order of the buttons on screen, and the first row's button takes the initial
// focus. A new tool needs a row here and a HomePage method for it to point to.
const ToolRow tool_rows[] = {
    {"Audio Transcribe", &HomePage::open_audio_describe,
     "Convert audio files to text transcription"},
    {"ZaruRozur", &HomePage::open_news_view, "Read and browse news articles"},
    {"Lumora AI", &HomePage::open_lumora_ai, "Chat with AI assistant for help and information"},
    {"Lumora Reader", &HomePage::open_reader, "Read and navigate through documents and text files"},
    {"Translator", &HomePage::open_translate, "Translate text between different languages"},
    {"Video Describe", &HomePage::open_video_describe, "Get audio descriptions of video content"},
};

// A PNG resource scaled with high quality, or an invalid bitmap when the
// file is missing or unreadable.
wxBitmap load_scaled_icon(const std::string& relative_path, int size) {
    const wxString path = wxString::FromUTF8(resource_path(relative_path));
    if (!wxFileName::FileExists(path))
        return wxNullBitmap;
    // Registered only when absent, so loading works whether or not the application has set up its
    // image handlers. wx takes ownership of the handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_PNG))
        return wxNullBitmap;
    // Width and height are both forced to size, so a 128 x 64 picture asked for at 64 comes out 64
    // x 64, squashed sideways.
    return wxBitmap(image.Scale(size, size, wxIMAGE_QUALITY_HIGH));
}

bool is_light(const std::string& mode) {
    std::string lower = mode;
    // The lambda takes unsigned char because tolower is undefined for most negative values, which
    // non-ASCII bytes can be as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower == "light";
}

bool is_activation_key(int code) {
    return code == WXK_RETURN || code == WXK_NUMPAD_ENTER || code == WXK_SPACE;
}

}  // namespace

HomePage::HomePage()
    : wxFrame(nullptr, wxID_ANY, "Lumora Home", wxDefaultPosition, wxSize(600, 700)) {
    set_accessible_name(this, "Lumora Home");
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                        "Main Panel");
    panel->SetLabel("Main content area");

    app_manager = std::make_shared<AppManager>();
    set_app_manager(app_manager);
    theme_mode = _read_theme_mode();

    Bind(wxEVT_CHAR_HOOK, &HomePage::on_key_press, this);
    panel->Bind(wxEVT_KEY_DOWN, &HomePage::on_key_down, this);
    panel->SetFocus();

    vbox = new wxBoxSizer(wxVERTICAL);
    // Created before the tool buttons, so Tab order, which follows creation, visits Settings ahead
    // of them.
    wxPanel* header = _create_header();

    menu_sizer = new wxBoxSizer(wxVERTICAL);
    _create_menu_buttons();

    vbox->Add(header, 0, wxEXPAND);
    // Equal stretch above and below centres the buttons in the space under the header: with 300
    // spare pixels, each side gets 150.
    vbox->AddStretchSpacer();
    vbox->Add(menu_sizer, 0, wxALIGN_CENTER_HORIZONTAL);
    vbox->AddStretchSpacer();
    panel->SetSizer(vbox);

    Centre();
    Show();
    Maximize();
    Bind(wxEVT_ACTIVATE, &HomePage::on_activate, this);
    apply_theme();
    // Queued, so this focus request runs after pending events and takes over from the panel's
    // earlier SetFocus.
    CallAfter([this] {
        if (!buttons.empty())
            buttons.front()->SetFocus();
    });
}

HomePage::~HomePage() = default;

wxPanel* HomePage::_create_header() {
    auto* header = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 80), wxTAB_TRAVERSAL,
                               "Application Header");
    header->SetLabel("Header section containing logo, title and settings button");
    header->SetMinSize(wxSize(-1, 80));
    header->SetBackgroundColour(header_blue);
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    const wxBitmap logo = load_scaled_icon("icons/Lumora_logo.png", 64);
    if (logo.IsOk()) {
        auto* logo_bitmap = new wxStaticBitmap(header, wxID_ANY, logo, wxDefaultPosition,
                                               wxDefaultSize, 0, "Lumora Application Logo");
        set_accessible_name(logo_bitmap, "Lumora application logo image");
        row->Add(logo_bitmap, 0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    }

    auto* title = new wxStaticText(header, wxID_ANY, "Lumora Home", wxDefaultPosition,
                                   wxDefaultSize, 0, "Application Title");
    wxFont font = title->GetFont();
    // Relative to the default font, so a 10-point default gives a 15-point title.
    font.SetPointSize(font.GetPointSize() + 5);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    title->SetFont(font);
    title->SetForegroundColour(*wxWHITE);
    row->Add(title, 0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    row->AddStretchSpacer();

    wxBitmap gear = load_scaled_icon("icons/settings_white.png", 32);
    if (!gear.IsOk())
        gear = wxArtProvider::GetBitmap(wxART_HELP_SETTINGS, wxART_TOOLBAR);
    settings_btn = new wxBitmapButton(header, wxID_ANY, gear, wxDefaultPosition, wxSize(36, 36),
                                      wxBORDER_NONE, wxDefaultValidator, "Settings Button");
    settings_btn->SetLabel("Settings");
    // A bitmap button has no text for the screen reader to speak.
    set_accessible_name(settings_btn, "Settings");
    settings_btn->SetToolTip(
        "Settings - Open application settings. Press Alt+X or Enter to activate");
    settings_btn->SetCanFocus(true);
    settings_btn->SetBackgroundColour(header_blue);
    settings_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_settings(); });
    settings_btn->Bind(wxEVT_KEY_DOWN, &HomePage::on_settings_key, this);
    row->Add(settings_btn, 0, wxALL | wxALIGN_CENTER_VERTICAL, 10);

    header->SetSizer(row);
    return header;
}

void HomePage::_create_menu_buttons() {
    // Destroys the old button windows along with their sizer items, which leaves the pointers in
    // buttons dangling until the next line. Keep the two together.
    menu_sizer->Clear(true);
    buttons.clear();
    int index = 1;
    for (const ToolRow& row : tool_rows) {
        const wxString label = row.label;
        // Ids start just past wx's predefined range: six rows give wxID_HIGHEST + 1 to
        // wxID_HIGHEST + 6.
        auto* button = new wxButton(panel, wxID_HIGHEST + index, label, wxDefaultPosition,
                                    wxSize(400, 50), 0, wxDefaultValidator, label + " Button");
        button->SetToolTip(wxString(row.description) + ". Press Enter or Space to activate");
        // Copied so that the lambdas hold the member pointer itself and not a reference to the
        // loop variable.
        const auto handler = row.handler;
        button->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); });
        button->Bind(wxEVT_ENTER_WINDOW, &HomePage::on_button_hover, this);
        button->Bind(wxEVT_LEAVE_WINDOW, &HomePage::on_button_leave, this);
        button->Bind(wxEVT_KEY_DOWN, [this, handler](wxKeyEvent& event) {
            on_menu_button_key(event, [this, handler] { (this->*handler)(); });
        });
        menu_sizer->Add(button, 0, wxALL | wxEXPAND, 10);
        buttons.push_back(button);
        ++index;
    }
}

std::string HomePage::_read_theme_mode() {
    const Json settings = app_manager->get_settings();
    const auto it = settings.find("theme_mode");
    // A number or null stored under this key would make the string conversion below throw, so it
    // gets the default like a missing key.
    if (it == settings.end() || !it->is_string())
        return "System Default";
    return it->get<std::string>();
}

// The manager goes first so that the tool buttons' own colours are laid over whatever it sets. If
// it throws a standard exception, the error is logged and the buttons are still coloured from the
// stored mode.
void HomePage::apply_theme() {
    try {
        home_theme_manager().apply_to_window(this);
    } catch (const std::exception& e) {
        log_line(std::string("Theme apply error: ") + e.what());
    }
    theme_mode = _read_theme_mode();
    // Hover is dropped here, so a button under the pointer shows its resting colour until the
    // pointer enters it again.
    for (wxButton* button : buttons)
        _colour_tool_button(button, false);
}

void HomePage::refresh_theme() {
    theme_mode = _read_theme_mode();
    apply_theme();
}

void HomePage::_colour_tool_button(wxButton* button, bool hover) {
    const bool light = is_light(theme_mode);
    if (hover) {
        button->SetBackgroundColour(light ? wxColour(0, 120, 155) : wxColour(50, 50, 50));
        button->SetForegroundColour(light ? *wxWHITE : *wxBLACK);
    } else {
        button->SetBackgroundColour(light ? wxColour(240, 240, 240) : wxColour(20, 20, 20));
        button->SetForegroundColour(light ? *wxBLACK : *wxWHITE);
    }
    button->Refresh();
}

// Bound to the char hook, which wx delivers before the focused control's own key event. Returning
// without Skip ends the key here.
void HomePage::on_key_press(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (event.AltDown() && (code == 'X' || code == 'x')) {
        CallAfter([this] { on_settings(); });
        return;
    }
    // Key-down events do not travel from the focused button to the panel, so
    // Escape is caught here, where it reaches the launcher wherever the focus is.
    if (code == WXK_ESCAPE) {
        on_key_down(event);
        return;
    }
    event.Skip();
}

void HomePage::on_key_down(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        // The event goes along so that confirm_exit can see the key is Escape; false selects Close
        // on this frame instead of EndModal.
        confirm_exit(this, app_manager.get(), &event, false,
                     "Are you sure you want to exit Lumora Home?");
        return;
    }
    event.Skip();
}

void HomePage::on_settings_key(wxKeyEvent& event) {
    // Not skipped, so the native button does not act on the same key and open the settings a
    // second time.
    if (is_activation_key(event.GetKeyCode())) {
        CallAfter([this] { on_settings(); });
        return;
    }
    event.Skip();
}

void HomePage::on_menu_button_key(wxKeyEvent& event, const std::function<void()>& handler) {
    if (is_activation_key(event.GetKeyCode())) {
        // CallAfter keeps its own copy of the handler, so the temporary made in the button's
        // lambda may be gone when it runs. Returning without Skip keeps the key from also clicking
        // the button and running the tool twice.
        CallAfter(handler);
        return;
    }
    event.Skip();
}

void HomePage::on_settings() {
    // ShowModal blocks in its own event loop, so it is queued to let the click or key that asked
    // for it finish first.
    CallAfter([this] {
        auto* dialog = new SettingsDialog(this, app_manager.get());
        dialog->SetName("Settings Dialog");
        dialog->ShowModal();
        dialog->Destroy();
        refresh_theme();
    });
}

void HomePage::on_activate(wxActivateEvent& event) {
    // Losing activation changes nothing. Gaining it picks up a theme_mode changed in the store
    // while another window was in front.
    if (event.GetActive())
        refresh_theme();
    event.Skip();
}

void HomePage::on_button_hover(wxMouseEvent& event) {
    if (auto* button = dynamic_cast<wxButton*>(event.GetEventObject()))
        _colour_tool_button(button, true);
    event.Skip();
}

void HomePage::on_button_leave(wxMouseEvent& event) {
    if (auto* button = dynamic_cast<wxButton*>(event.GetEventObject()))
        _colour_tool_button(button, false);
    event.Skip();
}

void HomePage::_tool_not_available(const std::string& tool_name) {
    const std::string text = tool_name + " is not available yet.";
    log_line(text);
    sr_speak(text, true);
}

void HomePage::open_audio_describe() {
    _tool_not_available("Audio Transcribe");
}
void HomePage::open_news_view() {
    _tool_not_available("ZaruRozur");
}
void HomePage::open_lumora_ai() {
    _tool_not_available("Lumora AI");
}
void HomePage::open_reader() {
    // The ui:: is needed: inside the class the plain name finds this member, which takes no
    // arguments, and lookup stops there.
    ui::open_reader(nullptr, wxString());
}
void HomePage::open_translate() {
    _tool_not_available("Translator");
}
void HomePage::open_video_describe() {
    _tool_not_available("Video Describe");
}

}  // namespace lumora::ui
