/*
 * Reads a text file whole, strips a byte order mark, unifies line ends and cuts the result into
 * pages. A picture marker anywhere in the text switches from paging by line count to paging by
 * marker.
 */
#include "core/formats/paging.h"
#include "core/formats/readers.h"
#include "core/util/unicode.h"

namespace lumora {

std::vector<std::string> read_txt_pages(const std::string& file_path, int lines_per_page) {
    std::string text;
    try {
        const std::string bytes = read_file_bytes(file_path);
        if (!is_valid_utf8(bytes)) {
            return single_page("Error reading TXT file. Please Check your internet connection.");
        }
        text = normalize_newlines(without_bom(bytes));
    } catch (const std::exception&) {
        return single_page("Error reading TXT file. Please Check your internet connection.");
    }
    std::vector<std::string> pages;
    if (text.find(kImagePageMarker) != std::string::npos) {
        const std::string marker = kImagePageMarker;
        size_t start = 0;
        for (;;) {
            const auto at = text.find(marker, start);
            // With "A", marker, "B" the first pass takes "A" and the second, finding no further
            // marker, takes everything to the end.
            std::string piece = trim(std::string_view(text).substr(
                start, at == std::string::npos ? std::string::npos : at - start));
            // Blank pieces are dropped, so two markers in a row add no empty page.
            if (!piece.empty())
                pages.push_back(std::move(piece));
            if (at == std::string::npos)
                break;
            start = at + marker.size();
        }
    } else {
        pages = paginate_lines(text, lines_per_page);
    }
    if (pages.empty())
        return single_page("No text found in the document.");
    return pages;
}

}  // namespace lumora
