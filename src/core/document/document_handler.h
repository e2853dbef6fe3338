#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <functional>
#include <optional>

#include "core/document/mupdf_document.h"
#include "core/ocr/ocr_worker_guard.h"
#include "core/store/json_text.h"
#include "core/util/cancel_flag.h"
#include "core/util/scheduler.h"

namespace lumora {

class AppManager;

// One hit of DocumentHandler::search. Positions and lengths count code points.
struct SearchResult {
    int page = 0;         // page number, from 1
    int line = 0;         // index of the line on its page, from 0, blank lines counted
    std::string snippet;  // up to 20 characters either side of the occurrence
    int position = 0;     // index of the occurrence in the line
    int length = 0;       // length of the query
};

// One open document as numbered pages of plain text, with the reader's place
// in it. PDF and EPUB stay open in MuPDF and are read a page at a time on
// demand; every other format is read completely at opening by its format
// reader (core/formats/registry.h). Unknown extensions open with no pages.
//
// Lines: a page's text is split at LF, CR, CR LF, VT, FF, U+001C..U+001E,
// U+0085, U+2028 and U+2029; a line is blank when only Unicode whitespace is
// left after trimming. The global line list is every page's non-blank lines,
// trimmed, page after page.
//
// Threads: the document belongs to the reader's GUI thread. OCR workers may
// change ocr_cache, session_ocr_cache, page_line_counts and (scans)
// text_content while holding ocr_cache_lock; get_page_text takes the lock for
// its reads and writes of them, the other methods take none (the reader runs
// them while no scan runs). No method throws except the constructor.
class DocumentHandler {
  public:
    // The page text that asks for OCR: get_page_text returns exactly this for
    // a page with no usable text. Never stored in the OCR caches.
    static constexpr const char* OCR_REQUIRED = "LUMORA_OCR_OPERATION_REQUIRED";

    // Computes the identity of the file (reads it whole), loads the
    // document's OCR cache from the store and loads the document. Throws
    // std::runtime_error when the file cannot be read, DocumentOpenError when
    // MuPDF cannot open a PDF or EPUB, and OfficeSuiteMissing when a PPT
    // cannot be converted for lack of an office suite. `app_manager` must
    // outlive the document.
    DocumentHandler(const std::string& file_path, AppManager& app_manager);
    ~DocumentHandler();
    DocumentHandler(const DocumentHandler&) = delete;
    DocumentHandler& operator=(const DocumentHandler&) = delete;

    // The page's text, first rule that applies: the session OCR text; the
    // stored OCR text (copied into the session cache, line count set); the
    // document's own text (MuPDF extraction, trimmed, or text_content) when
    // it is neither empty nor garbled (line count set); else OCR_REQUIRED
    // (line count left alone). Pages outside 1..total_pages have no text.
    std::string get_page_text(int page_num);

    // Sets page_number when 1 <= page_num <= total_pages; else changes nothing.
    bool navigate_to(int page_num);
    bool next_page();
    bool previous_page();

    // Stores get_page_text (the marker included) in text_content for every
    // page that has no entry yet. PDF pages are extracted in parallel.
    void ensure_all_pages_loaded();

    // All pages' lines in order, after ensure_all_pages_loaded: the non-blank
    // ones trimmed, or with include_empty every line as it is.
    std::vector<std::string> get_full_text_lines(bool include_empty = false);

    // The first case-insensitive (Unicode lower-casing) occurrence of the
    // query in each line of each page, in page and line order. An empty
    // query matches every line at position 0. Nothing is trimmed from it.
    std::vector<SearchResult> search(const std::string& query);

    // Every match of (https?://\S+|www\.\S+) in the document's joined lines,
    // in text order, with trailing ".,;:" removed; duplicates kept.
    std::vector<std::string> extract_links();
    // Every match of \b-?\d{1,3}(?:,?\d{3})*(?:\.\d+)?\b (Unicode digits and
    // word boundaries) in the document's joined lines, in text order.
    std::vector<std::string> extract_numbers();

    // The page holding the global line of this index (counting from 0); a
    // page without a line count is read first. total_pages when no page
    // covers the index.
    int find_page_for_line(long long global_line_index);

    // A MuPDF page whose trimmed text is empty and which draws an image;
    // false for every other page and document.
    bool check_if_scanned(int page_num);

    // The garbled-text test that decides OCR (core/document/text_garble.h).
    static bool is_text_garbled(const std::string& text);

