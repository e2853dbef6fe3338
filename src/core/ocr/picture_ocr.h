#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/util/cancel_flag.h"
#include "core/util/scheduler.h"

// Pictures turned into readable text documents by OCR: the temporary text
// files the reader opens, and the workers that fill them.
namespace lumora {

// True for the picture extensions .bmp .png .jpg .jpeg (lower-cased).
bool is_picture_path(const std::string& path);

// A picture's file name made safe for a temporary file name: characters
// other than letters or digits of any script, "_", "-" and spaces removed,
// cut to 40 characters, trimmed of spaces, spaces as "_".
// "My photo 1.jpg" gives "My_photo_1jpg". Never throws.
std::string ocr_safe_name(const std::string& file_name);

// Writes text into a new file of the system's temporary folder, created
// exclusively (never overwriting) as "ocr_{random}_{suffix}.txt". Returns
// its path. Throws std::runtime_error when it cannot be created or written.
std::string write_ocr_temp_file(const std::string& suffix, const std::string& text);

// The image-page text file's content: the header "=== Multi-Image OCR ==="
// and an empty line, then the texts separated by lines
// "===LUMORA_IMAGE_PAGE===", no line break at the end.
std::string image_page_text(const std::vector<std::string>& texts);

// The whole part of (i / n) x 100.
int ocr_progress_percent(int i, int n);

// Sends a picture's bytes with its file name to the OCR service; always
// returns a text (the recognised text or a failure text).
using OcrFunction = std::function<std::string(const std::string& bytes, const std::string& name)>;

// A picture that gave no text, with the failure's text.
struct PictureFailure {
    std::string path;
    std::string error;
};
// "{path}: {error}" for each failure, joined with "; ".
std::string describe_failures(const std::vector<PictureFailure>& failures);

// The GUI steps of the single-picture worker, each posted to the GUI thread.
struct SinglePictureSteps {
    std::function<void()> no_text;                           // blank OCR answer
    std::function<void(const std::string& error)> failed;    // unreadable, unwritable
    std::function<void(const std::string& text_file)> done;  // the written file
};

// On a background thread (detached; it never keeps the process alive):
// reads the picture, OCRs it, writes "ocr_{random}_{safe_name}.txt" and posts
// done. A flag set meanwhile drops everything. Returns at once.
void start_single_picture_ocr(const std::string& picture_path, OcrFunction ocr,
                              CancelFlagPtr cancel, Scheduler& gui, SinglePictureSteps steps);

// The GUI steps of the multi-picture worker, posted in this order.
struct MultiPictureSteps {
    std::function<void()> started;  // the loop sound
    std::function<void(int percent, int i, int n)> progress;
    std::function<void()> cancelled;
    std::function<void(const std::vector<PictureFailure>& failures)> nothing;
    std::function<void(const std::string& text_file, int pages,
                       const std::vector<PictureFailure>& failures)>
        done;
};

// On a background thread (detached): OCRs the pictures in order (a missing
// or blank text is a failure "OCR returned no text or empty result"),
// posting progress after each success, and writes the image-page text file
// "ocr_{random}_multi_image_ocr.txt" of the texts obtained. The flag is
// tested before each picture and at the end. announce is called on the
// worker at its start. Returns at once.
void start_multi_picture_ocr(std::vector<std::string> picture_paths, OcrFunction ocr,
                             CancelFlagPtr cancel, Scheduler& gui, MultiPictureSteps steps,
                             std::function<void()> announce_start);

}  // namespace lumora
