/*
 * Reads a PDF through MuPDF into a map from page number to text, falling back to OCR. The first
 * page is extracted without OCR, and whether it comes back with text, empty or failed picks one of
 * three branches. The work runs inside one try block that owns the context, and the document must
 * be dropped while that context still exists.
 */
#include "core/formats/read_pdf_file.h"

#include <mupdf/fitz.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/document/mupdf_guard.h"
#include "core/ocr/pdf_page_image.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

const char* const pdf_error = "Error processing PDF. Please Check your internet connection.";

struct ContextDeleter {
    void operator()(fz_context* ctx) const { fz_drop_context(ctx); }
};

fz_document* open_document(fz_context* ctx, const char* path) {
    if (!register_handlers(ctx))
        return nullptr;
    // fz_try is built on setjmp, so a local assigned inside it and read after a longjmp needs
    // volatile to keep a defined value.
    fz_document* volatile doc = nullptr;
    fz_try(ctx) {
        doc = fz_open_document(ctx, path);
    }
    fz_catch(ctx) {
        doc = nullptr;
    }
    return doc;
}

// One page's text (trimmed) or, with `ocr`, its OCR result; nullopt when
// MuPDF fails on it.
std::optional<std::string> page_text(fz_context* ctx, fz_document* doc, int index, bool ocr) {
    fz_page* page = load_page_or_null(ctx, doc, index);
    if (!page)
        return std::nullopt;
    std::optional<std::string> out;
    if (ocr) {
        // The index counts from 0, while the page number passed to OCR counts from 1.
        out = perform_ocr_on_page(ctx, page, index + 1);
    } else if (auto text = page_plain_text(ctx, page)) {
        // An empty string means a page without text and nullopt means failure; read_pdf_file
        // relies on the difference.
        out = trim(*text);
    }
    fz_drop_page(ctx, page);
    return out;
}

}  // namespace

std::map<int, std::string> read_pdf_file(const std::string& file_path) {
    const std::map<int, std::string> error_page{{1, pdf_error}};
    try {
        std::unique_ptr<fz_context, ContextDeleter> ctx(
            fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT));
        if (!ctx)
            return error_page;
        fz_document* doc = open_document(ctx.get(), file_path.c_str());
        if (!doc)
            return error_page;
        auto close = [&] { fz_drop_document(ctx.get(), doc); };
        const int n = count_pages_or_error(ctx.get(), doc);
        if (n <= 0) {
            close();
            return error_page;
        }
        std::map<int, std::string> pages;
        const auto first = page_text(ctx.get(), doc, 0, false);
        if (first && !first->empty()) {
            for (int i = 0; i < n; ++i) {
                // The first page was already extracted to choose the branch, so its text is
                // reused.
                auto text = i == 0 ? first : page_text(ctx.get(), doc, i, false);
                // Only an empty result leads to OCR; nullopt skips it and ends the whole read
                // below.
                if (text && text->empty())
                    text = page_text(ctx.get(), doc, i, true);
                if (!text) {
                    close();
                    return error_page;
                }
                pages[i + 1] = *text;
            }
        } else if (first) {
            std::string all;
            for (int i = 0; i < n; ++i) {
                const auto text = page_text(ctx.get(), doc, i, true);
                if (!text) {
                    close();
                    return error_page;
                }
                all += *text + "\n\n";
            }
            pages[1] = all;
        } else {
            close();
            return error_page;
        }
        close();
        return pages;
    } catch (...) {
        return error_page;
    }
}

}  // namespace lumora
