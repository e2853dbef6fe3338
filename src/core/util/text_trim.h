#pragma once
#include <string>

namespace lumora {

// Whitespace in the broad sense used for trimming page texts: the ASCII
// whitespace, U+001C..U+001F, U+0085, the no-break spaces and the Unicode
// space separators, U+2028 and U+2029.
bool is_trim_space(char32_t cp);

// The UTF-8 text without leading and trailing whitespace (is_trim_space).
// Invalid UTF-8 is kept as it is. Never throws.
std::string trim_text(const std::string& text);

// True when the text holds nothing but such whitespace.
inline bool is_blank_text(const std::string& text) {
    return trim_text(text).empty();
}

// The code point at text[i] (U+FFFD for invalid UTF-8), advancing i.
char32_t next_code_point(const std::string& text, size_t& i);

}  // namespace lumora
