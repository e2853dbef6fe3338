// The reader window as a keyboard user meets it: what it shows and says.
#include <wx/textctrl.h>

#include <condition_variable>
#include <mutex>

#include "core/document/document_handler.h"
#include "reader_fixture.h"
#include "support/log_capture.h"
#include "ui/page_ocr.h"

namespace lumora {
namespace {

using test::ReaderTest;

TEST_F(ReaderTest, OpeningShowsTheFirstPageAndAnnouncesIt) {
    open(three);
    EXPECT_EQ(file_line(), "File: three.txt | Page 1 of 3");
    EXPECT_EQ(reader->file_name_label->GetToolTipText(), "File: three.txt | Page 1 of 3");
    EXPECT_EQ(text(), "First page text.");
    EXPECT_EQ(reader->GetTitle(), "Lumora Reader - three.txt");
    EXPECT_FALSE(reader->prev_button->IsEnabled());
    EXPECT_TRUE(reader->next_button->IsEnabled());
    // The page is announced before the file line, and the list is compared whole, so a missing,
    // extra or reordered announcement fails here.
    EXPECT_EQ(spoken(),
              (std::vector<std::string>{"Page 1", "File opened: three.txt, Page 1 of 3"}));
    EXPECT_TRUE(reader->bookshelf_item->IsEnabled());
    EXPECT_EQ(reader->bookshelf_item->GetItemLabel(), "Save to Library\tAlt+L");
}

TEST_F(ReaderTest, AltNAndAltPTurnPagesAndStopSilentlyAtTheEnds) {
    open(three);
    (*sr).clear();
    // send_char_hook returns true when the reader took the key itself, and false when the key goes
    // on to the menus or the text area.
    EXPECT_TRUE(test::send_char_hook(reader, 'N', wxMOD_ALT));
    EXPECT_EQ(text(), "Second page text.");
    EXPECT_EQ(file_line(), "File: three.txt | Page 2 of 3");
    EXPECT_TRUE(reader->prev_button->IsEnabled());
    test::send_char_hook(reader, 'N', wxMOD_ALT);
    EXPECT_EQ(text(), "Third page text.");
    EXPECT_FALSE(reader->next_button->IsEnabled());
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Page 2", "Page 3"}));

    test::send_char_hook(reader, 'N', wxMOD_ALT);  // last page: nothing at all
    EXPECT_EQ(text(), "Third page text.");
    EXPECT_EQ(spoken().size(), 2u);

    test::send_char_hook(reader, 'P', wxMOD_ALT);
    test::send_char_hook(reader, 'P', wxMOD_ALT);
    EXPECT_EQ(text(), "First page text.");
    EXPECT_FALSE(reader->prev_button->IsEnabled());
    test::send_char_hook(reader, 'P', wxMOD_ALT);
    // Two presses go back from page 3 to 2 and then 1, and the third adds nothing, so the list
    // ends at "Page 1".
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Page 2", "Page 3", "Page 2", "Page 1"}));
}

TEST_F(ReaderTest, KeysOfOtherCommandsPassOrSayTheyAreNotBuilt) {
    open(three);
    (*sr).clear();
    // Menu mnemonics and plain keys go on to the menus and the text area.
    EXPECT_FALSE(test::send_char_hook(reader, 'F', wxMOD_ALT));
    EXPECT_FALSE(test::send_char_hook(reader, 'R', wxMOD_ALT));
    EXPECT_FALSE(test::send_char_hook(reader, 'N'));
    EXPECT_FALSE(test::send_char_hook(reader, 'O', wxMOD_CONTROL));
    EXPECT_TRUE(spoken().empty());
    // Shift makes the difference: Alt+R was passed on above, while Alt+Shift+R is a command of its
    // own and is taken even though it only speaks a notice.
    EXPECT_TRUE(test::send_char_hook(reader, 'R', wxMOD_ALT | wxMOD_SHIFT));
    EXPECT_EQ((*sr).last(), "OCR scan is not available yet.");
    EXPECT_TRUE(test::send_char_hook(reader, 'W', wxMOD_ALT | wxMOD_SHIFT));
    EXPECT_EQ((*sr).last(), "RivuZozed is not available yet.");
    EXPECT_TRUE(test::send_char_hook(reader, 'W', wxMOD_CONTROL | wxMOD_SHIFT));
    EXPECT_EQ((*sr).last(), "DuviVovuv is not available yet.");
}

TEST_F(ReaderTest, FontSizeRunsFrom7To41InStepsOfTwo) {
    open(three);
    (*sr).clear();
    // The first message is for 17, so the size starts at 15, and 13 steps of two reach 41. The
    // 14th press meets the limit and must neither change the size nor speak, hence 13 messages for
    // 14 presses.
    for (int i = 0; i < 14; ++i)
        test::send_char_hook(reader, '=', wxMOD_CONTROL);
    EXPECT_EQ(reader->current_font_size, 41);
    auto said = spoken();
    ASSERT_EQ(said.size(), 13u);
    EXPECT_EQ(said.front(), "Font size 17 pixels");
    EXPECT_EQ(said.back(), "Font size 41 pixels");
    // The style is read back from the text area, since the stored size alone would not show that
    // the font was applied to the text.
    wxTextAttr style;
    ASSERT_TRUE(reader->text_area->GetStyle(0, style));
    EXPECT_EQ(style.GetFont().GetPointSize(), 41);

    (*sr).clear();
    // From 41 down to 7 is 34, or 17 steps of two, so the last three of the 20 presses are silent.
    for (int i = 0; i < 20; ++i)
        test::send_char_hook(reader, '-', wxMOD_CONTROL);
    EXPECT_EQ(reader->current_font_size, 7);
    said = spoken();
    ASSERT_EQ(said.size(), 17u);
    EXPECT_EQ(said.back(), "Font size 7 pixels");
    test::send_char_hook(reader, WXK_NUMPAD_ADD, wxMOD_CONTROL);
    EXPECT_EQ(reader->current_font_size, 9);
}

TEST_F(ReaderTest, EscapeAsksOrClosesByTheSetting) {
    AppManager store;
    store.save_app_settings({{"confirm_exit_enabled", true}});
    open(three);
    {
        test::MessageBoxRecorder boxes(wxNO);
        test::send_char_hook(reader, WXK_ESCAPE);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].message, "Are you sure you want to exit Lumora Reader?");
        EXPECT_EQ(boxes.boxes()[0].caption, "Confirm Exit");
        // wxWidgets defers the deletion of a closed frame to the event loop, so events are run for
        // a moment before concluding that answering no kept the window alive.
        test::pump_for(10);
        EXPECT_FALSE(destroyed);
    }
    {
        test::MessageBoxRecorder boxes(wxYES);
        test::send_char_hook(reader, WXK_ESCAPE);
        EXPECT_TRUE(test::wait_until([&] { return destroyed; }, 2000));
    }
    store.save_app_settings({{"confirm_exit_enabled", false}});
    // The flag is still true from the first reader, and left that way it could end the wait below
    // before the second reader has closed.
    destroyed = false;
    open(three);
    test::MessageBoxRecorder boxes;
    test::send_char_hook(reader, WXK_ESCAPE);
    EXPECT_TRUE(test::wait_until([&] { return destroyed; }, 2000));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ReaderTest, ClosingShowsTheWindowThatWasHiddenForIt) {
    auto* hidden = new wxFrame(nullptr, wxID_ANY, "library");
    // The third argument is the window to bring back on closing. The reader is created by hand to
    // pass it, so the destroy handler has to be bound here too.
    reader = new ui::Lumora(nullptr, wxString::FromUTF8(three.string().c_str()), hidden);
    reader->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        // Destroy events of child controls travel up to the frame, so only the event of the reader
        // itself may set the flag.
        if (e.GetEventObject() == reader)
            destroyed = true;
        e.Skip();
    });
    EXPECT_FALSE(hidden->IsShown());
    reader->Close();
    EXPECT_TRUE(test::wait_until([&] { return destroyed; }, 2000));
    EXPECT_TRUE(hidden->IsShown());
    hidden->Destroy();
}

