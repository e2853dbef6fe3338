#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/document/document_handler.h"
#include "core/store/app_manager.h"

namespace lumora::cli {

// One JSON value on one line of standard output (UTF-8).
void print_json(const Json& value);
// The same bytes as print_json(Json(strings)), without building the Json
// value (a document's lines can be many megabytes).
void print_json(const std::vector<std::string>& strings);

// Opens the document as the reader does (same store, so the OCR cache
// applies); nullptr after printing "Failed to open file: ..." on standard
// error.
std::unique_ptr<DocumentHandler> open_document(const std::string& path, AppManager& store);

// {"file", "sessions_id", "total_pages", "pages": [get_page_text of each
// page], "scanned": [pages check_if_scanned finds]}; first_only: page 1 only.
Json pages_json(DocumentHandler& d, bool first_only);

}  // namespace lumora::cli
