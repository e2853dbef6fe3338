#pragma once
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

// The lower-cased part of the name from its last dot ("" when none).
std::string lower_extension(const std::string& path);

}  // namespace lumora
