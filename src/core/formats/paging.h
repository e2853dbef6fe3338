#pragma once
#include <exception>
#include <string>
#include <string_view>
#include <vector>

// Helpers shared by the format readers. Never throw except where stated.

namespace lumora {

// The whole file as bytes. Throws FormatError when it cannot be read.
std::string read_file_bytes(const std::string& path);

// Cuts the text into groups of `lines_per_page` lines; each group, joined
// with line feeds and trimmed, is a page unless empty.
std::vector<std::string> paginate_lines(std::string_view text, int lines_per_page);

// Runs of line feeds become one line feed, runs of blanks (U+0020 only) one blank.
std::string collapse_breaks_and_blanks(std::string_view text);

// CR LF and lone CR become LF.
std::string normalize_newlines(std::string_view text);

// A page list of exactly one text (the readers' fixed messages).
inline std::vector<std::string> single_page(const char* text) {
    return {text};
}

// Runs a reader's page extraction: its pages, or the one-page `no_text`
// message when it found none, or the one-page `error` message when it threw.
template <typename Read>
std::vector<std::string> pages_or_message(Read read, const char* no_text, const char* error) {
    try {
        auto pages = read();
        if (pages.empty())
            return single_page(no_text);
        return pages;
    } catch (const std::exception&) {
        return single_page(error);
    }
}

// The lower-cased part of the name from its last dot ("" when none).
std::string lower_extension(const std::string& path);

}  // namespace lumora
