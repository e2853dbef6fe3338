#pragma once
#include <map>
#include <string>

namespace lumora {

// The pages of a PDF for the question-and-answer tool, from page 1. When
// page 1 has text, every page gives its trimmed text and a page without text
// is sent to OCR at once (perform_ocr_on_page), its result becoming the page.
// When page 1 has none, every page is sent to OCR and the results, each
// followed by two line feeds, make the single page 1. A PDF without pages,
// or any failure, gives page 1 "Error processing PDF. Please Check your
// internet connection.". Blocks (on the OCR service too); never throws.
std::map<int, std::string> read_pdf_file(const std::string& file_path);

}  // namespace lumora
