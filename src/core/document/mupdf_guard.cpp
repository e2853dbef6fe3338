/*
 * Wraps MuPDF calls in fz_try and turns a failure into false, nullptr or -1, so that callers
 * holding C++ objects are not jumped over by longjmp. The wrappers share no state beyond the
 * context passed in, and a page or text that loads becomes the caller's to drop.
 */
#include "core/document/mupdf_guard.h"

#include <mupdf/fitz.h>

namespace lumora {

// Each fz_try here stays free of C++ objects with destructors: MuPDF unwinds
// with longjmp.

bool register_handlers(fz_context* ctx, std::string* error) {
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
    }
    fz_catch(ctx) {
        if (error)
            *error = fz_caught_message(ctx);
        // Returning is allowed here, but a return inside fz_try would leave MuPDF's exception
        // stack unbalanced.
        return false;
    }
    return true;
}

fz_page* load_page_or_null(fz_context* ctx, fz_document* doc, int index) {
    fz_page* volatile page = nullptr;
    fz_try(ctx) {
        page = fz_load_page(ctx, doc, index);
    }
    fz_catch(ctx) {
        page = nullptr;
    }
    return page;
}

int count_pages_or_error(fz_context* ctx, fz_document* doc, std::string* error) {
    volatile int n = -1;
    fz_try(ctx) {
        n = fz_count_pages(ctx, doc);
    }
    fz_catch(ctx) {
        n = -1;
        if (error)
            *error = fz_caught_message(ctx);
    }
    return n;
}

fz_stext_page* load_stext_page_or_null(fz_context* ctx, fz_document* doc, int index, int flags) {
    // Volatile keeps the value dependable after a longjmp, since fz_always reads it. If loading
    // fails it is still null, which fz_drop_page accepts.
    fz_page* volatile page = nullptr;
    fz_stext_page* volatile text = nullptr;
    fz_try(ctx) {
        page = fz_load_page(ctx, doc, index);
        fz_stext_options options = {};
        options.flags = flags;
        text = fz_new_stext_page_from_page(ctx, page, &options);
    }
    fz_always(ctx) {
        // The structured text keeps what it needs of the page.
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) {
        text = nullptr;
    }
    return text;
}

std::string buffer_bytes(fz_context* ctx, fz_buffer* buf) {
    unsigned char* data = nullptr;
    const size_t n = fz_buffer_storage(ctx, buf, &data);
    // The explicit length keeps zero bytes inside the data.
    return std::string(reinterpret_cast<const char*>(data), n);
}

}  // namespace lumora
