// Reader timings under Xvfb (not part of the test command):
//   dbus-run-session -- xvfb-run -a build/bin/reader_timing
// Page turn: Alt+N/Alt+P through the frame's char hook until the new page's
// 3,000 characters are in the text area. Opening: a 500-page PDF until its
// first page is shown.
#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "core/store/app_manager.h"
#include "support/gui/gui_test.h"
#include "support/temp_env.h"
#include "ui/main_window.h"

namespace lumora {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// Repeats a 54-byte line until 3,000 bytes are reached, then cuts to size: for a one-digit n, 56
// lines make 3,024 bytes and the last 24 are dropped.
std::string page_of(int n) {
    std::string page;
    while (page.size() < 3000) {
        page += "Page " + std::to_string(n) + " line of the reading benchmark, words and more.\n";
    }
    return page.substr(0, 3000);
}

// Saves the music setting before the window is built, so the store already holds it when the
// reader starts.
void turn_pages(bool music) {
    AppManager store;
    store.save_app_settings({{"music_enabled", music}});
    test::pump_for(50);
    test::TempDir dir;
    const auto path = dir.path() / "turns.txt";
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the reader opens it.
    std::ofstream(path) << page_of(1) << "\n===LUMORA_IMAGE_PAGE===\n"
                        << page_of(2) << "\n===LUMORA_IMAGE_PAGE===\n"
                        << page_of(3);
    auto* reader = new ui::Lumora(nullptr, path.string());
    test::pump_for(100);
    std::vector<Ms> turns, painted;
    for (int i = 0; i < 200; ++i) {
        // Two turns forward, two back: i = 0 and 1 send N, 2 and 3 send P, so from page 1 the
        // pages run 2, 3, 2, 1 and no turn runs past an end.
        const int key = (i / 2) % 2 == 0 ? 'N' : 'P';
        const auto start = Clock::now();
        test::send_char_hook(reader, key, wxMOD_ALT);
        turns.push_back(Clock::now() - start);
        // Update() repaints at once instead of waiting for the event loop, so the second figure,
        // measured from the same start, holds the first plus the painting.
        reader->text_area->Update();
        painted.push_back(Clock::now() - start);
        test::pump_events();
    }
    EXPECT_GE(reader->text_area->GetValue().size(), 2900u);
    std::printf("page turn (music %s): median %.2f ms to the new text, %.2f ms painted\n",
                music ? "on" : "off", test::median_ms(turns), test::median_ms(painted));
    reader->Destroy();
    test::pump_for(50);
}

TEST(ReaderTiming, PageTurn) {
    turn_pages(false);
    turn_pages(true);
}

TEST(ReaderTiming, OpenA500PagePdf) {
    test::TempDir dir;
    const auto path = dir.path() / "book.pdf";
    {
        cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 595, 842);
        cairo_t* cr = cairo_create(pdf);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        for (int p = 1; p <= 500; ++p) {
            for (int line = 0; line < 40; ++line) {
                cairo_move_to(cr, 50, 60 + line * 18);
                const std::string text = "Page " + std::to_string(p) + ", line " +
                                         std::to_string(line) + " of a long book for timing.";
                cairo_show_text(cr, text.c_str());
            }
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
        // Dropping the last reference makes cairo finish the PDF, which has to happen before
        // open_file reads it.
        cairo_surface_destroy(pdf);
    }
    auto* reader = new ui::Lumora(nullptr);
    test::pump_for(100);
    std::vector<Ms> opens;
    for (int i = 0; i < 15; ++i) {
        const auto start = Clock::now();
        // One reader opens the book 15 times, so each pass after the first also replaces the
        // document opened before it.
        reader->open_file(path.string());
        opens.push_back(Clock::now() - start);
        test::pump_events();
    }
    // A quick failure to open would otherwise pass for a good time.
    EXPECT_EQ(reader->file_name_label->GetLabel(), "File: book.pdf | Page 1 of 500");
    std::printf("open 500-page PDF (%.1f MB): median %.1f ms to page 1 shown\n",
                std::filesystem::file_size(path) / 1e6, test::median_ms(opens));
    reader->Destroy();
    test::pump_for(50);
}

}  // namespace
}  // namespace lumora
