#include "core/document/text_garble.h"

#include <unicode/uchar.h>

#include <string>

#include "core/util/unicode.h"

namespace lumora {
namespace {

// Character sequences that text extracted through a broken font encoding
// tends to produce. U+00FA is listed twice on purpose: it weighs double.
const std::u32string kSignatures[] = {
    U"\u2211\u00A7",    U"\u00F7",        U"\uFB02",  U"\u0152\uF8FF", U"\u201EU",
    U"\u00D2",          U"\u00A9U",       U"\u2044U", U"\u00C3\u00CA", U"\u00FA",
    U"\u2019",          U"\u00F9",        U"\u00E2",  U"\u00FA",       U"\u00EA",
    U"\u00FB",          U"\u00FE",        U"\u00F2",  U"\u00F5",       U"\u00F6",
    U"\u00FF",          U"Z\u00EA",       U"Q\u00F6", U"K\u00F2",      U"R\u00FB",
    U"f\u00FE",         U"\u00F0\u00F6",  U"\u00FBA", U"\u00FBe",      U"\u00FB\u00F6",
    U"\u00FBA[\u00FBG", U"\u00FB~\u00FB",
};

size_t count_non_overlapping(const std::u32string& text, const std::u32string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::u32string::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

bool is_non_printable(char32_t c) {
    if (c == ' ' || (c >= 0x09 && c <= 0x0D))
        return false;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return true;
        default:
            return false;
    }
}

bool is_letter(char32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
            return true;
        default:
            return false;
    }
}

bool has_long_run(const std::u32string& text) {
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (is_line_break(text[i])) {
            run = 0;
            continue;
        }
        run = (i > 0 && text[i] == text[i - 1]) ? run + 1 : 1;
        if (run >= 11)
            return true;
    }
    return false;
}

}  // namespace

bool is_text_garbled(std::string_view utf8) {
    if (is_blank(utf8))
        return true;
    const std::u32string text = to_u32(utf8);
    const double n = static_cast<double>(text.size());
    const bool long_text = text.size() > 50;
    if (long_text) {
        size_t score = 0;
        for (const auto& signature : kSignatures)
            score += count_non_overlapping(text, signature);
        if (score / n > 0.025)
            return true;

        size_t non_printable = 0;
        for (char32_t c : text)
            non_printable += is_non_printable(c);
        if (non_printable / n > 0.1)
            return true;

        size_t letters = 0;
        for (char32_t c : text)
            letters += is_letter(c);
        if (letters / n < 0.2)
            return true;
    }
    if (has_long_run(text))
        return true;
    if (long_text) {
        size_t high = 0;
        for (char32_t c : text)
            high += c > 127;
        if (high / n > 0.15)
            return true;
    }
    return false;
}

}  // namespace lumora
