// The reader's opening of files: the Open dialog, one path, pictures by OCR,
// dropping the open document, the progress window and its sounds.
#include <wx/filedlg.h>
#include <wx/utils.h>

#include <filesystem>
#include <thread>

#include "core/audio/audio_player.h"
#include "core/document/document_handler.h"
#include "core/export/export_manager.h"
#include "core/file_utils.h"
#include "core/reading/online_tts_manager.h"
#include "core/reading/reading_manager.h"
#include "core/speech/sr_speech.h"
#include "core/store/app_manager.h"
#include "core/util/log.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/page_ocr.h"
#include "ui/wx_scheduler.h"
#include "ui/wx_text.h"

namespace fs = std::filesystem;

namespace lumora::ui {

namespace {

// Pairs of description and patterns, split by "|". The all-files pair must stay first because
// on_open selects index 0. A new file type needs its pattern in that first pair, in the list shown
// to the user there, and in a pair of its own.
const char* const kOpenFilter =
    "All Supported Files "
    "(*.pdf;*.docx;*.pptx;*.xlsx;*.csv;*.txt;*.html;*.htm;*.epub;*.png;*.jpg;*.jpeg;*.bmp)|*.pdf;"
    "*.docx;*.pptx;*.xlsx;*.csv;*.txt;*.html;*.htm;*.epub;*.png;*.jpg;*.jpeg;*.bmp|PDF files "
    "(*.pdf)|*.pdf|Word files (*.docx)|*.docx|PowerPoint files (*.pptx)|*.pptx|Excel files "
    "(*.xlsx)|*.xlsx|CSV files (*.csv)|*.csv|Text files (*.txt)|*.txt|HTML files "
    "(*.html;*.htm)|*.html;*.htm|EPUB files (*.epub)|*.epub|Image files "
    "(*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp";

// The OCR function is created on first use and handed out by reference, so set_picture_ocr can
// replace it in place and both picture paths pick up the replacement at their next start.
OcrFunction& picture_ocr() {
    static OcrFunction ocr = default_picture_ocr();
    return ocr;
}

// A player loaded with the sound file `file_name`; nullptr when the file is
// missing (quietly: sounds are optional) or cannot be played (logged as
// "Error playing <what> sound.").
std::unique_ptr<AudioPlayer> load_sound(const std::string& file_name, const std::string& what) {
    const std::string path = resource_path("Lumora_Sounds/" + file_name);
    if (!fs::exists(path))
        return nullptr;
    // A player that could not be created and one that refuses the file end alike: one log line and
    // nullptr, so callers only test the pointer.
    auto player = create_audio_player();
    if (!player || !player->load(path)) {
        log_line("Error playing " + what + " sound.");
        return nullptr;
    }
    return player;
}

// Keeps a one-shot player alive until its sound has ended (bounded), on a
// thread that never keeps the process alive.
void play_and_release(std::unique_ptr<AudioPlayer> player) {
    // The thread's closure owns the player, so the player is destroyed when the thread ends, and
    // the caller must not keep a pointer to it.
    std::thread([player = std::move(player)] {
        player->play();
        // At most 100 waits of 100 ms, about 10 seconds; a sound still active after that loses its
        // player.
        for (int i = 0; i < 100 && player->is_active(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }).detach();
}

}  // namespace

void Lumora::set_picture_ocr(OcrFunction ocr) {
    picture_ocr() = std::move(ocr);
}

void Lumora::on_open(wxCommandEvent*) {
    // Stopped before the dialog appears, so the session stays stopped even when the user cancels
    // the dialog.
    if (online_tts_manager && online_tts_manager->is_active())
        online_tts_manager->stop_session();
    wxFileDialog dialog(this, "Open Document", wxEmptyString, wxEmptyString, kOpenFilter,
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    dialog.SetFilterIndex(0);
    bind_escape(&dialog);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxArrayString paths;
    dialog.GetPaths(paths);
    _open_selection(paths);
}

// One path may be of any kind and goes to open_file; several must all be pictures. The first other
// file rejects the whole selection: with a.png, b.pdf and c.jpg the message comes at b.pdf and no
// OCR starts. Nothing has been reset by then, so the open document stays.
void Lumora::_open_selection(const wxArrayString& paths) {
    if (paths.empty())
        return;
    if (paths.size() == 1) {
        open_file(paths[0]);
        return;
    }
    std::vector<wxString> images;
    for (const wxString& p : paths) {
        if (!is_picture_path(p.utf8_string())) {
            show_message_box(this, "When selecting multiple files, all must be images.",
                             "Invalid Selection", wxOK | wxICON_ERROR);
            return;
        }
        images.push_back(p);
    }
    process_multiple_images(images);
}

// Closes the current document before looking at the new path, so a failed open leaves the window
// empty. A picture only starts background OCR here and the method returns; the recognised text
// comes back through finish_single_picture, which calls this method again with the text file and
// is_ocr_temp set.
void Lumora::open_file(const wxString& file_path, bool is_ocr_temp) {
    _reset_document_state();
    const std::string path = file_path.utf8_string();
    std::error_code ec;
    // The error_code form does not throw; a check that fails is treated like a missing file.
    if (!fs::exists(path, ec)) {
        show_message_box(this, "File does not exist:\n" + file_path, "Error", wxOK | wxICON_ERROR);
        return;
    }
    if (is_picture_path(path)) {
        // Each operation gets a flag of its own, kept in the member so that on_cancel_scan can set
        // it. Reusing an old flag could start the new OCR already cancelled.
        _ocr_stop_event = make_cancel_flag();
        show_loading("Performing OCR on image...", false);
        const std::string picture_name = fs::path(path).filename().string();
        SinglePictureSteps steps;
        steps.no_text = guarded([this] {
            hide_loading();
            show_message_box(this, "No text could be extracted from the image.", "OCR Result",
                             wxOK | wxICON_INFORMATION);
        });
        // The steps can run after the window is gone. They hold only a weak reference to alive_
        // and must test it before touching any member through this.
        auto alive = std::weak_ptr<bool>(alive_);
        steps.failed = [this, alive](const std::string& error) {
            if (auto a = alive.lock(); !a || !*a)
                return;
            hide_loading();
            show_message_box(this, "Failed to read image or run OCR:\n" + utf8(error), "Error",
                             wxOK | wxICON_ERROR);
        };
        steps.done = [this, alive, picture_name](const std::string& text_file) {
            // With no window left to open the text file, no document will ever own and delete it,
            // so it is removed here.
            if (auto a = alive.lock(); !a || !*a) {
                std::error_code ignored;
                fs::remove(text_file, ignored);
                return;
            }
            finish_single_picture(picture_name, text_file);
        };
        start_single_picture_ocr(path, picture_ocr(), _ocr_stop_event, gui_scheduler(),
                                 std::move(steps));
        return;
    }
    {
        // Restores the cursor when the block is left, by the early return as well.
        wxBusyCursor busy;
        try {
            // The handler comes first because the three managers are built on a reference to it.
            doc_handler = std::make_shared<DocumentHandler>(path, *app_manager);
            // Set before the managers are created: if one of them throws, the reset in the catch
            // block still knows that the text file is temporary and deletes it.
            doc_handler->is_ocr_temp = is_ocr_temp;
            reading_manager = std::make_unique<ReadingManager>(*this, *doc_handler);
            online_tts_manager =
                std::make_unique<OnlineTTSManager>(*this, *doc_handler, app_manager);
            export_manager = std::make_unique<ExportManager>(*doc_handler);
        } catch (const std::exception& e) {
            // The exception's text goes to the log only. The reset then drops whatever was built
            // before the throw, so no half-open document remains.
            log_line(std::string("Failed to open file: ") + e.what());
            show_message_box(this, "Failed to open file.", "Error", wxOK | wxICON_ERROR);
            _reset_document_state();
            return;
        }
    }
    update_page_content(true);
    sr_speak("File opened: " + doc_handler->file_name + ", Page " +
             std::to_string(doc_handler->page_number) + " of " +
             std::to_string(doc_handler->total_pages));
    update_bookshelf_menu_item();
    update_title(utf8(doc_handler->file_name));
}

// The title is set last because open_file puts the temporary text file's name there; this replaces
// it with the picture's name.
void Lumora::finish_single_picture(const std::string& picture_name, const std::string& text_file) {
    hide_loading();
    open_file(utf8(text_file), true);
    update_title(utf8(picture_name) + " (OCR)");
}

// Runs OCR over all the pictures in the background. The current document stays open meanwhile; it
// is closed only when the done step calls open_file with the combined text.
void Lumora::process_multiple_images(const std::vector<wxString>& image_paths) {
    // Kept as a local too, so the done step tests this operation's flag even if a later operation
    // has replaced _ocr_stop_event.
    auto cancel = make_cancel_flag();
    _ocr_stop_event = cancel;
    show_loading("Performing OCR on images...", true);
    std::vector<std::string> paths;
    for (const wxString& p : image_paths)
        paths.push_back(p.utf8_string());

    MultiPictureSteps steps;
    steps.started = guarded([this] { play_loading_sound(); });
    steps.progress = [this, alive = std::weak_ptr<bool>(alive_)](int percent, int i, int n) {
        if (auto a = alive.lock(); !a || !*a)
            return;
        // A progress report may arrive after the window was cancelled or hidden; it is then
        // dropped.
        if (!_loading_dialog)
            return;
        if (_loading_dialog->progress_bar)
            _loading_dialog->progress_bar->SetValue(percent);
        _loading_dialog->label->SetLabel(
            wxString::Format("Processing image %d of %d (%d%%)", i, n, percent));
    };
    steps.cancelled = guarded([this] {
        stop_loading_sound();
        hide_loading();
        sr_speak("OCR operation cancelled.");
    });
    steps.nothing =
        [this, alive = std::weak_ptr<bool>(alive_)](const std::vector<PictureFailure>& failures) {
            if (auto a = alive.lock(); !a || !*a)
                return;
            stop_loading_sound();
            hide_loading();
            sr_speak("No text extracted from images.");
            show_message_box(this, "No text could be extracted from any image.", "OCR Result",
                             wxOK | wxICON_INFORMATION);
            // Failures get a second box after the general message, and only when there are some.
            if (!failures.empty()) {
                show_message_box(this,
                                 wxString::Format("Failed to process %d images: ",
                                                  static_cast<int>(failures.size())) +
                                     utf8(describe_failures(failures)),
                                 "OCR Errors", wxOK | wxICON_WARNING);
            }
        };
    steps.done = [this, alive = std::weak_ptr<bool>(alive_), cancel](
                     const std::string& text_file, int pages,
                     const std::vector<PictureFailure>& failures) {
        if (auto a = alive.lock(); !a || !*a) {
            std::error_code ignored;
            fs::remove(text_file, ignored);
            return;
        }
        stop_loading_sound();
        play_complete_sound();
        hide_loading();
        // Opened as temporary, so the next _reset_document_state deletes the file. The title must
        // follow, since open_file sets its own.
        open_file(utf8(text_file), true);
        update_title(wxString::Format("Multi-Image OCR (%d pages)", pages));
        // A cancel that comes too late to stop the work still lets the document open, but the
        // success message is not spoken after "Operation cancelled."
        if (!cancel->is_set()) {
            sr_speak("OCR completed, " + std::to_string(pages) + " pages processed.");
        }
        if (!failures.empty()) {
            show_message_box(this,
                             wxString::Format("Successfully processed %d pages, but failed to "
                                              "process %d images: ",
                                              pages, static_cast<int>(failures.size())) +
                                 utf8(describe_failures(failures)),
                             "OCR Summary", wxOK | wxICON_WARNING);
        }
    };
    start_multi_picture_ocr(std::move(paths), picture_ocr(), cancel, gui_scheduler(),
                            std::move(steps),
                            [] { sr_speak("Performing OCR on images, please wait."); });
}

// Returns the window to having no document. It may run when nothing is open, as each stop and the
// file removal test their pointer first.
void Lumora::_reset_document_state() {
    if (reading_manager)
        reading_manager->stop();
    if (online_tts_manager)
        online_tts_manager->stop_session();
    // Only text files produced by OCR are deleted, never a document the user chose. It happens
    // while doc_handler still exists, because the path comes from it; a failed removal is ignored.
    if (doc_handler && doc_handler->is_ocr_temp) {
        std::error_code ignored;
        if (fs::exists(doc_handler->file_path, ignored))
            fs::remove(doc_handler->file_path, ignored);
    }
    // The managers were built on a reference to the document handler, so they go before it.
    reading_manager.reset();
    online_tts_manager.reset();
    export_manager.reset();
    doc_handler.reset();
    text_area->Clear();
    update_page_number_display(0, 0);
    // Must follow the handler's reset: with no document the item becomes disabled.
    update_bookshelf_menu_item();
    panel->Layout();
}

void Lumora::show_loading(const wxString& message, bool has_progress_bar) {
    // A window left from an earlier operation would stay on top for ever.
    hide_loading();
    auto* frame = new LoadingFrame(this, message, has_progress_bar);
    _loading_dialog = frame;
    bind_escape(frame);
    // Minimising the window silences the loading sound, and restoring it does not start the sound
    // again. Skip lets the normal handling of the event go on.
    frame->Bind(wxEVT_ICONIZE, [this](wxIconizeEvent& e) {
        if (e.IsIconized())
            stop_loading_sound();
        e.Skip();
    });
    // Closing the window counts as pressing Cancel. The event is not skipped, so the window is
    // destroyed by hide_loading, which on_cancel_scan calls.
    frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) { on_cancel_scan(&e); });
    frame->cancel_btn->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { on_cancel_scan(&e); });
    frame->Show();
    frame->Raise();
    frame->Layout();
    // Paints the window at once instead of waiting for the event loop.
    frame->Update();
}

void Lumora::hide_loading() {
    // This can run from the window's own button or close handler: wxWidgets puts off deleting a
    // top-level window destroyed with Destroy. The pointer is cleared right away so that late
    // progress reports and repeated calls do nothing.
    if (_loading_dialog) {
        _loading_dialog->Destroy();
        _loading_dialog = nullptr;
    }
}

// Signals both kinds of work, picture OCR and online speech generation, without checking which one
// is running. Setting the flag does not wait for the background work; the sound and window go
// immediately.
void Lumora::on_cancel_scan(wxEvent*) {
    if (_ocr_stop_event)
        _ocr_stop_event->set();
    if (online_tts_manager)
        online_tts_manager->cancel_generation();
    stop_loading_sound();
    hide_loading();
    sr_speak("Operation cancelled.");
}

void Lumora::play_loading_sound(wxEvent*) {
    // A sound already active or paused is kept, so repeated calls do not stack players.
    if (loading_playback && (loading_playback->is_active() || loading_playback->is_paused())) {
        return;
    }
    if (!music_enabled())
        return;
    auto player = load_sound("loading.mp3", "loading");
    if (!player)
        return;
    // The sound loops until stop_loading_sound, which is why the player is kept in the member.
    player->set_loop(true);
    player->play();
    loading_playback = std::move(player);
}

void Lumora::stop_loading_sound() {
    if (!loading_playback)
        return;
    loading_playback->stop();
    loading_playback.reset();
}

// The loading sound ends even when sounds are turned off. The finishing sound has no member to own
// it, so play_and_release takes the player over.
void Lumora::play_complete_sound(wxEvent*) {
    stop_loading_sound();
    if (!music_enabled())
        return;
    auto player = load_sound("done.wav", "complete");
    if (player)
        play_and_release(std::move(player));
}

// Call it after each change of doc_handler. Without a document, or with temporary OCR text, the
// item is disabled and keeps its last label; otherwise the label tells whether the file's hash is
// in the library.
void Lumora::update_bookshelf_menu_item() {
    if (!bookshelf_item)
        return;
    if (!doc_handler || doc_handler->is_ocr_temp) {
        bookshelf_item->Enable(false);
        return;
    }
    bookshelf_item->Enable(true);
    // SetItemLabel replaces the shortcut along with the text, so both labels must carry "\tAlt+L".
    bookshelf_item->SetItemLabel(app_manager->is_in_bookshelf(doc_handler->file_hash)
                                     ? "Remove from Library\tAlt+L"
                                     : "Save to Library\tAlt+L");
}

}  // namespace lumora::ui
