#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Unicode helpers over UTF-8 text. Malformed UTF-8 decodes to U+FFFD, one per
// bad byte, so no input ever fails here. Never throw (except std::bad_alloc).

std::u32string to_u32(std::string_view utf8);
std::string to_utf8(std::u32string_view text);

// True when the bytes are valid UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Whitespace as text tools trim it: the Unicode White_Space property (the
// no-break space included) plus the ASCII separators U+001C..U+001F.
bool is_unicode_space(char32_t c);

// The line breaks the page model splits at: LF, CR (CR LF counts once), VT,
// FF, U+001C, U+001D, U+001E, U+0085, U+2028, U+2029.
bool is_line_break(char32_t c);

// Splits at every line break above; a break at the very end starts no
// further empty line, and an empty text has no lines.
std::vector<std::string> split_lines(std::string_view utf8);

// The byte length of the line break starting at byte `i` (CR LF: 2), 0 when
// none starts there.
size_t line_break_width(std::string_view utf8, size_t i);

// Calls visit(std::string_view line) for each line split_lines makes, as
// views into `utf8`, without building them.
template <typename Visit>
void for_each_line(std::string_view utf8, Visit&& visit) {
    size_t start = 0;
    for (size_t i = 0; i < utf8.size();) {
        // Only these bytes can start a break; the rest are skipped here.
        const auto b = static_cast<unsigned char>(utf8[i]);
        const bool may_break =
            (b >= 0x0A && b <= 0x0D) || (b >= 0x1C && b <= 0x1E) || b == 0xC2 || b == 0xE2;
        const size_t width = may_break ? line_break_width(utf8, i) : 0;
        if (width == 0) {
            ++i;
            continue;
        }
        visit(utf8.substr(start, i - start));
        i += width;
        start = i;
    }
    if (start < utf8.size())
        visit(utf8.substr(start));
}

// Removes Unicode whitespace at both ends.
std::string trim(std::string_view utf8);
// The same, as a view into `utf8`.
std::string_view trim_view(std::string_view utf8);
std::u32string trim(std::u32string_view text);

// Nothing but whitespace (or nothing at all).
bool is_blank(std::string_view utf8);

// Lower-casing by Unicode rules (full case mapping, root locale).
std::u32string to_lower(std::u32string_view text);

// The whitespace-separated pieces of a text (a blank text has none).
std::vector<std::string> split_words(std::string_view utf8);

// The number of whitespace-separated pieces, without building them.
size_t count_words(std::string_view utf8);

// Drops a leading U+FEFF byte-order mark.
std::string_view without_bom(std::string_view utf8);

}  // namespace lumora
