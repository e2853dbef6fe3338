// The reader frame: construction, layout, menus, keys, theme, page display,
// turning pages and closing.
#include "ui/main_window.h"
#include "ui/wx_text.h"

#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/fontenum.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <filesystem>

#include "core/audio/audio_player.h"
#include "core/document/document_handler.h"
#include "core/export/export_manager.h"
#include "core/file_utils.h"
#include "core/reading/online_tts_manager.h"
#include "core/reading/reading_manager.h"
#include "core/speech/sr_speech.h"
#include "core/store/app_manager.h"
#include "core/util/log.h"
#include "ui/accessibility.h"
#include "ui/exit.h"
#include "ui/page_ocr.h"
#include "ui/theme_manager.h"
#include "ui/theme_utils.h"

namespace lumora::ui {

namespace {

const wxColour kHeaderBlue(41, 171, 226);
const wxColour kHoverBlue(180, 210, 240);

// The reader module's own store (registered with the announcement channel)
// and theme manager, made once, before the first reader is built.
struct ReaderModule {
    // Member initialisers run before the constructor body, so the store already exists when it is
    // handed to set_app_manager.
    std::shared_ptr<AppManager> store = std::make_shared<AppManager>();
    ThemeManager theme;
    ReaderModule() { set_app_manager(store); }
};

// A function-local static is built on the first call, not at program start, and lives until exit.
// The reader's constructor makes that first call before anything else.
ReaderModule& reader_module() {
    static ReaderModule module;
    return module;
}

// load_icon can read PNG files only once this handler is registered, so the constructor calls it
// before build_ui. Looking for the handler first keeps a second reader from adding a duplicate,
// and wxImage owns the one added.
void ensure_image_handlers() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

// An icon of the resource folder scaled with high quality; an invalid bitmap
// when the file is missing or unreadable.
wxBitmap load_icon(const std::string& relative, int size) {
    const std::string path = resource_path(relative);
    if (!std::filesystem::exists(path))
        return wxNullBitmap;
    wxImage image;
    {
        // Silences wxWidgets' own error messages for a damaged picture. The block ends its effect
        // right after the load, so later errors are reported as usual.
        wxLogNull quiet;
        if (!image.LoadFile(utf8(path), wxBITMAP_TYPE_PNG))
            return wxNullBitmap;
    }
    // Rescale works on the image in place and sets both sides to size, so a picture that is not
    // square is stretched to a square.
    return wxBitmap(image.Rescale(size, size, wxIMAGE_QUALITY_HIGH));
}

}  // namespace

// The order of steps matters: the theme mode is read before build_ui, which uses it, and
// apply_theme follows build_ui because it dereferences the controls made there. A file is opened
// only after the frame is on screen.
Lumora::Lumora(wxWindow* parent, const wxString& file_path, wxWindow* parent_to_show_on_close)
    : wxFrame(parent, wxID_ANY, "Lumora Reader", wxDefaultPosition, wxSize(900, 700)) {
    ReaderModule& module = reader_module();
    ensure_image_handlers();
    // This reader's own store, separate from the one in the reader module. Settings and the exit
    // question go through this one.
    app_manager = std::make_shared<AppManager>();
    this->parent_to_show_on_close = parent_to_show_on_close;
    {
        // Kept in a named local because the iterator below points into it. A missing or non-string
        // "theme_mode" becomes "System Default", which page_colours treats as following the
        // desktop.
        const Json settings = app_manager->get_settings();
        auto it = settings.find("theme_mode");
        theme_mode =
            it != settings.end() && it->is_string() ? it->get<std::string>() : "System Default";
    }
    module.theme.apply_to_window(this);
    current_font_size = 15;
    // wxWidgets calls the handler bound last first. With _on_global_shortcuts bound in build_ui
    // and on_key_down bound below, a key passes on_key_down, then _on_global_shortcuts, then this
    // one, each handing it on with Skip(). Moving a Bind changes that order.
    Bind(wxEVT_CHAR_HOOK, &Lumora::on_key_press, this);
    Maximize();
    build_ui();
    apply_theme();
    update_title();
    Show();
    if (!file_path.empty()) {
        open_file(file_path);
    } else {
        update_bookshelf_menu_item();
    }
    is_full_scan_active = false;
    Bind(wxEVT_CLOSE_WINDOW, &Lumora::on_close, this);
    Bind(wxEVT_CHAR_HOOK, &Lumora::on_key_down, this);
    Layout();
    // The size the frame has at this point becomes the smallest the user can drag it to.
    SetMinSize(GetSize());
}

Lumora::~Lumora() {
    *alive_ = false;
    // The flag was set to false first, so a step that already holds the pointer still sees the
    // frame as gone. After the reset, a later lock() fails unless such a holder remains.
    alive_.reset();
    // The weak reference turns null when the loading window is destroyed elsewhere, so this test
    // prevents a second Destroy().
    if (_loading_dialog)
        _loading_dialog->Destroy();
}

// Only wraps fn and posts nothing itself: the caller must post the result to the GUI thread. The
// closure holds the flag weakly and tests it when it runs, so fn may use the frame's pointer even
// if the frame closed in between.
std::function<void()> Lumora::guarded(std::function<void()> fn) {
    std::weak_ptr<bool> alive = alive_;
    return [alive, fn = std::move(fn)] {
        if (auto a = alive.lock(); a && *a)
            fn();
    };
}

// ---------------------------------------------------------------- layout

void Lumora::build_ui() {
    // A second call would make another set of controls and bind the shortcuts twice.
    if (built_)
        return;
    built_ = true;
    panel = new wxPanel(this);
    sizer = new wxBoxSizer(wxVERTICAL);
    // Sits between the constructor's two key handlers, so it sees a key after on_key_down and
    // before on_key_press.
    Bind(wxEVT_CHAR_HOOK, &Lumora::_on_global_shortcuts, this);

    build_header();
    sizer->Add(header_panel, 0, wxEXPAND);

    file_name_label = new CustomLabel(panel, wxID_ANY, "File: No File Selected");
    file_name_label->SetToolTip("Currently open file name.");
    sizer->Add(file_name_label, 0, wxEXPAND | wxALL, 5);

    tts_controls_sizer = new wxBoxSizer(wxHORIZONTAL);
    tts_rewind_btn = new wxButton(panel, wxID_ANY, "Rewind");
    tts_play_pause_btn = new wxButton(panel, wxID_ANY, "Play");
    tts_forward_btn = new wxButton(panel, wxID_ANY, "Forward");
    tts_controls_sizer->AddStretchSpacer();
    for (wxButton* b : {tts_rewind_btn, tts_play_pause_btn, tts_forward_btn}) {
        tts_controls_sizer->Add(b, 0, wxALIGN_CENTER | wxALL, 5);
    }
    tts_controls_sizer->AddStretchSpacer();
    // The three reading buttons do nothing until online_tts_manager has been created. After that
    // they give the notice.
    tts_rewind_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (online_tts_manager)
            not_available("Online reading");
    });
    tts_play_pause_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (online_tts_manager)
            not_available("Online reading");
    });
    tts_forward_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (online_tts_manager)
            not_available("Online reading");
    });
    sizer->Add(tts_controls_sizer, 0, wxEXPAND | wxALL, 5);
    // The row must already be in the sizer, since Show() looks it up among the sizer's items.
    // Hidden, it takes no space in the layout.
    sizer->Show(tts_controls_sizer, false);

    content_panel = new wxPanel(panel);
    content_panel->SetBackgroundColour(wxColour(230, 230, 230));
    auto* content_sizer = new wxBoxSizer(wxVERTICAL);
    // On Windows a plain edit control ignores SetStyle, so wxTE_RICH2 is needed for the colours
    // and fonts that apply_theme and clear_all_highlights set on the text.
    text_area = new wxTextCtrl(content_panel, wxID_ANY, "", wxDefaultPosition, wxSize(780, 400),
                               wxTE_MULTILINE | wxTE_RICH2 | wxTE_READONLY | wxBORDER_NONE);
    text_area->SetEditable(false);
    text_area->SetFont(get_best_font(15));
    // Starting colours only, tested against "Dark" alone. The constructor's apply_theme call
    // follows and also takes the desktop's dark mode into account.
    if (theme_mode == "Dark") {
        text_area->SetBackgroundColour(wxColour(50, 50, 50));
        text_area->SetForegroundColour(wxColour(240, 240, 240));
    } else {
        text_area->SetBackgroundColour(*wxWHITE);
        text_area->SetForegroundColour(*wxBLACK);
    }
    set_accessible_name(text_area, "Document Content Area");
    text_area->SetToolTip("Document content Area");
    content_sizer->Add(text_area, 1, wxEXPAND | wxALL, 16);
    content_panel->SetSizer(content_sizer);
    sizer->Add(content_panel, 1, wxEXPAND | wxALL, 10);

    button_sizer = new wxBoxSizer(wxHORIZONTAL);
    build_tool_buttons(panel);
    sizer->Add(button_sizer, 0, wxEXPAND | wxTOP | wxBOTTOM, 10);

    bottom_panel = new wxPanel(panel);
    bottom_panel->SetBackgroundColour(wxColour(245, 245, 245));
    auto* bottom_sizer = new wxBoxSizer(wxHORIZONTAL);
    bottom_sizer->AddSpacer(10);
    page_number_label = new CustomLabel(bottom_panel, wxID_ANY, "");
    page_number_label->SetFont(
        wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    page_number_label->SetForegroundColour(*wxBLACK);
    bottom_sizer->Add(page_number_label);
    page_number_label->Hide();
    bottom_panel->SetSizer(bottom_sizer);
    // With its only label hidden the strip would take the focus itself and
    // be read as a nameless panel.
    exclude_from_focus(bottom_panel);
    sizer->Add(bottom_panel, 0, wxEXPAND | wxBOTTOM, 6);

    panel->SetSizer(sizer);
    build_menus();
    // Puts the keyboard focus in the page text from the start rather than on a button.
    text_area->SetFocus();
}

