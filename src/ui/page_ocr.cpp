#include "ui/page_ocr.h"

#include <stdexcept>

#include "core/speech/sr_speech.h"
#include "core/util/log.h"

namespace lumora::ui {

// The OCR pipeline is being built on another branch; until it is merged the
// reader says so instead of pretending to recognise anything.
PageOcrStarter& page_ocr() {
    static PageOcrStarter starter = [](DocumentHandler&, int,
                                       std::function<void(int, const std::string&)>) {
        log_line("OCR is not available yet.");
        sr_speak("OCR is not available yet.");
    };
    return starter;
}

OcrFunction default_picture_ocr() {
    return [](const std::string&, const std::string&) -> std::string {
        throw std::runtime_error("OCR is not available yet.");
    };
}

}  // namespace lumora::ui
