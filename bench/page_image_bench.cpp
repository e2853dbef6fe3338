// The page-image step of OCR: an A4 PDF page rendered at 300 dpi and encoded
// as JPEG, on a worker's own MuPDF context and handle as a scan does it
// (kind 0 text, 1 lossless scan, 2 JPEG scan); the JPEG encoding alone; and a
// text page drawn for OCR. Target: the A4 JPEG <= 150 ms.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <mupdf/fitz.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/document/mupdf_document.h"
#include "core/ocr/page_image.h"
#include "core/ocr/pdf_page_image.h"

namespace {

constexpr double a4_width = 595.0, a4_height = 842.0;

const char* const prose =
    "The quick brown fox jumps over the lazy dog while the reader listens to every line. ";

// kind 0: a page of text; kind 1: a scanned page (a 300-dpi picture kept
// losslessly, Flate); kind 2: the same picture embedded as a JPEG, as most
// scanners write it.
std::string make_a4_pdf(const std::filesystem::path& dir, int kind) {
    const std::string path = (dir / ("page" + std::to_string(kind) + ".pdf")).string();
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), a4_width, a4_height);
    cairo_t* cr = cairo_create(pdf);
    if (kind == 0) {
        cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        for (int line = 0; line < 60; ++line) {
            cairo_move_to(cr, 40, 50 + line * 12.5);
            cairo_show_text(cr, prose);
        }
    } else {
        const int w = 2480, h = 3508;
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* ic = cairo_create(img);
        cairo_set_source_rgb(ic, 1, 1, 1);
        cairo_paint(ic);
        cairo_set_source_rgb(ic, 0.1, 0.1, 0.1);
        for (int y = 200; y < h - 200; y += 50) {
            for (int x = 200; x < w - 200; x += 37)
                cairo_rectangle(ic, x, y, 25, 30);
        }
        cairo_fill(ic);
        cairo_destroy(ic);
        if (kind == 2) {
            // cairo embeds the JPEG bytes as they are when they are attached.
            lumora::RgbImage rgb{w, h, std::vector<unsigned char>(size_t(w) * h * 3)};
            cairo_surface_flush(img);
            const unsigned char* data = cairo_image_surface_get_data(img);
            const int stride = cairo_image_surface_get_stride(img);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const unsigned char v = data[size_t(y) * stride + x * 4];
                    for (int c = 0; c < 3; ++c)
                        rgb.pixels[(size_t(y) * w + x) * 3 + c] = v;
                }
            }
            static std::string jpeg;
            jpeg = *lumora::encode_jpeg(rgb);
            cairo_surface_set_mime_data(img, CAIRO_MIME_TYPE_JPEG,
                                        reinterpret_cast<const unsigned char*>(jpeg.data()),
                                        jpeg.size(), nullptr, nullptr);
        }
        cairo_scale(cr, a4_width / w, a4_height / h);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(img);
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(pdf);
    return path;
}

void BM_PdfPageJpeg300(benchmark::State& state) {
    char tmpl[] = "/tmp/lumora_bench_XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    lumora::MupdfDocument doc(make_a4_pdf(dir, static_cast<int>(state.range(0))));
    size_t bytes = 0;
    for (auto _ : state) {
        fz_context* ctx = nullptr;
        {
            std::lock_guard<std::mutex> hold(doc.context_lock());
            ctx = fz_clone_context(doc.context());
        }
        fz_document* own = doc.open_handle(ctx);
        const auto jpeg = lumora::render_document_page_jpeg(ctx, own, 0, 300.0f);
        fz_drop_document(ctx, own);
        fz_drop_context(ctx);
        if (!jpeg)
            state.SkipWithError("rendering failed");
        bytes = jpeg ? jpeg->size() : 0;
    }
    state.counters["jpeg_kB"] = static_cast<double>(bytes) / 1024.0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PdfPageJpeg300)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The JPEG encoding alone of a 300-dpi A4 picture (2480 x 3508).
void BM_JpegEncodeA4(benchmark::State& state) {
    lumora::RgbImage rgb{2480, 3508, std::vector<unsigned char>(size_t(2480) * 3508 * 3, 255)};
    for (size_t i = 0; i < rgb.pixels.size(); i += 97)
        rgb.pixels[i] = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lumora::encode_jpeg(rgb));
}
BENCHMARK(BM_JpegEncodeA4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_TextPageJpeg(benchmark::State& state) {
    std::string text;
    for (int line = 0; line < 50; ++line)
        text += std::string(prose) + "\n";
    for (auto _ : state) {
        const auto picture = lumora::draw_text_page(text, true);
        benchmark::DoNotOptimize(picture ? lumora::encode_jpeg(*picture) : std::nullopt);
    }
}
BENCHMARK(BM_TextPageJpeg)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
