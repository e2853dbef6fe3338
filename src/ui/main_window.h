#pragma once
#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ocr/picture_ocr.h"
#include "core/reading/reader_view.h"
#include "core/util/cancel_flag.h"
#include "ui/custom_label.h"
#include "ui/loading_frame.h"

namespace lumora {
class AppManager;
class AudioPlayer;
class DocumentHandler;
class ExportManager;
class OnlineTTSManager;
class ReadingManager;
}  // namespace lumora

namespace lumora::ui {

// The document reader window: one page of the open document at a time as
// read-only text, a menu bar, a row of tool buttons and the keyboard chain.
// Every handler runs on the GUI thread; workers reach the frame only through
// posted steps that test that it still lives. Several readers may be open,
// each with its own document.
class Lumora : public wxFrame, public ReaderView {
  public:
    // Builds, shows and maximises the frame; opens file_path when given.
    // parent_to_show_on_close is shown again when this reader closes.
    explicit Lumora(wxWindow* parent, const wxString& file_path = wxString(),
                    wxWindow* parent_to_show_on_close = nullptr);
    ~Lumora() override;

    // --- frame (title, theme, page display, turning pages, keys, closing)
    void update_title(const wxString& file_name = wxString());
    void apply_theme();
    static wxFont get_best_font(int size);
    void update_page_content(bool speak_page_num = false) override;
    void update_text_area(const wxString& text);
    // A page OCR's text: shown only while the page is still on display.
    void on_ocr_complete(int page_num, const std::string& ocr_text);
    void update_page_number_display(int current_page, int total_pages);
    void on_previous(wxCommandEvent* event = nullptr);
    void on_next(wxCommandEvent* event = nullptr);
    void play_page_flip_sound() override;
    void on_font_increase(wxCommandEvent* event = nullptr);
    void on_font_decrease(wxCommandEvent* event = nullptr);
    void on_key_down(wxKeyEvent& event);
    void _on_global_shortcuts(wxKeyEvent& event);
    void on_key_press(wxKeyEvent& event);
    // Escape for the frame (dlg null: the exit question) and for a window the
    // reader opened (a modal dialog ends with wxID_CANCEL, another window is
    // closed as by its close box, a modeless dialog destroyed). Other keys
    // are skipped on.
    void handle_esc(wxKeyEvent& event, wxWindow* dlg = nullptr);
    // Binds handle_esc to a window the reader opened, after its construction.
    void bind_escape(wxWindow* window);
    void on_close(wxCloseEvent& event);
    void clear_all_highlights();

    // --- opening files
    void on_open(wxCommandEvent* event = nullptr);
    // What the Open dialog returned: one path opens, several pictures are
    // read together, any other mix is refused.
    void _open_selection(const wxArrayString& paths);
    void open_file(const wxString& file_path, bool is_ocr_temp = false);
    void process_multiple_images(const std::vector<wxString>& image_paths);
    void _reset_document_state();
    void show_loading(const wxString& message = "Loading...", bool has_progress_bar = false);
    void hide_loading();
    void on_cancel_scan(wxEvent* event = nullptr);
    void play_loading_sound(wxEvent* event = nullptr);
    void stop_loading_sound();
    void play_complete_sound(wxEvent* event = nullptr);
    void update_bookshelf_menu_item();

