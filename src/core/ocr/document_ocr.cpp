// The OCR operations of DocumentHandler: page images, on-demand OCR, scans
// and the two OCR caches.
#include <fcntl.h>
#include <mupdf/fitz.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "core/document/document_handler.h"
#include "core/ocr/ocr_api.h"
#include "core/ocr/page_image.h"
#include "core/ocr/pdf_page_image.h"
#include "core/store/app_manager.h"

namespace lumora {
namespace {

// Resolution of page images sent to OCR. An 8.5 by 11 inch page comes to 2550 by 3300 pixels at
// 300 dpi, against 1700 by 2200 at the 200 dpi below. Pages drawn from text take no resolution.
constexpr float ocr_dpi = 300.0f;
constexpr float picture_tool_dpi = 200.0f;

std::string lower_extension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char first.
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Renders page `index` with a context and document handle of this thread's
// own, so that any thread may call it.
template <class Render>
std::optional<std::string> render_own(MupdfDocument& doc, int index, float dpi, Render render) {
    fz_context* ctx = nullptr;
    {
        // The lock covers only the cloning. Rendering then runs on the clone, so a slow page does
        // not hold up other users of the document's context.
        std::lock_guard<std::mutex> hold(doc.context_lock());
        ctx = fz_clone_context(doc.context());
    }
    if (!ctx)
        return std::nullopt;
    std::optional<std::string> out;
    if (fz_document* own = doc.open_handle(ctx)) {
        out = render(ctx, own, index, dpi);
        // The handle belongs to the cloned context, so it has to be dropped before the context is.
        fz_drop_document(ctx, own);
    }
    fz_drop_context(ctx);
    return out;
}

// Writes the bytes into a new file of the temporary folder whose name ends
// in ".png"; nullopt on failure.
std::optional<std::string> write_temp_png(const std::string& bytes) {
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        return std::nullopt;
    std::string name = (dir / "lumora_page_XXXXXX.png").string();
    // mkstemps creates the file and writes the chosen characters over the X's in place, so
    // afterwards `name` is the real path. The 4 is the length of ".png", the suffix it must leave
    // alone.
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0)
        return std::nullopt;
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from `done` until all are
        // written or a call makes no progress.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    // A partly written picture is removed, so that a returned path always names a complete file.
    if (done != bytes.size()) {
        std::filesystem::remove(name, ec);
        return std::nullopt;
    }
    return name;
}

}  // namespace

std::string DocumentHandler::get_font_path(const std::string& script) {
    return lumora::get_font_path(script);
}

// Gives the JPEG that is uploaded for a page. `page_num` counts from 1, while the renderer counts
// from 0. Without a MuPDF document the page is drawn from its stored text, and a page with no
// stored text is drawn from an empty string. Every failure ends as nullopt, which ocr_page_text()
// turns into OCR_IMAGE_ERROR.
std::optional<std::string> DocumentHandler::_make_page_image(int page_num) {
    try {
        if (doc)
            return render_own(*doc, page_num - 1, ocr_dpi, render_document_page_jpeg);
        const auto it = text_content.find(page_num);
        const auto picture = draw_text_page(it == text_content.end() ? "" : it->second, true);
        if (!picture)
            return std::nullopt;
        return encode_jpeg(*picture);
    } catch (...) {
        return std::nullopt;
    }
}

std::string DocumentHandler::_get_raw_ocr_text(int page_num, const CancelFlag* cancel) {
    return ocr_page_text(_make_page_image(page_num), cancel);
}

// Drops the page's old result from both caches before a new OCR, so that stale text is not served
// while the upload runs. The two maps key differently: page 3 is "3" in ocr_cache and 3 in
// session_ocr_cache.
void DocumentHandler::_begin_page_ocr(int page_num) {
    std::lock_guard<std::mutex> hold(ocr_cache_lock);
    ocr_cache.erase(std::to_string(page_num));
    session_ocr_cache.erase(page_num);
}

void DocumentHandler::_finish_page_ocr(int page_num, const std::string& text) {
    // The line count is set under the lock too: two workers on one document
    // must not change the map at once.
    std::lock_guard<std::mutex> hold(ocr_cache_lock);
    ocr_cache[std::to_string(page_num)] = text;
    session_ocr_cache[page_num] = text;
    page_line_counts[page_num] = count_non_blank_lines(text);
}

// Stores the cache, then takes back what the store holds for this file. The lock is released
// around the store calls, which work on a copy, so cache users do not wait for them.
void DocumentHandler::_save_ocr_cache() {
    Json snapshot;
    {
        std::lock_guard<std::mutex> hold(ocr_cache_lock);
        snapshot = ocr_cache;
    }
    app_manager->set_ocr_cache(file_hash, snapshot);
    Json stored = app_manager->get_ocr_cache(file_hash);
    std::lock_guard<std::mutex> hold(ocr_cache_lock);
    // Page results are written and erased by string key, so the cache has to stay a JSON object
    // even when the store returns something else.
    ocr_cache = stored.is_object() ? std::move(stored) : Json::object();
}

