/*
 * Turns a file into numbered pages of text and answers page, line and navigation questions about
 * them. Opening hashes the file, fetches its stored OCR texts, then either keeps a MuPDF document
 * for later extraction or reads the pages at once into text_content. Both get_page_text and
 * ensure_all_pages_loaded go through page_text_from, where the OCR caches, the raw text and the
 * garbled-text test meet. It also records line counts, which find_page_for_line adds up to place a
 * line.
 */
#include "core/document/document_handler.h"

#include <algorithm>
#include <filesystem>

#include "core/document/text_garble.h"
#include "core/file_utils.h"
#include "core/formats/paging.h"
#include "core/formats/registry.h"
#include "core/store/app_manager.h"
#include "core/util/unicode.h"

namespace lumora {

int count_non_blank_lines(const std::string& text) {
    int count = 0;
    for_each_line(text, [&](std::string_view line) { count += !is_blank(line); });
    return count;
}

DocumentHandler::DocumentHandler(const std::string& path, AppManager& store)
    : file_path(path),
      file_name(std::filesystem::path(path).filename().string()),
      file_hash(fs_256(path)),
      app_manager(&store) {
    Json cached = app_manager->get_ocr_cache(file_hash);
    // Anything but an object leaves the empty object in place, so later lookups by page number can
    // rely on the type.
    if (cached.is_object())
        ocr_cache = std::move(cached);
    load_document();
}

DocumentHandler::~DocumentHandler() = default;

void DocumentHandler::load_document() {
    const std::string ext = lower_extension(file_path);
    if (ext == ".pdf" || ext == ".epub") {
        doc = std::make_unique<MupdfDocument>(file_path);
        total_pages = doc->page_count();
        return;
    }
    const PageReader read = reader_for_extension(ext);
    // An unknown extension leaves total_pages at 0, so navigate_to refuses every number.
    if (!read)
        return;
    std::vector<std::string> pages = read(file_path);
    for (size_t i = 0; i < pages.size(); ++i) {
        const int page = static_cast<int>(i) + 1;
        // Counted before the move below, which leaves pages[i] without its text.
        page_line_counts[page] = count_non_blank_lines(pages[i]);
        text_content[page] = std::move(pages[i]);
    }
    total_pages = static_cast<int>(pages.size());
}

bool DocumentHandler::is_text_garbled(const std::string& text) {
    return lumora::is_text_garbled(text);
}

std::string DocumentHandler::get_page_text(int page_num) {
    return page_text_from(page_num, nullptr);
}

std::string DocumentHandler::page_text_from(int page_num, const std::string* raw) {
    std::string text;
    {
        // OCR workers change the caches and line counts meanwhile (under
        // this lock); MuPDF's extraction below runs without it.
        std::lock_guard<std::mutex> hold(ocr_cache_lock);
        // Cached OCR text returns before the garbled-text test further down, so a page that has
        // been through OCR is not sent there again because of what its result looks like.
        if (const auto s = session_ocr_cache.find(page_num); s != session_ocr_cache.end()) {
            return s->second;
        }
        if (const auto c = ocr_cache.find(std::to_string(page_num));
            c != ocr_cache.end() && c->is_string()) {
            text = c->get<std::string>();
            // The next call finds the page in the session cache and returns without counting
            // again, so the line count has to be set here.
            session_ocr_cache[page_num] = text;
            page_line_counts[page_num] = count_non_blank_lines(text);
            return text;
        }
        if (raw) {
            text = *raw;
        } else if (!doc) {
            if (const auto t = text_content.find(page_num); t != text_content.end())
                text = t->second;
        }
    }
    // MuPDF numbers pages from 0: page 5 here is page 4 there.
    if (!raw && doc)
        text = doc->page_text(page_num - 1);
    if (text.empty() || lumora::is_text_garbled(text))
        return OCR_REQUIRED;
    std::lock_guard<std::mutex> hold(ocr_cache_lock);
    page_line_counts[page_num] = count_non_blank_lines(text);
    return text;
}

bool DocumentHandler::navigate_to(int page_num) {
    // On page 3 of 3, next_page asks for 4, gets false and the reader stays on 3.
    if (page_num < 1 || page_num > total_pages)
        return false;
    page_number = page_num;
    return true;
}

bool DocumentHandler::next_page() {
    return navigate_to(page_number + 1);
}

bool DocumentHandler::previous_page() {
    return navigate_to(page_number - 1);
}

void DocumentHandler::ensure_all_pages_loaded() {
    std::vector<int> missing;
    for (int page = 1; page <= total_pages; ++page) {
        if (!text_content.count(page))
            missing.push_back(page);
    }
    if (missing.empty())
        return;
    // Pages answered from the OCR caches need no extraction; the rest are
    // extracted together so MuPDF can share the work among threads.
    std::vector<int> to_extract;
    if (doc) {
        for (int page : missing) {
            // A stored entry that is not a string also keeps its page out of this list;
            // page_text_from then ignores the entry and extracts the page by itself.
            if (!session_ocr_cache.count(page) && !ocr_cache.contains(std::to_string(page))) {
                to_extract.push_back(page - 1);
            }
        }
    }
    const std::vector<std::string> raw =
        doc ? doc->page_texts(to_extract) : std::vector<std::string>{};
    size_t next_raw = 0;
    for (int page : missing) {
        // Both lists ascend, so one cursor is enough, provided page_texts returns one text per
        // requested page in the same order. With pages 2, 3 and 5 missing and 3 cached, to_extract
        // is {1, 4}: page 2 takes raw[0], page 3 gets nullptr and page 5 takes raw[1].
        const bool extracted = next_raw < to_extract.size() && to_extract[next_raw] == page - 1;
        text_content[page] = page_text_from(page, extracted ? &raw[next_raw] : nullptr);
        if (extracted)
            ++next_raw;
    }
}

std::vector<std::string> DocumentHandler::get_full_text_lines(bool include_empty) {
    ensure_all_pages_loaded();
    std::vector<std::string> lines;
    if (!include_empty) {
        size_t expected = 0;  // a hint only: counts of pages not yet counted are missing
        for (const auto& [page, count] : page_line_counts)
            expected += static_cast<size_t>(std::max(0, count));
        lines.reserve(expected);
    }
    for (int page = 1; page <= total_pages; ++page) {
        const auto t = text_content.find(page);
        if (t == text_content.end())
            continue;
        for_each_line(t->second, [&](std::string_view line) {
            if (include_empty) {
                lines.emplace_back(line);
            } else if (!is_blank(line)) {
                lines.emplace_back(trim_view(line));
            }
        });
    }
    return lines;
}

// Each page covers the half-open range from before to before + count. With counts 4, 0 and 3,
// index 4 lies past page 1 (0 to 3), page 2 covers nothing, and page 3 (4 to 6) is returned. A
// negative index matches no page and gives total_pages.
int DocumentHandler::find_page_for_line(long long global_line_index) {
    long long before = 0;
    for (int page = 1; page <= total_pages; ++page) {
        // Called for its side effect, the line count it records; the text itself is dropped.
        if (!page_line_counts.count(page))
            get_page_text(page);
        const auto c = page_line_counts.find(page);
        const long long count = c == page_line_counts.end() ? 0 : c->second;
        if (before <= global_line_index && global_line_index < before + count)
            return page;
        before += count;
    }
    return total_pages;
}

// Touches neither the caches nor the line counts, so it needs no lock.
bool DocumentHandler::check_if_scanned(int page_num) {
    if (!doc)
        return false;
    return doc->page_is_image_only(page_num - 1);
}

}  // namespace lumora
