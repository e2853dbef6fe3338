// Reader commands whose windows are built by later work: each one says
// plainly that it is not available yet, on the console and to the user.
#include "core/speech/sr_speech.h"
#include "core/util/log.h"
#include "ui/main_window.h"

namespace lumora::ui {

// Builds one sentence from the command's display name and a fixed ending, so "Search" gives
// "Search is not available yet.", and passes the same string to the log and to the screen reader.
void Lumora::not_available(const std::string& command) {
    const std::string text = command + " is not available yet.";
    log_line(text);
    sr_speak(text);
}

// The event is never read, here or in the other handlers that take one, so a null pointer serves
// as well as a real event.
void Lumora::on_ridu_lumora(wxCommandEvent*) {
    not_available("Ridu Lumora");
}
void Lumora::on_rare_deduzur(wxCommandEvent*) {
    not_available("Rare Deduzur");
}
void Lumora::on_translate(wxCommandEvent*) {
    not_available("Translate");
}
void Lumora::jump_to_page(wxCommandEvent*) {
    not_available("Jump to page");
}
void Lumora::go_to_line(wxCommandEvent*) {
    not_available("Go to line");
}
void Lumora::on_scan(wxCommandEvent*) {
    not_available("OCR scan");
}
void Lumora::show_dictionary_dialog(wxCommandEvent*) {
    not_available("RivuZozed");
}
void Lumora::on_extract_links_numbers(wxCommandEvent*) {
    not_available("Interactive Elements");
}
void Lumora::open_bookshelf(wxCommandEvent*) {
    not_available("Library");
}
void Lumora::on_duvivovuv(wxCommandEvent*) {
    not_available("DuviVovuv");
}
void Lumora::on_search(wxCommandEvent*) {
    not_available("Search");
}
void Lumora::on_save_as(wxCommandEvent*) {
    not_available("Save Document As");
}
void Lumora::on_toggle_bookshelf(wxCommandEvent*) {
    not_available("Save to Library");
}
void Lumora::on_add_bookmark(wxCommandEvent*) {
    not_available("Add to Book Marks");
}
void Lumora::on_add_comment(wxCommandEvent*) {
    not_available("Add Comments");
}
void Lumora::on_show_bookmarks(wxCommandEvent*) {
    not_available("Show Book Marks");
}
void Lumora::on_show_comments(wxCommandEvent*) {
    not_available("Show Comments");
}
void Lumora::on_read_entire_text(wxCommandEvent*) {
    not_available("Read entire text");
}
void Lumora::on_read_from_cursor(wxCommandEvent*) {
    // reading_manager exists only between a successful open_file and the next
    // _reset_document_state, so with no document open the command says nothing at all.
    if (reading_manager)
        not_available("Read from cursor");
}
void Lumora::on_rewind(wxCommandEvent*) {
    not_available("Rewind");
}
void Lumora::on_forward(wxCommandEvent*) {
    not_available("Forward");
}
void Lumora::on_online_reading(const std::string&, const std::string&) {
    // The same silence applies here while no document is open, since online_tts_manager is created
    // and dropped together with reading_manager. Both strings are unnamed because neither the log
    // line nor the speech uses them.
    if (online_tts_manager)
        not_available("Online reading");
}
void Lumora::on_stop_reading(wxCommandEvent*) {
    not_available("Stop reading");
}

}  // namespace lumora::ui