void DocumentHandler::perform_ocr_async(int page_num, OcrCallback callback, Scheduler& scheduler) {
    // The thread is detached and may outlive the document, so `this` is used only inside
    // with_document(). The scheduler is captured by reference and must outlive the worker.
    std::thread([this, token = ocr_workers_.token(), page_num, callback = std::move(callback),
                 &scheduler] {
        // The document is held only while it is read or written, never
        // during the upload, so closing it never waits for the service.
        std::optional<std::string> image;
        if (!OcrWorkerGuard::with_document(token, [&] {
                _begin_page_ocr(page_num);
                image = _make_page_image(page_num);
            })) {
            return;
        }
        const std::string text = ocr_page_text(image, nullptr);
        // The document may have been closed during the upload, so it is checked again. If it is
        // gone, the text is dropped and the callback never runs.
        if (!OcrWorkerGuard::with_document(token, [&] {
                _finish_page_ocr(page_num, text);
                _save_ocr_cache();
            })) {
            return;
        }
        // This runs after the guard is released, so the document may be gone by the time the
        // callback is called.
        scheduler.post([callback, page_num, text] { callback(page_num, text); });
    }).detach();
}

// Takes a page number from 0, while the caches and text_content count from 1: argument 0 is stored
// as page 1. The returned text may be one of the error messages, and that is stored like
// recognised text. Nothing is saved to the store here; run_scan() does that after its last page.
std::string DocumentHandler::perform_ocr_for_page(int page_num_zero_based,
                                                  const CancelFlag* stop_event) {
    const int page_num = page_num_zero_based + 1;
    _begin_page_ocr(page_num);
    const std::string text = _get_raw_ocr_text(page_num, stop_event);
    _finish_page_ocr(page_num, text);
    // Taken only now because _finish_page_ocr() locks the same non-recursive mutex; holding it
    // across that call would deadlock.
    std::lock_guard<std::mutex> hold(ocr_cache_lock);
    text_content[page_num] = text;
    return text;
}

void DocumentHandler::run_scan(const std::string& scan_type, const ScanProgress& progress_callback,
                               const CancelFlag* stop_event,
                               std::optional<std::pair<int, int>> page_range) {
    std::vector<int> pages;
    if (scan_type == "current") {
        pages.push_back(page_number);
    } else if (scan_type == "full") {
        for (int p = 1; p <= total_pages; ++p)
            pages.push_back(p);
    } else if (scan_type == "partial" && page_range) {
        // Both ends are included: the range 3 to 5 scans three pages. A first page above the last
        // gives an empty scan.
        for (int p = page_range->first; p <= page_range->second; ++p)
            pages.push_back(p);
    } else {
        return;
    }
    const int total = static_cast<int>(pages.size());
    for (int i = 0; i < total; ++i) {
        // Stops between pages. A flag set during an upload ends that upload, the page gets the
        // cancelled text, and the loop leaves here on the next round.
        if (stop_event && stop_event->is_set())
            break;
        if (progress_callback) {
            // The numbers count pages of this scan, the text names the page in the document: the
            // second page of a scan of 3 to 5 in a 20-page file reports 2, 3 and "Scanning Page 4
            // of 20".
            progress_callback(
                i + 1, total,
                "Scanning Page " + std::to_string(pages[i]) + " of " + std::to_string(total_pages));
        }
        perform_ocr_for_page(pages[i] - 1, stop_event);
    }
    // Reached after a stop as well, so the pages finished before it are kept.
    _save_ocr_cache();
}

// Chooses by file extension: a PDF page is rendered, a page of the listed text formats is drawn
// from text_content, and any other type gives nullopt. The file behind the returned path is left
// in place; nothing here deletes it.
std::optional<std::string> DocumentHandler::get_current_page_as_image_path() {
    try {
        const std::string ext = lower_extension(file_path);
        std::optional<std::string> png;
        if (ext == ".pdf" && doc) {
            png = render_own(*doc, page_number - 1, picture_tool_dpi, render_document_page_png);
        } else if (ext == ".docx" || ext == ".pptx" || ext == ".xlsx" || ext == ".txt" ||
                   ext == ".html" || ext == ".htm" || ext == ".epub") {
            const auto it = text_content.find(page_number);
            const auto picture = draw_text_page(it == text_content.end() ? "" : it->second, false);
            if (picture)
                png = encode_png(*picture);
        }
        if (!png)
            return std::nullopt;
        return write_temp_png(*png);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace lumora