void Lumora::build_header() {
    header_panel = new wxPanel(panel);
    header_panel->SetBackgroundColour(kHeaderBlue);
    // The -1 leaves the width free, and the strip is at least 60 pixels high.
    header_panel->SetMinSize(wxSize(-1, 60));
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    header->AddSpacer(30);

    wxBitmap logo = load_icon("icons/Lumora_logo.png", 52);
    if (logo.IsOk()) {
        auto* image = new wxStaticBitmap(header_panel, wxID_ANY, logo);
        image->SetToolTip("Lumora Reader");
        header->Add(image, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    } else {
        // Without the logo file a book character stands in for it. FromUTF8 is needed because a
        // plain narrow literal would be converted with the current locale's encoding.
        auto* book = new wxStaticText(header_panel, wxID_ANY, wxString::FromUTF8("📖"));
        book->SetFont(get_best_font(22));
        book->SetForegroundColour(*wxWHITE);
        book->SetToolTip("Lumora Reader");
        header->Add(book, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    }

    auto* title = new wxStaticText(header_panel, wxID_ANY, "Lumora Reader");
    title->SetFont(wxFont(22, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    title->SetForegroundColour(*wxWHITE);
    title->SetToolTip("Lumora Application Name");
    header->Add(title, 0, wxALIGN_CENTER_VERTICAL);
    header->AddStretchSpacer();

    wxBitmap search = load_icon("icons/search_l.png", 32);
    // A missing picture falls back to the toolkit's stock find icon, so the button is not left
    // blank.
    if (!search.IsOk())
        search = wxArtProvider::GetBitmap(wxART_FIND, wxART_TOOLBAR);
    search_btn = new wxBitmapButton(header_panel, wxID_ANY, search, wxDefaultPosition,
                                    wxSize(36, 36), wxBORDER_NONE | wxBU_NOTEXT);
    search_btn->SetBackgroundColour(kHeaderBlue);
    search_btn->SetToolTip("Search (Alt+S)");
    search_btn->SetLabel("Search (Alt+S)");
    set_accessible_name(search_btn, "Search Button");
    search_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { on_search(&e); });
    header->Add(search_btn, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    header_panel->SetSizer(header);
}

// Makes one button with its tooltip, accessible name and hover colour. It is normally a picture
// button; with a missing icon it becomes a text button if optional, else a picture button with the
// stock "missing image".
wxButton* Lumora::make_tool_button(wxWindow* parent, const wxString& text, const char* icon,
                                   bool optional) {
    wxBitmap bitmap = load_icon(std::string("icons/") + icon, 24);
    wxButton* button = nullptr;
    if (!bitmap.IsOk() && optional) {
        // The label is fixed and does not come from text, so optional suits only the Translate
        // tool, the one entry build_tool_buttons marks so.
        button = new wxButton(parent, wxID_ANY, "Translate");
    } else {
        if (!bitmap.IsOk()) {
            log_line(std::string("Icon not found: ") + resource_path(std::string("icons/") + icon));
            bitmap = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_BUTTON, wxSize(24, 24));
        }
        button = new wxBitmapButton(parent, wxID_ANY, bitmap, wxDefaultPosition, wxSize(40, 40),
                                    wxBORDER_SIMPLE | wxBU_NOTEXT);
        // With wxBU_NOTEXT the label is stored but not drawn, so the button carries its text while
        // showing only the icon.
        button->SetLabel(text);
    }
    button->SetToolTip(text);
    set_accessible_name(button, text);
    // The lambda may keep the raw pointer because the binding belongs to the button itself and
    // goes with it. Skip() lets the native hover handling run too.
    button->Bind(wxEVT_ENTER_WINDOW, [button](wxMouseEvent& e) {
        button->SetBackgroundColour(kHoverBlue);
        button->Refresh();
        e.Skip();
    });
    button->Bind(wxEVT_LEAVE_WINDOW, [button](wxMouseEvent& e) {
        // wxNullColour drops the custom colour and brings back the default one, so no earlier
        // colour has to be remembered.
        button->SetBackgroundColour(wxNullColour);
        button->Refresh();
        e.Skip();
    });
    return button;
}

void Lumora::build_tool_buttons(wxWindow* parent) {
    // One row of the table: field is the address of the member that receives the button, handler
    // the member function it runs. The table's order is the order on screen, and tool_buttons()
    // repeats it.
    struct Tool {
        wxButton** field;
        const char* text;
        const char* icon;
        void (Lumora::*handler)(wxCommandEvent*);
    };
    const Tool tools[] = {
        {&prev_button, "Previous (Alt+P)", "rewind-button.png", &Lumora::on_previous},
        {&next_button, "Next (Alt+N)", "forward-button.png", &Lumora::on_next},
        {&ridu_lumora_button, "Ridu Lumora (Alt+B)", "ridu_lumora.png", &Lumora::on_ridu_lumora},
        {&rare_deduzur_button, "Rare Deduzur (Alt+D)", "rare_deduzur.png",
         &Lumora::on_rare_deduzur},
        {&translate_button, "Translate (Alt+T)", "translate.png", &Lumora::on_translate},
        {&jump_button, "Jump (Alt+J)", "jumptopage.png", &Lumora::jump_to_page},
        {&goto_button, "Go to Line (Alt+G)", "gotoline.png", &Lumora::go_to_line},
        {&scan_button, "OCR (Alt+Shift+R)", "ocr.png", &Lumora::on_scan},
        {&dict_button, "RivuZozed (Alt+W)", "search-word.png", &Lumora::show_dictionary_dialog},
        {&extract_links_button, "Interactive Elements (Alt+I)", "extract.png",
         &Lumora::on_extract_links_numbers},
        {&bookshelf_btn, "Library (Alt+L)", "library.png", &Lumora::open_bookshelf},
        {&duvivovuv_btn, "DuviVovuv (Ctrl+Shift+W)", "wikipedia.png", &Lumora::on_duvivovuv},
        {&font_dec_button, "Decrease Font Size (Ctrl+Minus)", "font-dec.png",
         &Lumora::on_font_decrease},
        {&font_inc_button, "Increase Font Size (Ctrl+Plus)", "font-inc.png",
         &Lumora::on_font_increase},
    };
    // Equal stretch spacers at both ends keep the row centred at any window width.
    button_sizer->AddStretchSpacer();
    int index = 0;
    for (const Tool& t : tools) {
        // Compared as a std::string because == on two char pointers would compare addresses, not
        // text.
        const bool optional = std::string(t.icon) == "translate.png";
        wxButton* button = make_tool_button(parent, t.text, t.icon, optional);
        *t.field = button;
        // Copied out so that the lambda does not refer to the table, which is gone when this
        // function returns.
        auto handler = t.handler;
        button->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent& e) { (this->*handler)(&e); });
        ++index;
        // The first twelve buttons have 16 pixels on both sides, so neighbours stand 32 apart. The
        // thirteenth has 16 on the left only and the fourteenth 8, which puts the two font buttons
        // just 8 apart as a pair. Inserting a tool before them means changing these numbers.
        if (index <= 12) {
            button_sizer->Add(button, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 16);
        } else if (index == 13) {
            button_sizer->Add(button, 0, wxALIGN_CENTER | wxLEFT, 16);
        } else {
            button_sizer->Add(button, 0, wxALIGN_CENTER | wxLEFT, 8);
        }
    }
    button_sizer->AddStretchSpacer();
}

// Must be kept in step with the table in build_tool_buttons. Before build_ui has run the entries
// are null.
std::vector<wxButton*> Lumora::tool_buttons() const {
    return {prev_button,      next_button,          ridu_lumora_button, rare_deduzur_button,
            translate_button, jump_button,          goto_button,        scan_button,
            dict_button,      extract_links_button, bookshelf_btn,      duvivovuv_btn,
            font_dec_button,  font_inc_button};
}

void Lumora::build_menus() {
    auto* menu_bar = new wxMenuBar;
    auto* file_menu = new wxMenu;
    struct Item {
        int id;
        const char* label;
        const char* icon;
        std::function<void()> command;
        wxMenuItem** field;
    };
    // The text after the tab is the accelerator, which wxWidgets handles through the menu bar, so
    // these keys need no case of their own in the key handlers. A null field means that the item
    // is not remembered.
    const std::vector<Item> items = {
        {wxID_OPEN, "Open\tCtrl+O", "open.png", [this] { on_open(); }, nullptr},
        {wxID_SAVEAS, "Save Document As\tCtrl+S", "save_as.png", [this] { on_save_as(); }, nullptr},
        {wxID_ANY, "Save to Library\tAlt+L", "library.png", [this] { on_toggle_bookshelf(); },
         &bookshelf_item},
        {wxID_ANY, "Add to Book Marks\tCtrl+B", "add_bookmark.png", [this] { on_add_bookmark(); },
         nullptr},
        {wxID_ANY, "Add Comments\tCtrl+M", "add_comment.png", [this] { on_add_comment(); },
         nullptr},
        {wxID_ANY, "Show Book Marks\tCtrl+Shift+B", "show_bookmark.png",
         [this] { on_show_bookmarks(); }, nullptr},
        {wxID_ANY, "Show Comments\tCtrl+Shift+M", "show_comment.png",
         [this] { on_show_comments(); }, nullptr},
        {wxID_EXIT, "Exit Program\tCtrl+W", "exit.png", [this] { Close(true); }, nullptr},
    };
    for (const Item& it : items) {
        auto* item = new wxMenuItem(file_menu, it.id, it.label);
        wxBitmap icon = load_icon(std::string("icons/") + it.icon, 20);
        // An item whose icon is missing stays in the menu as text only.
        if (icon.IsOk())
            item->SetBitmap(icon);
        file_menu->Append(item);
        if (it.field)
            *it.field = item;
        // The lambda below needs its own copy, since the items vector dies at the end of this
        // function.
        auto command = it.command;
        // Bound to the id read back from the item, not to it.id: an item made with wxID_ANY gets a
        // generated id, while a binding to wxID_ANY itself would answer every menu command of the
        // frame.
        Bind(
            wxEVT_MENU, [command](wxCommandEvent&) { command(); }, item->GetId());
    }

    auto* reading_menu = new wxMenu;
    auto* offline = new wxMenu;
    // Appends an item and binds its command on the frame, so it works the same for the submenus as
    // for the menu itself.
    auto add = [this](wxMenu* menu, const char* label, std::function<void()> command) {
        wxMenuItem* item = menu->Append(wxID_ANY, label);
        Bind(
            wxEVT_MENU, [command](wxCommandEvent&) { command(); }, item->GetId());
    };
    add(offline, "Read entire text\tCtrl+P", [this] { on_read_entire_text(); });
    add(offline, "Read from cursor\tCtrl+R", [this] { on_read_from_cursor(); });
    add(offline, "Rewind\tCtrl+Left", [this] { on_rewind(); });
    add(offline, "Forward\tCtrl+Right", [this] { on_forward(); });
    reading_menu->AppendSubMenu(offline, "Offline reading");
    auto* online = new wxMenu;
    add(online, "Eleven Labs",
        [this] { on_online_reading("elevenlabs", "voices/elevenlabs.json"); });
    add(online, "Google voices", [this] { on_online_reading("google", "voices/google.json"); });
    add(online, "Open AI voices", [this] { on_online_reading("openai", "voices/openai.json"); });
    reading_menu->AppendSubMenu(online, "Online reading");
    add(reading_menu, "Stop reading\tCtrl+T", [this] { on_stop_reading(); });

    menu_bar->Append(file_menu, "&File");
    menu_bar->Append(reading_menu, "&Reading");
    // From here the frame owns the bar, and through it the menus and their items.
    SetMenuBar(menu_bar);
}

// ---------------------------------------------------------------- theme

wxFont Lumora::get_best_font(int size) {
    // Installed faces do not change while the program runs: look them up once.
    static const wxString face = [] {
        // The order is the preference and the first installed face wins: with only the last two
        // present, "Arial Unicode MS" is taken.
        for (const char* name :
             {"Noto Sans Devanagari", "Hind Regular", "Arial Unicode MS", "Kruti Dev 010"}) {
            if (wxFontEnumerator::IsValidFacename(name))
                return wxString(name);
        }
        // An empty name means that none of the faces is installed; every call then ends at the
        // Swiss family font below.
        return wxString();
    }();
    if (!face.empty()) {
        wxFont font(size, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                    face);
        if (font.IsOk())
            return font;
    }
    return wxFont(size, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

namespace {
struct PageColours {
    wxColour background, text;
};
// "Dark" gives dark and "Light" gives light without asking the desktop. Any other mode is dark
// only when follow_system is set and the desktop is dark: "System Default" on a dark desktop gives
// dark with true and light with false.
PageColours page_colours(const std::string& mode, bool follow_system) {
    const bool dark = mode == "Dark" || (follow_system && mode != "Light" && is_system_dark_mode());
    return dark ? PageColours{wxColour(50, 50, 50), wxColour(240, 240, 240)}
                : PageColours{*wxWHITE, *wxBLACK};
}
}  // namespace

void Lumora::apply_theme() {
    reader_module().theme.apply_to_window(this);
    // Set after the theme manager's call, so that the header and its search button end up blue
    // whatever colour that call gave them.
    header_panel->SetBackgroundColour(kHeaderBlue);
    search_btn->SetBackgroundColour(kHeaderBlue);
    const wxFont font = get_best_font(current_font_size);
    const PageColours colours = page_colours(theme_mode, true);
    text_area->SetBackgroundColour(colours.background);
    text_area->SetForegroundColour(colours.text);
    text_area->SetFont(font);
    // Must come before the SetStyle below. Clearing restyles the whole text with colours that do
    // not follow the desktop, so for "System Default" on a dark desktop it leaves black on white,
    // and the next call then sets the light text on dark.
    clear_all_highlights();
    text_area->SetStyle(0, text_area->GetLastPosition(),
                        wxTextAttr(colours.text, colours.background, font));
    file_name_label->SetForegroundColour(colours.text);
    page_number_label->SetForegroundColour(colours.text);
    panel->Layout();
    Refresh();
}

// Highlights are character styles in the control, so giving the whole range one style removes them
// without a list of where they were. The text itself is unchanged.
void Lumora::clear_all_highlights() {
    const PageColours colours = page_colours(theme_mode, false);
    text_area->SetStyle(
        0, text_area->GetLastPosition(),
        wxTextAttr(colours.text, colours.background, get_best_font(current_font_size)));
}

void Lumora::on_font_increase(wxCommandEvent*) {
    // The limit is tested before the step of 2, so from the starting 15 the sizes run 17, 19 and
    // so on: 39 still grows to 41, and there it stops.
    if (current_font_size >= 40)
        return;
    current_font_size += 2;
    apply_theme();
    sr_speak("Font size " + std::to_string(current_font_size) + " pixels");
}

void Lumora::on_font_decrease(wxCommandEvent*) {
    // Also tested before the step: from 15 the sizes go 13, 11, 9 and then 7, where further calls
    // return without speaking.
    if (current_font_size <= 8)
        return;
    current_font_size -= 2;
    apply_theme();
    sr_speak("Font size " + std::to_string(current_font_size) + " pixels");
}

// ---------------------------------------------------------------- pages

void Lumora::update_title(const wxString& file_name) {
    SetTitle(file_name.empty() ? wxString("Lumora Reader") : "Lumora Reader - " + file_name);
}

void Lumora::update_text_area(const wxString& text) {
    // ChangeValue, unlike SetValue, sends no text event, so showing a page does not look like an
    // edit.
    text_area->ChangeValue(text);
}

// Shows the document handler's current page without changing which page that is. The label and the
// two turning buttons are updated in every case, so callers need only move the page number first.
void Lumora::update_page_content(bool speak_page_num) {
    if (!doc_handler) {
        update_text_area("No document is open.");
        update_page_number_display(0, 0);
        prev_button->Enable(false);
        next_button->Enable(false);
        return;
    }
    const int p = doc_handler->page_number;
    const int total = doc_handler->total_pages;
    // Also catches a document without pages: with a total of 0, no page number passes. The text
    // area keeps what it showed.
    if (p < 1 || p > total) {
        update_page_number_display(0, 0);
        prev_button->Enable(false);
        next_button->Enable(false);
        return;
    }
    const std::string text = doc_handler->get_page_text(p);
    // A marker in place of page text: the page has none to show until OCR has read it.
    if (text == DocumentHandler::OCR_REQUIRED) {
        // Written before the OCR is started, so that even a result delivered at once is not
        // overwritten by the placeholder.
        update_text_area("Performing OCR, please wait...");
        // Held weakly so that a pending OCR does not keep a closed document alive.
        std::weak_ptr<DocumentHandler> origin = doc_handler;
        auto done = [this, origin](int page, std::string ocr_text) {
            auto doc = origin.lock();
            // The page number alone is not enough: if page 3 of one document is being read and
            // another is opened at its page 3, the late text would match by number. Comparing the
            // documents drops it.
            if (doc && doc == doc_handler)
                on_ocr_complete(page, ocr_text);
        };
        // The done closure uses this, so the callback must test the flag before it calls done, as
        // the frame may have closed by then.
        std::weak_ptr<bool> alive = alive_;
        page_ocr()(*doc_handler, p, [alive, done](int page, const std::string& ocr_text) {
            if (auto a = alive.lock(); a && *a)
                done(page, ocr_text);
        });
    } else {
        update_text_area(utf8(text));
    }
    update_page_number_display(p, total);
    // On page 1 of 5 only Next is enabled, on page 5 only Previous, and a single page disables
    // both. This does not wait for OCR, so the user can turn on while a page is still being read.
    prev_button->Enable(p > 1);
    next_button->Enable(p < total);
    if (speak_page_num)
        sr_speak("Page " + std::to_string(p));
}

void Lumora::on_ocr_complete(int page_num, const std::string& ocr_text) {
    // The user may have turned the page while OCR ran. The late text is dropped here, and coming
    // back to that page asks the document for its text again.
    if (!doc_handler || doc_handler->page_number != page_num)
        return;
    update_text_area(utf8(ocr_text));
}

void Lumora::update_page_number_display(int current_page, int total_pages) {
    if (doc_handler) {
        const wxString line = "File: " + utf8(doc_handler->file_name) + " | Page " +
                              wxString::Format("%d of %d", current_page, total_pages);
        file_name_label->SetLabel(line);
        file_name_label->SetToolTip(line);
    } else {
        file_name_label->SetLabel("File: No File Selected");
    }
    bottom_panel->Layout();
}

// Alt+P arrives here even while the button is disabled, so both the missing document and a failed
// turn must be handled here: either way nothing is redrawn or played.
void Lumora::on_previous(wxCommandEvent*) {
    if (doc_handler && doc_handler->previous_page())
        show_turned_page();
}

void Lumora::on_next(wxCommandEvent*) {
    if (doc_handler && doc_handler->next_page())
        show_turned_page();
}

// The document has already moved to the new page when this runs. Both paths redraw it and speak
// its number.
void Lumora::show_turned_page() {
    if (online_tts_manager && online_tts_manager->is_active()) {
        update_page_content(true);
        not_available("Online reading");
        return;
    }
    play_page_flip_sound();
    update_page_content(true);
}

// Asks the store anew on each call instead of keeping the value. A missing or non-boolean setting
// counts as off.
bool Lumora::music_enabled() {
    const Json settings = app_manager->get_settings();
    auto it = settings.find("music_enabled");
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}

void Lumora::play_page_flip_sound() {
    if (!music_enabled())
        return;
    const std::string path = resource_path("Lumora_Sounds/page_flip.wav");
    if (!std::filesystem::exists(path)) {
        log_line("Sound file not found at: " + path);
        return;
    }
    // Created at the first turn that needs it. If loading fails the player is dropped again, so
    // the next turn makes a fresh attempt.
    if (!page_flip_player) {
        page_flip_player = create_audio_player();
        // Loaded once: stop() and play() start it anew, which cuts off the
        // previous turn's sound without reloading on the GUI thread.
        if (page_flip_player && !page_flip_player->load(path))
            page_flip_player.reset();
    }
    if (!page_flip_player) {
        log_line("Error playing page flip sound.");
        return;
    }
    page_flip_player->stop();
    page_flip_player->play();
}

// ---------------------------------------------------------------- keys

void Lumora::on_key_down(wxKeyEvent& event) {
    // Escape stops here and goes to the exit question, as handle_esc gets no window. Other keys
    // are skipped on to the next handler.
    if (event.GetKeyCode() == WXK_ESCAPE) {
        handle_esc(event);
        return;
    }
    event.Skip();
}

void Lumora::_on_global_shortcuts(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (event.ControlDown()) {
        // Shift is required because Ctrl+W alone is the accelerator of "Exit Program".
        if (event.ShiftDown() && key == 'W') {
            on_duvivovuv();
            return;
        }
        // The numeric keypad's keys are GTK's form of the toolkit's add and
        // subtract keys.
        if (key == '=' || key == WXK_ADD || key == WXK_NUMPAD_ADD) {
            on_font_increase();
            return;
        }
        if (key == '-' || key == WXK_SUBTRACT || key == WXK_NUMPAD_SUBTRACT) {
            on_font_decrease();
            return;
        }
    }
    event.Skip();
}

void Lumora::on_key_press(wxKeyEvent& event) {
    // Keys without Alt are passed on untouched, so typing and moving in the focused control keep
    // working.
    if (!event.AltDown()) {
        event.Skip();
        return;
    }
    // Letter keys arrive as upper-case codes whether or not Shift is held, so one case covers
    // both.
    switch (event.GetKeyCode()) {
        case 'R':
            // Only Alt+Shift+R starts OCR. Plain Alt+R must reach Skip() below, because it is the
            // mnemonic that opens the "&Reading" menu.
            if (!event.ShiftDown())
                break;
            on_scan();
            return;
        case 'W':
            show_dictionary_dialog();
            return;
        case 'B':
            on_ridu_lumora();
            return;
        case 'D':
            on_rare_deduzur();
            return;
        case 'J':
            jump_to_page();
            return;
        case 'P':
            on_previous();
            return;
        case 'N':
            on_next();
            return;
        case 'T':
            on_translate();
            return;
        case 'O':
            on_open();
            return;
        case 'I':
            on_extract_links_numbers();
            return;
        case 'G':
            go_to_line();
            return;
        case 'L':
            open_bookshelf();
            return;
        case 'S':
            on_search();
            return;
        default:
            break;
    }
    // Lets unclaimed Alt combinations through, such as Alt+F for the File menu.
    event.Skip();
}

void Lumora::handle_esc(wxKeyEvent& event, wxWindow* dlg) {
    // Needed because bind_escape sends every key of the bound window here, not just Escape.
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    if (!dlg) {
        confirm_exit(this, app_manager.get(), &event, false,
                     "Are you sure you want to exit Lumora Reader?");
        return;
    }
    if (auto* dialog = dynamic_cast<wxDialog*>(dlg)) {
        // EndModal makes the pending ShowModal call return wxID_CANCEL, and its caller then
        // disposes of the dialog. A modeless dialog has no such caller, so it is destroyed
        // directly.
        if (dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
        } else {
            dialog->Destroy();
        }
        return;
    }
    // Close() returns false when no handler took the close event or one vetoed it; the window is
    // then destroyed all the same.
    if (!dlg->Close())
        dlg->Destroy();
}

void Lumora::bind_escape(wxWindow* window) {
    // The binding belongs to window and goes with it, so that pointer stays good. The reader is
    // captured too and must outlive the window.
    window->Bind(wxEVT_CHAR_HOOK, [this, window](wxKeyEvent& e) { handle_esc(e, window); });
}

void Lumora::on_close(wxCloseEvent& event) {
    // A weak reference, so it is null if that window was destroyed while the reader was open.
    if (parent_to_show_on_close)
        parent_to_show_on_close->Show();
    // Passes the event to the default handler, which destroys the frame. Without it the reader
    // would stay open.
    event.Skip();
}

// The caller does not own the returned frame: it destroys itself when closed, so a kept pointer
// goes stale then. No window is given to be shown again on closing.
Lumora* open_reader(wxWindow* parent, const wxString& file_path) {
    auto* reader = new Lumora(parent, file_path);
    reader->Maximize();
    reader->Show();
    return reader;
}

}  // namespace lumora::ui
