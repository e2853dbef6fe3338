/*
 * Checks how a PDF becomes a map of page texts, and that a page drawn in bands matches MuPDF's
 * single-pass picture. The ReadPdfFile tests write small PDFs to a temporary directory, where an
 * empty string makes a page without text that has to go to the OCR service, then compare the map
 * and the recorded uploads. The last test uses cairo and MuPDF directly: it draws a dense page,
 * renders it both ways and compares the samples.
 */
#include "core/formats/read_pdf_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ocr_support.h"
#include "support/pdf_fixture.h"
#include "support/service_fixture.h"

namespace lumora {
namespace {

using test::Reply;

using test::make_pdf;

class ReadPdfFile : public test::ServiceTest {
  protected:
    test::TempDir dir;
};

TEST_F(ReadPdfFile, TextPagesWithOneScannedPage) {
    service.reply("/extract.php", Reply{.body = R"({"text": "  scanned words "})"});
    const auto pdf = make_pdf(dir.path() / "a.pdf", {"First page", "", "Third page"});
    const auto pages = read_pdf_file(pdf);
    EXPECT_EQ(pages, (std::map<int, std::string>{
                         {1, "First page"}, {2, "scanned words"}, {3, "Third page"}}));
    // Pages one and three have text of their own, so only page two may cost a request. Its file
    // name carries the page number, counted from 1.
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].parts.size(), 1u);
    EXPECT_EQ(requests[0].parts[0].file_name, "page_2.jpg");
    EXPECT_EQ(requests[0].parts[0].content_type, "image/jpeg");
    // Rendered at 72 dpi: one pixel per point.
    EXPECT_EQ(test::jpeg_size(requests[0].parts[0].data), std::make_pair(200, 100));
}

// The first page decides for the whole file: when it has no text, even the page that has some is
// uploaded. The results are joined under key 1, each followed by a blank line. An error message
// takes the place of a page's text and does not stop the next page from being sent.
TEST_F(ReadPdfFile, ScannedFirstPageSendsEveryPageIntoPageOne) {
    service.reply("/extract.php", Reply{.status = 500});
    const auto pdf = make_pdf(dir.path() / "s.pdf", {"", "Text page"});
    const auto pages = read_pdf_file(pdf);
    EXPECT_EQ(pages, (std::map<int, std::string>{{1,
                                                  "OCR failed. Please try again later.\n\n"
                                                  "OCR failed. Please try again later.\n\n"}}));
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].parts[0].file_name, "page_1.jpg");
    EXPECT_EQ(requests[1].parts[0].file_name, "page_2.jpg");
}