// Page OCR started by the reader, answered by the test when it chooses.
struct PendingOcr {
    struct Call {
        int page;
        std::function<void(int, const std::string&)> done;
    };
    std::vector<Call> calls;
    ui::PageOcrStarter previous;
    PendingOcr() {
        // page_ocr() gives a reference to one shared starter. Its value is kept here and put back
        // by the destructor, so that later tests do not call into a PendingOcr that is gone.
        previous = ui::page_ocr();
        ui::page_ocr() = [this](DocumentHandler&, int page,
                                std::function<void(int, const std::string&)> done) {
            // Storing the callback instead of calling it leaves the page waiting until the test
            // answers, which lets the test turn pages or swap the document first.
            calls.push_back({page, std::move(done)});
        };
    }
    ~PendingOcr() { ui::page_ocr() = previous; }
};

TEST_F(ReaderTest, PageNeedingOcrWaitsAndLateResultsKeepTheOtherPage) {
    PendingOcr ocr;
    // One character eleven times in a row is judged garbled: OCR is required.
    const auto doc = test::write_pages(dir.path(), "scan.txt",
                                       {"Cover page.", "xxxxxxxxxxxxxxxxxxxxxxxx", "Back page."});
    open(doc);
    test::send_char_hook(reader, 'N', wxMOD_ALT);
    EXPECT_EQ(text(), "Performing OCR, please wait...");
    EXPECT_EQ(file_line(), "File: scan.txt | Page 2 of 3");
    ASSERT_EQ(ocr.calls.size(), 1u);
    EXPECT_EQ(ocr.calls[0].page, 2);
    ocr.calls[0].done(2, "Recognised page two.");
    EXPECT_EQ(text(), "Recognised page two.");

    // Turned away before the answer: the other page keeps its text.
    test::send_char_hook(reader, 'P', wxMOD_ALT);
    // Coming back to page 2 starts OCR again, as the count of two shows: the text recognised
    // earlier is not reused.
    test::send_char_hook(reader, 'N', wxMOD_ALT);
    ASSERT_EQ(ocr.calls.size(), 2u);
    test::send_char_hook(reader, 'N', wxMOD_ALT);
    ocr.calls[1].done(2, "Late page two.");
    EXPECT_EQ(text(), "Back page.");

    // An answer for a document that has been replaced is dropped.
    test::send_char_hook(reader, 'P', wxMOD_ALT);
    ASSERT_EQ(ocr.calls.size(), 3u);
    reader->open_file(wxString::FromUTF8(doc.string().c_str()));
    // The handler is moved directly while the window still shows the cover. The old answer is also
    // for page 2, so a check of the page number alone would let it through and overwrite the cover
    // text.
    reader->doc_handler->navigate_to(2);
    ocr.calls[2].done(2, "From the old document.");
    EXPECT_EQ(text(), "Cover page.");
}

