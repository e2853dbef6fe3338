/*
 * Supplies the OCR entry points: a replaceable starter for document pages, which passes
 * gui_scheduler() along for the answer, and a plain wrapper around call_ocr_api for pictures.
 */
#include "ui/page_ocr.h"

#include "core/document/document_handler.h"
#include "core/ocr/ocr_api.h"
#include "ui/wx_scheduler.h"

namespace lumora::ui {

PageOcrStarter& page_ocr() {
    static PageOcrStarter starter = [](DocumentHandler& document, int page,
                                       std::function<void(int, const std::string&)> done) {
        document.perform_ocr_async(page, std::move(done), gui_scheduler());
    };
    return starter;
}

OcrFunction default_picture_ocr() {
    return
        [](const std::string& bytes, const std::string& name) { return call_ocr_api(bytes, name); };
}

}  // namespace lumora::ui
