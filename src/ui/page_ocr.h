#pragma once
#include <functional>
#include <string>

#include "core/ocr/picture_ocr.h"

namespace lumora {
class DocumentHandler;
}

namespace lumora::ui {

// Starts the OCR of a document's page on a background thread; done runs
// later on the GUI thread with the page number and the page's new text.
using PageOcrStarter = std::function<void(DocumentHandler& document, int page,
                                          std::function<void(int, const std::string&)> done)>;

// The reader's page OCR: the document's perform_ocr_async, its answer
// posted to the GUI thread (replaceable for tests). GUI thread.
PageOcrStarter& page_ocr();

// The OCR service for pictures (call_ocr_api).
OcrFunction default_picture_ocr();

}  // namespace lumora::ui
