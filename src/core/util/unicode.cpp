/*
 * Decodes, encodes and scans UTF-8 by code point. The scans share one strict decoder, which
 * consumes either a whole valid sequence or a single bad byte, so they move forward on any input.
 * Trimming, blank tests and word scans combine it with the whitespace test, while line splitting
 * matches the bytes of the breaks directly. ICU answers only for non-ASCII whitespace and for
 * lower-casing text that is not pure ASCII.
 */
#include "core/util/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace lumora {
namespace {

// Decodes one code point at bytes[i], advancing i. Bad bytes give U+FFFD.
char32_t decode_next(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // min is the smallest value that needs this length. 0xC0 and 0xC1 could only begin overlong
    // forms, so they fall through to the bad-byte branch together with stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // Must come before the loop, which reads s[i + k] without a bounds check. A cut-off sequence
    // gives up only its first byte; the others are decoded afresh.
    if (i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects well-shaped but illegal sequences: E0 80 AF decodes to 0x2F, below min 0x800, and ED
    // A0 80 to the surrogate 0xD800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

// Picks the length by magnitude: U+20AC is below 0x10000 and becomes E2 82 AC. The range is not
// checked, so valid output needs a valid code point.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Start of the code point that ends just before byte `end`.
size_t previous_start(std::string_view s, size_t end) {
    // end must be above 0. Steps back over at most three continuation bytes, the most a sequence
    // can have.
    size_t i = end - 1;
    int back = 0;
    while (i > 0 && back < 3 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
        --i;
        ++back;
    }
    // Decoding forward confirms the guess. If the sequence does not stop exactly at end, the last
    // byte is a bad one standing alone: for 'a' followed by 0x80 the probe stops at 1, not 2, so
    // the result is 1.
    size_t probe = i;
    decode_next(s, probe);
    return probe == end ? i : end - 1;
}

}  // namespace

std::u32string to_u32(std::string_view utf8) {
    std::u32string out;
    // Each code point takes at least one byte, so this capacity is enough.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        out += decode_next(utf8, i);
    return out;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        append_utf8(out, c);
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t start = i;
        const char32_t c = decode_next(bytes, i);
        // A real U+FFFD is three bytes; a replacement for a bad byte is one.
        if (c == 0xFFFD && i - start != 3)
            return false;
    }
    return true;
}

bool is_unicode_space(char32_t c) {
    // U+001C to U+001F lack the White_Space property, so ASCII is decided here and not by ICU.
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool is_line_break(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D ||
           c == 0x1E || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// i must be below s.size(), as s[i] is read unchecked.
size_t line_break_width(std::string_view s, size_t i) {
    const size_t n = s.size();
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == '\n' || b == 0x0B || b == 0x0C || b == 0x1C || b == 0x1D || b == 0x1E)
        return 1;
    // CR LF has to count as one break, or it would produce an extra empty line.
    if (b == '\r')
        return (i + 1 < n && s[i + 1] == '\n') ? 2 : 1;
    // U+0085 is encoded as C2 85; the test below matches U+2028 and U+2029, which are E2 80 A8 and
    // E2 80 A9.
    if (b == 0xC2 && i + 1 < n && static_cast<unsigned char>(s[i + 1]) == 0x85)
        return 2;
    if (b == 0xE2 && i + 2 < n && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(s[i + 2]) == 0xA9))
        return 3;
    return 0;
}

std::vector<std::string> split_lines(std::string_view s) {
    std::vector<std::string> lines;
    // Copies each view, so the lines do not depend on the input staying alive. "a\n\n" gives "a"
    // and one empty line.
    for_each_line(s, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string trim(std::string_view s) {
    return std::string(trim_view(s));
}

std::string_view trim_view(std::string_view s) {
    size_t begin = 0;
    while (begin < s.size()) {
        const auto b = static_cast<unsigned char>(s[begin]);
        if (b < 0x80) {  // ASCII needs no decoding
            if (!is_unicode_space(b))
                break;
            ++begin;
            continue;
        }
        size_t next = begin;
        // A malformed byte decodes to U+FFFD, which is not whitespace, so it ends the trimming and
        // is kept.
        if (!is_unicode_space(decode_next(s, next)))
            break;
        begin = next;
    }
    size_t end = s.size();
    // For blank text begin has already reached the end, so this loop is skipped and the view is
    // empty.
    while (end > begin) {
        const auto b = static_cast<unsigned char>(s[end - 1]);
        if (b < 0x80) {
            if (!is_unicode_space(b))
                break;
            --end;
            continue;
        }
        const size_t start = previous_start(s, end);
        size_t probe = start;
        if (!is_unicode_space(decode_next(s, probe)))
            break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

std::u32string trim(std::u32string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && is_unicode_space(text[begin]))
        ++begin;
    while (end > begin && is_unicode_space(text[end - 1]))
        --end;
    return std::u32string(text.substr(begin, end - begin));
}

bool is_blank(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // decode_next moves i itself, so only the ASCII case still has to advance it below.
        const bool space = b < 0x80 ? is_unicode_space(b) : is_unicode_space(decode_next(s, i));
        if (!space)
            return false;
        if (b < 0x80)
            ++i;
    }
    return true;
}

std::u32string to_lower(std::u32string_view text) {
    bool ascii = true;
    for (char32_t c : text) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    std::u32string out(text);
    if (ascii) {
        for (auto& c : out) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        }
        return out;
    }
    icu::UnicodeString u = icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()));
    // The root locale keeps the result independent of the user's language; Turkish rules would map
    // 'I' to a dotless i.
    u.toLower(icu::Locale::getRoot());
    // Sized from the result, since full case mapping can lengthen text: U+0130 becomes 'i' plus
    // U+0307. countChar32 counts code points, not UTF-16 units, which matches the UTF-32 buffer.
    out.assign(static_cast<size_t>(u.countChar32()), U'\0');
    UErrorCode status = U_ZERO_ERROR;
    u.toUTF32(reinterpret_cast<UChar32*>(out.data()), static_cast<int32_t>(out.size()), status);
    return out;
}

