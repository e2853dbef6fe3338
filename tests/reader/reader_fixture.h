/*
 * Gives reader tests a window, a three-page text file in a temporary directory and a record of
 * what was spoken. SetUp stores the settings and writes the file; the test itself calls open when
 * it is ready, and TearDown destroys the window unless that has already happened. One reader is
 * tracked at a time, and the helpers read from it, so open must come before them.
 */
#pragma once
// A reader frame on a fixture document, with announcements recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/store/app_manager.h"
#include "support/gui/gui_test.h"
#include "support/gui/recording_screen_reader.h"
#include "support/temp_env.h"
#include "ui/main_window.h"

namespace lumora::test {

// Writes a text file whose pages are the given texts (the image-page form).
inline std::filesystem::path write_pages(const std::filesystem::path& dir, const std::string& name,
                                         const std::vector<std::string>& pages) {
    // The marker goes only between pages: three texts get two markers, and one text gets none.
    std::string text;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            text += "\n===LUMORA_IMAGE_PAGE===\n";
        text += pages[i];
    }
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

class ReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppManager store;
        // Keeps sounds out of the tests, and the exit question too, which would wait for an
        // answer.
        store.save_app_settings({{"music_enabled", false}, {"confirm_exit_enabled", false}});
        three = write_pages(dir.path(), "three.txt",
                            {"First page text.", "Second page text.", "Third page text."});
    }
    void TearDown() override {
        // A window that is already gone must not be destroyed through the stale pointer.
        if (reader && !destroyed)
            reader->Destroy();
        // wxWidgets puts off deleting a top-level window until events run, so they are pumped
        // while the fixture still exists.
        pump_for(10);
    }
    // Opens a reader on path (none: an empty reader) and tracks its end.
    ui::Lumora* open(const std::filesystem::path& path = {}) {
        reader = new ui::Lumora(nullptr, wxString::FromUTF8(path.string().c_str()));
        reader->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
            // Destroy events of child windows can travel up to this handler too, so only the
            // frame's own counts.
            if (e.GetEventObject() == reader)
                destroyed = true;
            e.Skip();
        });
        pump_events();
        return reader;
    }
    wxString text() const { return reader->text_area->GetValue(); }
    wxString file_line() const { return reader->file_name_label->GetLabel(); }
    std::vector<std::string> spoken() { return (*sr).spoken(); }

    ScopedRecordingScreenReader sr;
    TempDir dir;
    std::filesystem::path three;
    ui::Lumora* reader = nullptr;
    bool destroyed = false;
};

}  // namespace lumora::test