    // --- commands of other windows; each says so while it is not built
    void on_ridu_lumora(wxCommandEvent* event = nullptr);
    void on_rare_deduzur(wxCommandEvent* event = nullptr);
    void on_translate(wxCommandEvent* event = nullptr);
    void jump_to_page(wxCommandEvent* event = nullptr);
    void go_to_line(wxCommandEvent* event = nullptr);
    void on_scan(wxCommandEvent* event = nullptr);
    void show_dictionary_dialog(wxCommandEvent* event = nullptr);
    void on_extract_links_numbers(wxCommandEvent* event = nullptr);
    void open_bookshelf(wxCommandEvent* event = nullptr);
    void on_duvivovuv(wxCommandEvent* event = nullptr);
    void on_search(wxCommandEvent* event = nullptr);
    void on_save_as(wxCommandEvent* event = nullptr);
    void on_toggle_bookshelf(wxCommandEvent* event = nullptr);
    void on_add_bookmark(wxCommandEvent* event = nullptr);
    void on_add_comment(wxCommandEvent* event = nullptr);
    void on_show_bookmarks(wxCommandEvent* event = nullptr);
    void on_show_comments(wxCommandEvent* event = nullptr);
    void on_read_entire_text(wxCommandEvent* event = nullptr);
    void on_read_from_cursor(wxCommandEvent* event = nullptr);
    void on_rewind(wxCommandEvent* event = nullptr);
    void on_forward(wxCommandEvent* event = nullptr);
    void on_online_reading(const std::string& provider, const std::string& voices_file);
    void on_stop_reading(wxCommandEvent* event = nullptr);

    // The OCR used for pictures (the OCR service); replaceable for tests,
    // an empty function puts the service back.
    static void set_picture_ocr(OcrFunction ocr);

    // --- state
    std::shared_ptr<AppManager> app_manager;
    std::shared_ptr<DocumentHandler> doc_handler;
    std::unique_ptr<ReadingManager> reading_manager;
    std::unique_ptr<OnlineTTSManager> online_tts_manager;
    std::unique_ptr<ExportManager> export_manager;
    wxWeakRef<wxWindow> parent_to_show_on_close;
    std::string theme_mode;
    int current_font_size = 15;
    std::unique_ptr<AudioPlayer> page_flip_player;
    std::unique_ptr<AudioPlayer> loading_playback;
    wxWeakRef<LoadingFrame> _loading_dialog;
    CancelFlagPtr _ocr_stop_event;
    bool is_full_scan_active = false;
    wxMenuItem* bookshelf_item = nullptr;

    // --- controls
    wxPanel* panel = nullptr;
    wxBoxSizer* sizer = nullptr;
    wxPanel* header_panel = nullptr;
    wxBitmapButton* search_btn = nullptr;
    CustomLabel* file_name_label = nullptr;
    wxBoxSizer* tts_controls_sizer = nullptr;
    wxButton* tts_rewind_btn = nullptr;
    wxButton* tts_play_pause_btn = nullptr;
    wxButton* tts_forward_btn = nullptr;
    wxPanel* content_panel = nullptr;
    wxTextCtrl* text_area = nullptr;
    wxBoxSizer* button_sizer = nullptr;
    wxButton* prev_button = nullptr;
    wxButton* next_button = nullptr;
    wxButton* ridu_lumora_button = nullptr;
    wxButton* rare_deduzur_button = nullptr;
    wxButton* translate_button = nullptr;
    wxButton* jump_button = nullptr;
    wxButton* goto_button = nullptr;
    wxButton* scan_button = nullptr;
    wxButton* dict_button = nullptr;
    wxButton* extract_links_button = nullptr;
    wxButton* bookshelf_btn = nullptr;
    wxButton* duvivovuv_btn = nullptr;
    wxButton* font_dec_button = nullptr;
    wxButton* font_inc_button = nullptr;
    wxPanel* bottom_panel = nullptr;
    CustomLabel* page_number_label = nullptr;

    // The fourteen tool buttons in their row order.
    std::vector<wxButton*> tool_buttons() const;

  private:
    void build_ui();
    void build_header();
    void build_tool_buttons(wxWindow* parent);
    void build_menus();
    wxButton* make_tool_button(wxWindow* parent, const wxString& text, const char* icon,
                               bool optional);
    bool music_enabled();
    void not_available(const std::string& command);
    // Shows the page just turned to: with its sound, or while online reading
    // runs with the notice that it is not available.
    void show_turned_page();
    // Runs fn on the GUI thread if this frame still lives then.
    std::function<void()> guarded(std::function<void()> fn);
    void finish_single_picture(const std::string& picture_name, const std::string& text_file);

    bool built_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Builds, maximises and shows a reader (the creators' step). GUI thread.
Lumora* open_reader(wxWindow* parent, const wxString& file_path);

}  // namespace lumora::ui
