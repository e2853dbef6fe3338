#pragma once
#include <mupdf/fitz.h>

#include <string>

namespace lumora {

// MuPDF calls that report failure as a value instead of MuPDF's longjmp.
// `ctx` must belong to the calling thread (one context per thread). None of
// these throws.

// Registers MuPDF's document handlers on `ctx`; false when MuPDF fails, and
// then `error`, when given, receives MuPDF's message.
bool register_handlers(fz_context* ctx, std::string* error = nullptr);

// Page `index` (from 0), or nullptr when MuPDF cannot load it. The caller
// drops it with fz_drop_page.
fz_page* load_page_or_null(fz_context* ctx, fz_document* doc, int index);

// The document's page count, or -1 when MuPDF cannot count its pages; then
// `error`, when given, receives MuPDF's message.
int count_pages_or_error(fz_context* ctx, fz_document* doc, std::string* error = nullptr);

// Page `index`'s structured text extracted with the FZ_STEXT_* `flags`, or
// nullptr when MuPDF fails to load or extract the page. The caller drops it
// with fz_drop_stext_page.
fz_stext_page* load_stext_page_or_null(fz_context* ctx, fz_document* doc, int index, int flags);

// The buffer's bytes as a string (the buffer stays the caller's).
std::string buffer_bytes(fz_context* ctx, fz_buffer* buf);

}  // namespace lumora