    // --- OCR of pages (core/ocr/document_ocr.cpp) ---
    // Every OCR result, failure texts included, becomes the page's text in
    // both OCR caches (changed under ocr_cache_lock). Page images: PDF and
    // EPUB pages rendered by MuPDF at 300 dpi, other pages' text_content
    // drawn (core/ocr/page_image.h), sent as JPEG.

    using OcrCallback = std::function<void(int page_num, const std::string& text)>;
    using ScanProgress = std::function<void(int current, int total, const std::string& message)>;

    // OCR of one page on a new detached thread: the page's cache entries are
    // removed, the page sent (no cancel), the result cached, its line count
    // set (text_content stays), the cache written to the store and re-read;
    // then callback(page_num, text) is posted through `scheduler`. A worker
    // whose document was destroyed meanwhile drops its result. `scheduler`
    // must outlive the worker (the GUI's lives as long as the program).
    void perform_ocr_async(int page_num, OcrCallback callback, Scheduler& scheduler);

    // OCR of several pages on the calling (worker) thread: "current" is the
    // current page, "full" every page, "partial" the inclusive page_range;
    // any other type, or "partial" without a range, does nothing at all.
    // Before each page: stop when stop_event is set, else progress_callback(
    // i, total, "Scanning Page <n> of <total_pages>") and
    // perform_ocr_for_page. Finished or stopped, the cache is written to the
    // store and re-read. The document must outlive the call.
    void run_scan(const std::string& scan_type, const ScanProgress& progress_callback,
                  const CancelFlag* stop_event,
                  std::optional<std::pair<int, int>> page_range = std::nullopt);

    // OCR of page page_num_zero_based + 1 with an optional cancel flag (set:
    // the upload is abandoned, "OCR Error: Scan was cancelled by user."); the
    // result is cached, counted and replaces the page's text_content. No
    // store write. Returns the result. Any thread that owns no other OCR of
    // this page; never throws.
    std::string perform_ocr_for_page(int page_num_zero_based,
                                     const CancelFlag* stop_event = nullptr);

    // The font file for a script (core/ocr/page_image.h).
    static std::string get_font_path(const std::string& script = "latin");

    // The current page as a picture in a new temporary ".png" file: a PDF
    // page rendered at 200 dpi, or the text_content of a DOCX, PPTX, XLSX,
    // TXT, HTML, HTM or EPUB page drawn without minimum sizes. nullopt for
    // other formats or on failure. The caller owns the file. Never throws.
    std::optional<std::string> get_current_page_as_image_path();

    std::string file_path;
    std::string file_name;  // base name of file_path
    std::string file_hash;  // Sessions_id: SHA-256 hex of the file's bytes
    AppManager* app_manager;
    // The stored OCR texts of this document: a JSON object from decimal page
    // number ("1", "2", ...) to page text, mirroring the store's row.
    Json ocr_cache = Json::object();
    // OCR texts read or made during this opening, by page number.
    std::map<int, std::string> session_ocr_cache;
    // Guards ocr_cache and session_ocr_cache while OCR workers change them.
    std::mutex ocr_cache_lock;
    // The open MuPDF document, for PDF and EPUB files only.
    std::unique_ptr<MupdfDocument> doc;
    // Page texts by page number: complete from opening for reader formats,
    // filled on demand for PDF and EPUB.
    std::map<int, std::string> text_content;
    int total_pages = 0;
    int page_number = 1;
    // Non-blank lines of each page's text as last produced.
    std::map<int, int> page_line_counts;
    // Set by the reader: the file is a temporary OCR text file, deleted on close.
    bool is_ocr_temp = false;

  private:
    // The page image for OCR (JPEG), nullopt when it cannot be made.
    std::optional<std::string> _make_page_image(int page_num);
    std::string _get_raw_ocr_text(int page_num, const CancelFlag* cancel);
    // Before a page's OCR: its entries leave both caches. After it: the
    // result goes into both caches and sets the line count.
    void _begin_page_ocr(int page_num);
    void _finish_page_ocr(int page_num, const std::string& text);
    // Writes ocr_cache to the store and replaces it with the store's copy.
    void _save_ocr_cache();

    void load_document();
    // get_page_text with the page's raw text already extracted (nullptr:
    // extract it when needed).
    std::string page_text_from(int page_num, const std::string* raw);
    std::string joined_text();

    // Last member, so destroyed first: keeps detached OCR workers off a
    // document that is going away.
    OcrWorkerGuard ocr_workers_;
};

// The number of non-blank lines of a text (a page's line count).
int count_non_blank_lines(const std::string& text);

}  // namespace lumora