std::vector<std::string> split_words(std::string_view s) {
    std::vector<std::string> words;
    size_t i = 0;
    // npos means that the scan is outside a word.
    size_t word_start = std::string_view::npos;
    while (i < s.size()) {
        const size_t at = i;
        const char32_t c = decode_next(s, i);
        if (is_unicode_space(c)) {
            if (word_start != std::string_view::npos) {
                words.emplace_back(s.substr(word_start, at - word_start));
                word_start = std::string_view::npos;
            }
        } else if (word_start == std::string_view::npos) {
            word_start = at;
        }
    }
    // A word that runs to the end of the text has no space after it to close it.
    if (word_start != std::string_view::npos)
        words.emplace_back(s.substr(word_start));
    return words;
}

size_t count_words(std::string_view s) {
    size_t count = 0;
    bool in_word = false;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // ASCII fast path without branches on the text; everything else goes
        // through the decoder.
        bool space;
        if (b < 0x80) {
            // Each range test is one unsigned comparison: 0x0D - 0x09 is 4 and passes, while 0x08
            // - 0x09 wraps to a huge value and fails.
            space = (b == ' ') | (b - 0x09u <= 0x0Du - 0x09u) | (b - 0x1Cu <= 0x1Fu - 0x1Cu);
            ++i;
        } else {
            space = is_unicode_space(decode_next(s, i));
        }
        // Counts a word at its first character only: " ab c" adds one at 'a' and one at 'c'.
        count += static_cast<size_t>(!space & !in_word);
        in_word = !space;
    }
    return count;
}

std::string_view without_bom(std::string_view s) {
    if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF")
        s.remove_prefix(3);
    return s;
}

}  // namespace lumora
