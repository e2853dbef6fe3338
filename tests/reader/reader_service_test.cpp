// The reader against the fake OCR service: a PDF whose middle page is a scan.
#include <cairo-pdf.h>

#include "core/document/document_handler.h"
#include "reader_fixture.h"
#include "support/fake_service.h"

namespace lumora {
namespace {

using test::ReaderTest;

// Three pages: text, a picture without any text (a scan), text.
std::filesystem::path write_scanned_middle_pdf(const std::filesystem::path& dir) {
    const auto path = dir / "scanned.pdf";
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 595, 842);
    cairo_t* cr = cairo_create(pdf);
    auto text_page = [&](const char* text) {
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 18);
        cairo_move_to(cr, 72, 100);
        cairo_show_text(cr, text);
        cairo_show_page(cr);
    };
    text_page("Cover page of the book.");
    cairo_surface_t* scan = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 100);
    cairo_t* ink = cairo_create(scan);
    cairo_set_source_rgb(ink, 1, 1, 1);
    cairo_paint(ink);
    cairo_set_source_rgb(ink, 0, 0, 0);
    cairo_rectangle(ink, 20, 40, 160, 8);
    cairo_fill(ink);
    cairo_destroy(ink);
    cairo_set_source_surface(cr, scan, 72, 72);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_surface_destroy(scan);
    text_page("Back page of the book.");
    cairo_destroy(cr);
    cairo_surface_destroy(pdf);
    return path;
}

TEST_F(ReaderTest, ScannedPageIsReadByTheServiceAndLateResultsStayOffOtherPages) {
    test::FakeService service;
    test::Reply reply;
    reply.body = R"({"text": "Recognised scan text."})";
    reply.delay = std::chrono::milliseconds(400);
    service.reply("/extract.php", reply);
    test::ScopedEnv url("LUMORA_SERVICE_URL", service.base_url());
    const auto pdf = write_scanned_middle_pdf(dir.path());

    open(pdf);
    EXPECT_EQ(text(), "Cover page of the book.");
    test::send_char_hook(reader, 'N', wxMOD_ALT);
    EXPECT_EQ(text(), "Performing OCR, please wait...");
    EXPECT_EQ(file_line(), "File: scanned.pdf | Page 2 of 3");
    // Turned away before the answer: the back page keeps its text.
    test::send_char_hook(reader, 'N', wxMOD_ALT);
    EXPECT_EQ(text(), "Back page of the book.");
    ASSERT_TRUE(test::wait_until([&] { return service.requests().size() == 1; }, 10000));
    test::pump_for(800);
    EXPECT_EQ(text(), "Back page of the book.");
    EXPECT_EQ(service.requests()[0].path, "/extract.php");

    // Back on the page: the cached text, no second request.
    test::send_char_hook(reader, 'P', wxMOD_ALT);
    EXPECT_EQ(text(), "Recognised scan text.");
    EXPECT_EQ(service.requests().size(), 1u);

    // Shown while waiting on the page itself: the answer replaces the waiting text.
    reply.body = R"({"text": "Second reading."})";
    service.reply("/extract.php", reply);
    reader->doc_handler->session_ocr_cache.clear();
    reader->doc_handler->ocr_cache = Json::object();
    reader->update_page_content();
    EXPECT_EQ(text(), "Performing OCR, please wait...");
    EXPECT_TRUE(test::wait_until([&] { return text() == "Second reading."; }, 10000));
}

}  // namespace
}  // namespace lumora