TEST_F(ReadPdfFile, UnreadableFileGivesTheErrorPage) {
    const std::map<int, std::string> error{
        {1, "Error processing PDF. Please Check your internet connection."}};
    // A missing file and a file that is no PDF give the same single page, and neither reaches the
    // service.
    EXPECT_EQ(read_pdf_file((dir.path() / "missing.pdf").string()), error);
    std::ofstream(dir.path() / "junk.pdf") << "not a pdf at all";
    EXPECT_EQ(read_pdf_file((dir.path() / "junk.pdf").string()), error);
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace lumora

#include <mupdf/fitz.h>

#include "core/ocr/pdf_page_image.h"

namespace lumora {
namespace {

// Large pages are drawn in bands on several threads; the picture must be
// MuPDF's own single-pass rendering. (A context without locks cannot be
// cloned and is drawn in one pass.)
TEST(PdfPageImage, BandedRenderingMatchesMupdf) {
    test::TempDir dir;
    // An A4 page whose text runs from top to bottom, across every band edge.
    const auto path = (dir.path() / "a4.pdf").string();
    {
        cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), 595, 842);
        cairo_t* cr = cairo_create(s);
        cairo_set_font_size(cr, 11);
        for (int y = 20; y < 842; y += 13) {
            cairo_move_to(cr, 30, y);
            cairo_show_text(cr, "Every line crosses no band edge or one, gjpqy");
        }
        // A bar over the full height, which every band has to continue at the same place.
        cairo_rectangle(cr, 300, 0, 3, 842);
        cairo_fill(cr);
        // A scanned picture over the whole page, painted with interpolation.
        cairo_surface_t* scan = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 401, 997);
        cairo_t* sc = cairo_create(scan);
        cairo_set_source_rgb(sc, 1, 1, 1);
        cairo_paint(sc);
        cairo_set_source_rgb(sc, 0.2, 0.2, 0.2);
        // The bars shift sideways by y % 13, so neighbouring ones differ and a band taken from the
        // wrong height shows up in the comparison.
        for (int y = 5; y < 997; y += 9)
            cairo_rectangle(sc, 5 + y % 13, y, 300, 4);
        cairo_fill(sc);
        cairo_destroy(sc);
        cairo_save(cr);
        // Stretches 401 by 997 pixels to the page's 595 by 842 points. The factors, about 1.48 and
        // 0.84, are not whole numbers, so samples have to be interpolated.
        cairo_scale(cr, 595.0 / 401, 842.0 / 997);
        cairo_set_source_surface(cr, scan, 0, 0);
        // Half transparent, so that the text and the bar beneath stay part of the comparison.
        cairo_paint_with_alpha(cr, 0.5);
        cairo_restore(cr);
        cairo_surface_destroy(scan);
        // cairo completes the PDF when its surface is finished, so the context and the surface
        // must both be released before MuPDF opens the file.
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
    // Band threads clone the context, which needs MuPDF's locks.
    static std::mutex locks[FZ_LOCK_MAX];
    // MuPDF takes plain function pointers, so these lambdas cannot capture; they reach the mutexes
    // because the array is static.
    fz_locks_context lock_fns{nullptr, [](void*, int i) { locks[i].lock(); },
                              [](void*, int i) { locks[i].unlock(); }};
    fz_context* ctx = fz_new_context(nullptr, &lock_fns, FZ_STORE_DEFAULT);
    fz_register_document_handlers(ctx);
    fz_document* doc = fz_open_document(ctx, path.c_str());
    fz_page* page = fz_load_page(ctx, doc, 0);
    // The reference picture, drawn in one pass at 300 / 72 pixels per point, so 595 points become
    // roughly 2480 pixels. The final 0 asks for no alpha channel, which leaves three components.
    fz_pixmap* pix = fz_new_pixmap_from_page(ctx, page, fz_scale(300 / 72.0f, 300 / 72.0f),
                                             fz_device_rgb(ctx), 0);
    const auto banded = render_page_png(ctx, page, 300.0f);
    ASSERT_TRUE(banded);
    // The PNG is decoded again so that pixels are compared and not file bytes, which depend on the
    // compression.
    fz_buffer* buf = fz_new_buffer_from_copied_data(
        ctx, reinterpret_cast<const unsigned char*>(banded->data()), banded->size());
    fz_image* image = fz_new_image_from_buffer(ctx, buf);
    fz_pixmap* got = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
    // These must stop the test on a mismatch: the loop below walks both pictures with the size of
    // pix and would read outside a smaller one.
    ASSERT_EQ(fz_pixmap_width(ctx, got), fz_pixmap_width(ctx, pix));
    ASSERT_EQ(fz_pixmap_height(ctx, got), fz_pixmap_height(ctx, pix));
    ASSERT_EQ(fz_pixmap_components(ctx, got), 3);
    // Interpolated pictures may round differently in a band (by a few
    // levels); anything more is a misplaced or missing band.
    int worst = 0;
    for (int y = 0; y < fz_pixmap_height(ctx, pix); ++y) {
        // Each picture uses its own stride, since the two may pad their rows differently.
        const unsigned char* a = fz_pixmap_samples(ctx, pix) + y * fz_pixmap_stride(ctx, pix);
        const unsigned char* b = fz_pixmap_samples(ctx, got) + y * fz_pixmap_stride(ctx, got);
        for (int i = 0; i < fz_pixmap_width(ctx, pix) * 3; ++i)
            worst = std::max(worst, std::abs(a[i] - b[i]));
    }
    EXPECT_LE(worst, 4);
    // Everything here was made with ctx and needs it to be released, so the context goes last.
    fz_drop_pixmap(ctx, got);
    fz_drop_image(ctx, image);
    fz_drop_buffer(ctx, buf);
    fz_drop_pixmap(ctx, pix);
    fz_drop_page(ctx, page);
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
}

}  // namespace
}  // namespace lumora