TEST_F(ReaderTest, MissingPathEmptiesTheReader) {
    open(three);
    test::MessageBoxRecorder boxes;
    reader->open_file("/nonexistent/lost.pdf");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].message, "File does not exist:\n/nonexistent/lost.pdf");
    EXPECT_EQ(boxes.boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.boxes()[0].style, wxOK | wxICON_ERROR);
    EXPECT_EQ(reader->doc_handler, nullptr);
    EXPECT_EQ(file_line(), "File: No File Selected");
    EXPECT_EQ(text(), "");
    EXPECT_FALSE(reader->bookshelf_item->IsEnabled());
    (*sr).clear();
    // With no document the key must do nothing and say nothing, even though doc_handler is null.
    test::send_char_hook(reader, 'N', wxMOD_ALT);
    EXPECT_TRUE(spoken().empty());
}

TEST_F(ReaderTest, UnreadableDocumentIsReportedAndTheReaderEmptied) {
    open(three);
    const auto broken = dir.path() / "broken.pdf";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the reader opens the file.
    std::ofstream(broken) << "this is no PDF at all";
    test::LogCapture log;
    test::MessageBoxRecorder boxes;
    reader->open_file(wxString(broken.string()));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].message, "Failed to open file.");
    EXPECT_EQ(boxes.boxes()[0].caption, "Error");
    bool logged = false;
    // Searching with rfind from position 0 tests for a prefix; whatever follows it in the log line
    // is left open.
    for (const auto& line : log.lines())
        logged |= line.rfind("Failed to open file: ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(reader->doc_handler, nullptr);
    EXPECT_EQ(reader->reading_manager, nullptr);
    EXPECT_EQ(file_line(), "File: No File Selected");
}

TEST_F(ReaderTest, DocumentOfNoPagesShowsPageZeroOfZero) {
    const auto odd = dir.path() / "sheet.xls";
    std::ofstream(odd) << "old spreadsheet";
    open(odd);
    EXPECT_EQ(file_line(), "File: sheet.xls | Page 0 of 0");
    EXPECT_FALSE(reader->prev_button->IsEnabled());
    EXPECT_FALSE(reader->next_button->IsEnabled());
    EXPECT_EQ(spoken(), (std::vector<std::string>{"File opened: sheet.xls, Page 1 of 0"}));
}

TEST_F(ReaderTest, EmptyReaderStartsWithTheLibraryItemDisabledAndFocusInTheText) {
    open();
    EXPECT_EQ(reader->GetTitle(), "Lumora Reader");
    EXPECT_EQ(file_line(), "File: No File Selected");
    EXPECT_FALSE(reader->bookshelf_item->IsEnabled());
    EXPECT_TRUE(test::wait_until([&] { return wxWindow::FindFocus() == reader->text_area; }, 2000));
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {
using test::ReaderTest;
TEST_F(ReaderTest, ShiftTabFromTheTextReachesTheFileLine) {
    open(three);
    reader->text_area->SetFocus();
    test::pump_for(20);
    // Navigate with IsBackward moves the focus as Shift+Tab would. The file line must accept focus
    // for this, which a plain wxStaticText does not.
    reader->text_area->Navigate(wxNavigationKeyEvent::IsBackward);
    EXPECT_TRUE(
        test::wait_until([&] { return wxWindow::FindFocus() == reader->file_name_label; }, 2000));
}
}  // namespace
}  // namespace lumora
