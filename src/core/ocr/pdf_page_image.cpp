#include "core/ocr/pdf_page_image.h"

#include <mupdf/fitz.h>

#include "core/ocr/ocr_api.h"
#include "core/ocr/page_image.h"

namespace lumora {
namespace {

enum class Format { jpeg, png };

// Kept free of C++ objects with destructors: fz_try unwinds with longjmp.
fz_pixmap* render(fz_context* ctx, fz_page* page, float dpi) {
    fz_pixmap* volatile pix = nullptr;
    fz_try(ctx) {
        pix = fz_new_pixmap_from_page(ctx, page, fz_scale(dpi / 72.0f, dpi / 72.0f),
                                      fz_device_rgb(ctx), 0);
    }
    fz_catch(ctx) {
        pix = nullptr;
    }
    return pix;
}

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

std::string buffer_bytes(fz_context* ctx, fz_buffer* buf) {
    unsigned char* data = nullptr;
    const size_t n = fz_buffer_storage(ctx, buf, &data);
    return std::string(reinterpret_cast<const char*>(data), n);
}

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

fz_page* load_page(fz_context* ctx, fz_document* doc, int index) {
    fz_page* volatile page = nullptr;
    fz_try(ctx) {
        page = fz_load_page(ctx, doc, index);
    }
    fz_catch(ctx) {
        page = nullptr;
    }
    return page;
}

std::optional<std::string> encode_document_page(fz_context* ctx, fz_document* doc, int index,
                                                float dpi, Format format) {
    if (!ctx || !doc)
        return std::nullopt;
    fz_page* page = load_page(ctx, doc, index);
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
