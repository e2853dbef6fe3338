/*
 * Renders PDF pages with MuPDF into RGB pixmaps and encodes them as JPEG or PNG, extracts a page's
 * plain text, and sends a rendered page to OCR. Small pages are drawn in one pass; large ones are
 * recorded as a display list that several threads replay into separate rows of one pixmap, with
 * the single pass as fallback. MuPDF reports errors by longjmp, so its calls sit in fz_try blocks
 * and failures travel on as null pointers, then as nullopt. Each helper that returns a MuPDF
 * object hands its ownership to the caller, who has to drop it.
 */
#include "core/ocr/pdf_page_image.h"

#include <mupdf/fitz.h>

#include <thread>
#include <vector>

#include "core/document/mupdf_guard.h"
#include "core/ocr/ocr_api.h"
#include "core/ocr/page_image.h"

namespace lumora {
namespace {

enum class Format { jpeg, png };

// Pages of more pixels than this are drawn in bands on several threads: a
// scanned A4 page at 300 dpi spends most of its time painting its picture.
constexpr long long band_threshold = 4'000'000;
// Also the number of threads and cloned contexts used for one page.
constexpr int band_count = 4;

// Kept free of C++ objects with destructors: fz_try unwinds with longjmp.
fz_pixmap* render_whole(fz_context* ctx, fz_page* page, float dpi) {
    // Volatile because it is assigned inside fz_try and read after a possible longjmp, which may
    // otherwise restore a stale register copy.
    fz_pixmap* volatile pix = nullptr;
    fz_try(ctx) {
        // PDF units are 1/72 inch, so 144 dpi is a scale of 2. The final 0 asks for no alpha,
        // which gives the three bytes per pixel that encode_jpeg expects.
        pix = fz_new_pixmap_from_page(ctx, page, fz_scale(dpi / 72.0f, dpi / 72.0f),
                                      fz_device_rgb(ctx), 0);
    }
    fz_catch(ctx) {
        pix = nullptr;
    }
    return pix;
}

// Draws the display list into the rows of `band` of the pixmap, on its own
// context. Returns false when MuPDF failed.
bool draw_band(fz_context* ctx, fz_display_list* list, fz_matrix ctm, fz_pixmap* target,
               fz_irect band) {
    // Both start as null so that fz_always can drop them whether or not they were created; MuPDF's
    // drop functions ignore null.
    fz_pixmap* volatile part = nullptr;
    fz_device* volatile dev = nullptr;
    volatile bool ok = true;
    fz_try(ctx) {
        const fz_irect whole = fz_pixmap_bbox(ctx, target);
        // Address of the band's first row inside the target's samples, counted from the target's
        // own top edge, which need not be 0.
        unsigned char* rows =
            fz_pixmap_samples(ctx, target) +
            static_cast<size_t>(band.y0 - whole.y0) * fz_pixmap_stride(ctx, target);
        // This pixmap borrows the target's memory, so dropping it leaves the samples alone. The
        // row lengths agree because the band has the full width and the same colour space.
        part = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_rgb(ctx), band, nullptr, 0, rows);
        // The scale goes to the list, not the device, so that the band's
        // scissor is in pixels as the band is.
        dev = fz_new_draw_device(ctx, fz_identity, part);
        fz_run_display_list(ctx, list, dev, ctm, fz_rect_from_irect(band), nullptr);
        // Closing finishes the drawing and can itself fail, so it belongs inside fz_try and before
        // the drop.
        fz_close_device(ctx, dev);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, dev);
        fz_drop_pixmap(ctx, part);
    }
    fz_catch(ctx) {
        ok = false;
    }
    return ok;
}

// Returns a finished pixmap or null, never a partly drawn one, so render can simply start over in
// one pass.
fz_pixmap* render_banded(fz_context* ctx, fz_page* page, fz_matrix ctm, fz_irect bbox) {
    fz_display_list* volatile list = nullptr;
    fz_pixmap* volatile pix = nullptr;
    fz_try(ctx) {
        // A page must not be used by several threads at once, but a recorded list can be replayed
        // by each of them on its own context.
        list = fz_new_display_list_from_page(ctx, page);
        pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), bbox, nullptr, 0);
        // New pixmaps hold undefined samples and draw_band does not clear its rows, so the paper
        // is whitened here.
        fz_clear_pixmap_with_value(ctx, pix, 0xFF);
    }
    fz_catch(ctx) {
        fz_drop_display_list(ctx, list);
        fz_drop_pixmap(ctx, pix);
        return nullptr;
    }
    bool ok = true;
    {
        const int height = bbox.y1 - bbox.y0;
        std::vector<std::thread> workers;
        std::vector<char> done(band_count, 0);
        for (int b = 0; b < band_count; ++b) {
            fz_irect band = bbox;
            // Multiplying before dividing makes each band end where the next begins. A height of
            // 3509 gives the edges 0, 877, 1754, 2631 and 3509, with no row missed or drawn twice.
            band.y0 = bbox.y0 + height * b / band_count;
            band.y1 = bbox.y0 + height * (b + 1) / band_count;
            // Cloned on the calling thread, which owns ctx. On failure the loop stops, but the
            // workers already started still have to be joined below.
            fz_context* own = fz_clone_context(ctx);
            if (!own) {
                ok = false;
                break;
            }
            // Everything but done is captured by value, as the loop variables change. Each worker
            // writes only its own element, which works without a lock for vector<char> but would
            // not for the packed bits of vector<bool>. The worker drops its clone.
            workers.emplace_back([=, &done] {
                done[b] = draw_band(own, list, ctm, pix, band);
                fz_drop_context(own);
            });
        }
        // All workers must be finished before done is read and before the list and the pixmap can
        // be dropped.
        for (auto& w : workers)
            w.join();
        for (size_t b = 0; b < workers.size(); ++b)
            ok = ok && done[b];
    }
    fz_drop_display_list(ctx, list);
    if (!ok) {
        fz_drop_pixmap(ctx, pix);
        return nullptr;
    }
    return pix;
}

