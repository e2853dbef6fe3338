/*
 * Trims UTF-8 text in one forward pass, decoding code by code and noting where the first non-space
 * starts and the last one ends.
 */
#include "core/util/text_trim.h"

namespace lumora {

bool is_trim_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 ||
           cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
           cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

char32_t next_code_point(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80)
        return b;
    // Continuation bytes the lead byte asks for: 0xE2 gives 2. A stray continuation byte gives -1
    // and is consumed alone.
    int extra = b >= 0xF8 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0)
        return 0xFFFD;
    char32_t cp = b & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks the sequence is not consumed; the next call starts at it.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

std::string trim_text(const std::string& text) {
    // begin equal to the size means that no non-space has been seen yet.
    size_t begin = text.size(), end = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        if (!is_trim_space(next_code_point(text, i))) {
            if (begin == text.size())
                begin = at;
            end = i;
        }
    }
    return begin == text.size() ? std::string() : text.substr(begin, end - begin);
}

}  // namespace lumora
