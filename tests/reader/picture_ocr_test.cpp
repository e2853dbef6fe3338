// Pictures opened in the reader through OCR (the service replaced by a
// function the test controls).
#include <wx/gauge.h>

#include <condition_variable>
#include <mutex>

#include "core/document/document_handler.h"
#include "reader_fixture.h"
#include "support/fake_audio_player.h"

namespace lumora {
namespace {

using test::ReaderTest;

// OCR that answers "text of {name}" once the test lets each call through.
class GatedOcr {
  public:
    // Each call uses up one unit of open_ and sleeps while there is none. The count remembers a
    // release made before the call arrives, so a test may open the gate in advance.
    GatedOcr() {
        ui::Lumora::set_picture_ocr([this](const std::string&, const std::string& name) {
            std::unique_lock<std::mutex> lock(mutex_);
            ++waiting_;
            cv_.wait(lock, [this] { return open_ > 0; });
            --open_;
            --waiting_;
            return "text of " + name;
        });
    }
    // The hook is cleared before the gate opens. 100 openings are far more than the calls a test
    // makes, so one that is still blocked can go on.
    ~GatedOcr() {
        ui::Lumora::set_picture_ocr(nullptr);
        release(100);
    }
    // Wakes all waiters because n may cover several; those that find no opening left go back to
    // sleep.
    void release(int n = 1) {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ += n;
        cv_.notify_all();
    }
    // True from the moment a call reaches the gate until it passes, which tells a test that the
    // OCR of a picture has really begun.
    bool is_waiting() {
        std::lock_guard<std::mutex> lock(mutex_);
        return waiting_ > 0;
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int open_ = 0;
    int waiting_ = 0;
};

// The content need not be an image, because the OCR function is replaced and only sees the name
// and path it is given.
std::filesystem::path picture(const std::filesystem::path& dir, const std::string& name) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << "not really a picture";
    return path;
}

TEST_F(ReaderTest, SeveralPicturesWithOneMissing) {
    GatedOcr ocr;
    open(three);
    const auto a = picture(dir.path(), "a.png");
    const auto b = picture(dir.path(), "b.jpg");
    const auto c = picture(dir.path(), "c.bmp");
    // Created and then removed, so the path has a picture's extension but no file behind it.
    std::filesystem::remove(b);
    // Has to exist before the run starts, so that the summary box at the end is recorded.
    test::MessageBoxRecorder boxes;
    reader->process_multiple_images(
        {wxString(a.string()), wxString(b.string()), wxString(c.string())});
    ASSERT_TRUE(reader->_loading_dialog);
    EXPECT_EQ(reader->_loading_dialog->GetTitle(), "Performing OCR on images...");
    ASSERT_NE(reader->_loading_dialog->progress_bar, nullptr);
    EXPECT_EQ(reader->doc_handler->file_name, "three.txt");  // stays until the result opens

    ASSERT_TRUE(test::wait_until([&] { return ocr.is_waiting(); }));
    // Lets exactly one picture through. One of three done is 33 percent, and the bar then has to
    // stay there while the third picture waits at the gate.
    ocr.release();
    ASSERT_TRUE(test::wait_until([&] {
        return reader->_loading_dialog && reader->_loading_dialog->progress_bar->GetValue() == 33;
    }));
    EXPECT_EQ(reader->_loading_dialog->label->GetLabel(), "Processing image 1 of 3 (33%)");
    // The missing picture failed without moving the bar; the third waits.
    ASSERT_TRUE(test::wait_until([&] { return ocr.is_waiting(); }));
    // Gives queued events 20 ms to run, so that a wrong step of the bar for the missing picture
    // would show before the check.
    test::pump_for(20);
    EXPECT_EQ(reader->_loading_dialog->progress_bar->GetValue(), 33);
    ocr.release();

    // The summary box is the signal to wait for. By then the loading dialog must be gone and the
    // result open, so the checks below do not wait again.
    ASSERT_TRUE(test::wait_until([&] { return !boxes.boxes().empty(); }));
    EXPECT_FALSE(reader->_loading_dialog);
    EXPECT_EQ(reader->GetTitle(), "Lumora Reader - Multi-Image OCR (2 pages)");
    ASSERT_TRUE(reader->doc_handler);
    EXPECT_TRUE(reader->doc_handler->is_ocr_temp);
    // Only the two pictures that were read become pages. The heading belongs to the text of page
    // one and is not a page of its own.
    EXPECT_EQ(reader->doc_handler->total_pages, 2);
    EXPECT_EQ(text(), "=== Multi-Image OCR ===\n\ntext of a.png");
    EXPECT_EQ(boxes.boxes()[0].caption, "OCR Summary");
    const std::string summary = boxes.boxes()[0].message.utf8_string();
    // rfind with position 0 is a starts-with test. The path of the failed picture is looked for
    // separately, after this fixed opening.
    EXPECT_EQ(summary.rfind("Successfully processed 2 pages, but failed to process 1 images: ", 0),
              0u)
        << summary;
    EXPECT_NE(summary.find(b.string()), std::string::npos);
    const auto said = spoken();
    EXPECT_NE(std::find(said.begin(), said.end(), "Performing OCR on images, please wait."),
              said.end());
    EXPECT_EQ(said.back(), "OCR completed, 2 pages processed.");

    // The temporary text file goes when another document replaces it.
    const std::string temp_file = reader->doc_handler->file_path;
    EXPECT_EQ(std::filesystem::path(temp_file).filename().string().rfind("ocr_", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(temp_file));
    // Opening another document replaces doc_handler, which is why the path was copied out of it
    // first.
    reader->open_file(wxString(three.string()));
    EXPECT_FALSE(std::filesystem::exists(temp_file));
}

// A run over several pictures leaves the open document alone until there is a result, so a cancel
// has nothing to restore. Compare CancellingOnePictureLeavesTheReaderEmpty, where the document is
// given up at the start.
TEST_F(ReaderTest, CancellingSeveralPicturesKeepsTheOpenDocument) {
    GatedOcr ocr;
    open(three);
    const auto a = picture(dir.path(), "a.png");
    const auto b = picture(dir.path(), "b.png");
    reader->process_multiple_images({wxString(a.string()), wxString(b.string())});
    ASSERT_TRUE(test::wait_until([&] { return ocr.is_waiting(); }));
    (*sr).clear();
    // The gate is still shut here, so the announcement and the end of the dialog must not depend
    // on the OCR call returning.
    reader->_loading_dialog->Close();
    EXPECT_EQ((*sr).last(), "Operation cancelled.");
    EXPECT_FALSE(reader->_loading_dialog);
    // Lets the blocked call return. A second announcement, different from the one spoken on
    // closing, then marks the end of the run and has to be waited for.
    ocr.release();
    ASSERT_TRUE(test::wait_until([&] { return (*sr).last() == "OCR operation cancelled."; }));
    EXPECT_EQ(reader->doc_handler->file_name, "three.txt");
}

TEST_F(ReaderTest, OnePictureOpensFromItsTemporaryFile) {
    GatedOcr ocr;
    // Opened in advance, so the single OCR call passes without waiting.
    ocr.release();
    open(three);
    const auto photo = picture(dir.path(), "My photo 1.jpg");
    reader->open_file(wxString::FromUTF8(photo.string().c_str()));
    // The answer may be ready by now, yet open_file must come back with the old document gone and
    // no new one in place.
    EXPECT_EQ(reader->doc_handler, nullptr);  // empty while the OCR runs
    ASSERT_TRUE(test::wait_until([&] { return reader->doc_handler != nullptr; }));
    EXPECT_EQ(reader->GetTitle(), "Lumora Reader - My photo 1.jpg (OCR)");
    const std::string name = reader->doc_handler->file_name;
    EXPECT_EQ(name.rfind("ocr_", 0), 0u);
    // The safe form of the picture's name: spaces turned to underscores and the dot dropped, 18
    // characters with ".txt". The title above still shows the original name.
    EXPECT_EQ(name.substr(name.size() - 18), "_My_photo_1jpg.txt");
    EXPECT_EQ(text(), "text of My photo 1.jpg");
    EXPECT_EQ((*sr).last(), "File opened: " + name + ", Page 1 of 1");
    // The document is a temporary OCR file, and the bookshelf command is off for it.
    EXPECT_FALSE(reader->bookshelf_item->IsEnabled());
}

TEST_F(ReaderTest, MixedSelectionIsRefusedAndTheDocumentStays) {
    open(three);
    const auto png = picture(dir.path(), "a.png");
    test::MessageBoxRecorder boxes;
    wxArrayString chosen;
    chosen.Add(three.string());
    chosen.Add(png.string());
    // One text file and one picture: the whole selection is refused with a single box, so neither
    // file is opened and no OCR starts.
    reader->_open_selection(chosen);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].message, "When selecting multiple files, all must be images.");
    EXPECT_EQ(boxes.boxes()[0].caption, "Invalid Selection");
    EXPECT_EQ(boxes.boxes()[0].style, wxOK | wxICON_ERROR);
    EXPECT_EQ(reader->doc_handler->file_name, "three.txt");
    EXPECT_FALSE(reader->_loading_dialog);
}

TEST_F(ReaderTest, CancellingOnePictureLeavesTheReaderEmpty) {
    GatedOcr ocr;
    open(three);
    const auto photo = picture(dir.path(), "photo.png");
    reader->open_file(wxString(photo.string()));
    ASSERT_TRUE(reader->_loading_dialog);
    EXPECT_EQ(reader->_loading_dialog->label->GetLabel(), "Performing OCR on image...");
    // With a single picture there is no count to show, so the dialog has a label but no bar.
    EXPECT_EQ(reader->_loading_dialog->progress_bar, nullptr);
    ASSERT_TRUE(test::wait_until([&] { return ocr.is_waiting(); }));
    // Escape has to cancel just as closing the dialog does in the test with several pictures.
    EXPECT_TRUE(test::send_char_hook(reader->_loading_dialog, WXK_ESCAPE));
    EXPECT_EQ((*sr).last(), "Operation cancelled.");
    EXPECT_FALSE(reader->_loading_dialog);
    ocr.release();
    // Nothing visible should happen, so there is no condition to wait for. The late answer gets
    // 200 ms to arrive and must not open a document.
    test::pump_for(200);
    EXPECT_EQ(reader->doc_handler, nullptr);
    EXPECT_EQ(file_line(), "File: No File Selected");
}

TEST_F(ReaderTest, SoundsGoThroughTheAudioPlayerAndFollowTheMusicSetting) {
    // Stands in for the sound output from before the reader opens, so that players are counted
    // from the first one.
    test::FakeAudioOutput audio;
    AppManager store;
    // SetUp switched music off; it has to be on before the reader opens and turns pages.
    store.save_app_settings({{"music_enabled", true}});
    open(three);
    test::send_char_hook(reader, 'N', wxMOD_ALT);
    test::send_char_hook(reader, 'N', wxMOD_ALT);
    // Two page turns but one player, whose recorded calls must hold "play" twice.
    ASSERT_EQ(audio.players().size(), 1u);  // one page-turn player, kept
    {
        auto flip = audio.players()[0];
        // Player state is read under its lock, and the block ends early so that the lock is not
        // held while the reader goes on.
        std::lock_guard<std::mutex> lock(flip->lock);
        ASSERT_FALSE(flip->calls.empty());
        EXPECT_NE(flip->calls[0].find("Lumora_Sounds/page_flip.wav"), std::string::npos);
        EXPECT_EQ(std::count(flip->calls.begin(), flip->calls.end(), "play"), 2);
    }

    // Several pictures: the loop sound runs until the window is minimised.
    GatedOcr ocr;
    const auto a = picture(dir.path(), "a.png");
    reader->process_multiple_images({wxString(a.string())});
    // The loop sound's player is waited for, not expected at once. It is the second one made,
    // hence index 1 below.
    ASSERT_TRUE(test::wait_until([&] { return audio.players().size() == 2; }));
    auto loop = audio.players()[1];
    {
        std::lock_guard<std::mutex> lock(loop->lock);
        EXPECT_TRUE(loop->loop);
        EXPECT_TRUE(loop->active);
        EXPECT_NE(loop->calls[0].find("loading.mp3"), std::string::npos);
    }
    // The event is built by hand and passed to the dialog's handler, so the test does not depend
    // on a window manager that can minimise windows.
    wxIconizeEvent minimised(reader->_loading_dialog->GetId(), true);
    minimised.SetEventObject(reader->_loading_dialog);
    reader->_loading_dialog->GetEventHandler()->ProcessEvent(minimised);
    {
        std::lock_guard<std::mutex> lock(loop->lock);
        EXPECT_FALSE(loop->active);
    }
    EXPECT_FALSE(reader->loading_playback);
    // Set before the release, because the release is what lets the run finish and the completion
    // sound start.
    audio.set_finish_on_play(true);
    ocr.release();
    // Success plays the completion sound once, with a player of its own.
    ASSERT_TRUE(test::wait_until([&] { return audio.players().size() == 3; }));
    {
        auto done = audio.players()[2];
        std::lock_guard<std::mutex> lock(done->lock);
        EXPECT_NE(done->calls[0].find("done.wav"), std::string::npos);
    }

    // Music off: no sound at all.
    store.save_app_settings({{"music_enabled", false}});
    // Polls until the stored setting reads back as false, so that the reader is not tested against
    // the old value.
    ASSERT_TRUE(test::wait_until([&] {
        const Json s = store.get_settings();
        return s["music_enabled"] == false;
    }));
    // The fake keeps every player made so far in its list, so a new sound player would raise this
    // count.
    const size_t before = audio.players().size();
    reader->open_file(wxString(three.string()));
    test::send_char_hook(reader, 'N', wxMOD_ALT);
    EXPECT_EQ(audio.players().size(), before);
}

}  // namespace
}  // namespace lumora