fz_pixmap* render(fz_context* ctx, fz_page* page, float dpi) {
    const fz_matrix ctm = fz_scale(dpi / 72.0f, dpi / 72.0f);
    fz_irect bbox;
    fz_try(ctx) {
        bbox = fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page), ctm));
    }
    fz_catch(ctx) {
        return nullptr;
    }
    // Widened before multiplying so that a huge page cannot overflow int. A4 comes to about 0.5
    // million pixels at 72 dpi, drawn in one pass, and about 8.7 million at 300 dpi, drawn in
    // bands.
    const long long pixels = static_cast<long long>(bbox.x1 - bbox.x0) * (bbox.y1 - bbox.y0);
    if (pixels >= band_threshold) {
        // A context without locks cannot be cloned: drawn in one pass then.
        if (fz_pixmap* pix = render_banded(ctx, page, ctm, bbox))
            return pix;
    }
    return render_whole(ctx, page, dpi);
}

// The caller drops the returned buffer; null means that the encoding failed.
fz_buffer* pixmap_png(fz_context* ctx, fz_pixmap* pix) {
    fz_buffer* volatile buf = nullptr;
    fz_try(ctx) {
        buf = fz_new_buffer_from_pixmap_as_png(ctx, pix, fz_default_color_params);
    }
    fz_catch(ctx) {
        buf = nullptr;
    }
    return buf;
}

// Both formats share the rendering and differ only in the encoder: JPEG reads the pixmap's samples
// directly, PNG goes through a MuPDF buffer that is copied out and dropped. The page stays the
// caller's.
std::optional<std::string> encode(fz_context* ctx, fz_page* page, float dpi, Format format) {
    if (!ctx || !page)
        return std::nullopt;
    fz_pixmap* pix = render(ctx, page, dpi);
    if (!pix)
        return std::nullopt;
    std::optional<std::string> out;
    if (format == Format::jpeg) {
        out = encode_jpeg(fz_pixmap_samples(ctx, pix), fz_pixmap_width(ctx, pix),
                          fz_pixmap_height(ctx, pix), static_cast<int>(fz_pixmap_stride(ctx, pix)));
    } else if (fz_buffer* buf = pixmap_png(ctx, pix)) {
        out = buffer_bytes(ctx, buf);
        fz_drop_buffer(ctx, buf);
    }
    fz_drop_pixmap(ctx, pix);
    return out;
}

std::optional<std::string> encode_document_page(fz_context* ctx, fz_document* doc, int index,
                                                float dpi, Format format) {
    if (!ctx || !doc)
        return std::nullopt;
    // Loaded here, so it is also dropped here, once the encoded bytes are in a string of their
    // own.
    fz_page* page = load_page_or_null(ctx, doc, index);
    if (!page)
        return std::nullopt;
    auto out = encode(ctx, page, dpi, format);
    fz_drop_page(ctx, page);
    return out;
}

}  // namespace

std::optional<std::string> render_page_jpeg(fz_context* ctx, fz_page* page, float dpi) {
    return encode(ctx, page, dpi, Format::jpeg);
}

std::optional<std::string> render_page_png(fz_context* ctx, fz_page* page, float dpi) {
    return encode(ctx, page, dpi, Format::png);
}

std::optional<std::string> render_document_page_jpeg(fz_context* ctx, fz_document* doc, int index,
                                                     float dpi) {
    return encode_document_page(ctx, doc, index, dpi, Format::jpeg);
}

std::optional<std::string> render_document_page_png(fz_context* ctx, fz_document* doc, int index,
                                                    float dpi) {
    return encode_document_page(ctx, doc, index, dpi, Format::png);
}

std::optional<std::string> page_plain_text(fz_context* ctx, fz_page* page) {
    if (!ctx || !page)
        return std::nullopt;
    // Value-initialised so that the options not set below are zero.
    fz_stext_options options{};
    options.flags =
        FZ_STEXT_PRESERVE_LIGATURES | FZ_STEXT_PRESERVE_WHITESPACE | FZ_STEXT_MEDIABOX_CLIP;
    fz_buffer* volatile buf = nullptr;
    fz_try(ctx) {
        buf = fz_new_buffer_from_page(ctx, page, &options);
    }
    fz_catch(ctx) {
        buf = nullptr;
    }
    if (!buf)
        return std::nullopt;
    std::string text = buffer_bytes(ctx, buf);
    fz_drop_buffer(ctx, buf);
    return text;
}

// Failures come back as ordinary text, so a caller can tell them from recognised text only by
// comparing the string.
std::string perform_ocr_on_page(fz_context* ctx, fz_page* page, int page_num) {
    try {
        const auto jpeg = render_page_jpeg(ctx, page, 72.0f);
        if (!jpeg)
            return "An error occurred while processing the page for OCR.";
        return call_ocr_api(*jpeg, "page_" + std::to_string(page_num) + ".jpg");
    } catch (...) {
        return "An error occurred while processing the page for OCR.";
    }
}

}  // namespace lumora
