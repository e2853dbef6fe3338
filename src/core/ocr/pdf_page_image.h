#pragma once
#include <optional>
#include <string>

// MuPDF's handles (mupdf/fitz.h), declared here so that callers need not
// include MuPDF.
struct fz_context;
struct fz_page;
struct fz_document;

namespace lumora {

// The page rendered by MuPDF at `dpi` in RGB without alpha, as JPEG bytes
// (quality 75) or PNG bytes. `ctx` must belong to the calling thread (one
// context per thread, fz_clone_context for workers). nullopt when MuPDF
// fails. Never throws.
std::optional<std::string> render_page_jpeg(fz_context* ctx, fz_page* page, float dpi);
std::optional<std::string> render_page_png(fz_context* ctx, fz_page* page, float dpi);

// The same for page `index` (from 0) of an open document.
std::optional<std::string> render_document_page_jpeg(fz_context* ctx, fz_document* doc, int index,
                                                     float dpi);
std::optional<std::string> render_document_page_png(fz_context* ctx, fz_document* doc, int index,
                                                    float dpi);

// MuPDF's plain text of the page (ligatures and whitespace preserved,
// characters outside the media box dropped), untrimmed. nullopt when MuPDF
// fails. Never throws.
std::optional<std::string> page_plain_text(fz_context* ctx, fz_page* page);

// OCR of one MuPDF page for the question-and-answer reader: rendered at 72
// dpi, sent as "page_<page_num>.jpg" through call_ocr_api. Any failure of
// the rendering gives "An error occurred while processing the page for OCR.".
// Blocks on the service; never throws.
std::string perform_ocr_on_page(fz_context* ctx, fz_page* page, int page_num);

}  // namespace lumora
