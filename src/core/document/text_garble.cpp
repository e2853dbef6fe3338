#include "core/document/text_garble.h"

#include <unicode/uchar.h>

#include <iterator>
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

// Counts signature matches starting at i: each signature's occurrences are
// counted on their own and never overlap one another.
size_t signatures_at(const std::u32string& text, size_t i, size_t* next_free) {
    size_t score = 0;
    for (size_t s = 0; s < std::size(kSignatures); ++s) {
        const std::u32string& sig = kSignatures[s];
        if (sig[0] != text[i] || i < next_free[s])
            continue;
        if (text.compare(i, sig.size(), sig) == 0) {
            ++score;
            next_free[s] = i + sig.size();
        }
    }
    return score;
}

}  // namespace

bool is_text_garbled(std::string_view utf8) {
    if (is_blank(utf8))
        return true;
    const std::u32string text = to_u32(utf8);
    // Every count in one pass; the rules only combine them.
    size_t next_free[std::size(kSignatures)] = {};
    size_t score = 0, non_printable = 0, letters = 0, high = 0, run = 0;
    bool long_run = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (is_line_break(c)) {
            run = 0;
        } else {
            run = (i > 0 && c == text[i - 1]) ? run + 1 : 1;
            long_run = long_run || run >= 11;
        }
        if (c < 0x80) {  // ASCII without a character-database lookup
            non_printable += (c < 0x20 && !(c >= 0x09 && c <= 0x0D)) || c == 0x7F;
            letters += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            // Of plain ASCII only these letters begin a signature.
            if (c == 'Z' || c == 'Q' || c == 'K' || c == 'R' || c == 'f')
                score += signatures_at(text, i, next_free);
            continue;
        }
        ++high;
        switch (u_charType(static_cast<UChar32>(c))) {
            case U_CONTROL_CHAR:
            case U_FORMAT_CHAR:
            case U_SURROGATE:
            case U_PRIVATE_USE_CHAR:
            case U_UNASSIGNED:
            case U_LINE_SEPARATOR:
            case U_PARAGRAPH_SEPARATOR:
            case U_SPACE_SEPARATOR:
                ++non_printable;
                break;
            case U_UPPERCASE_LETTER:
            case U_LOWERCASE_LETTER:
            case U_TITLECASE_LETTER:
            case U_MODIFIER_LETTER:
            case U_OTHER_LETTER:
                ++letters;
                break;
            default:
                break;
        }
        score += signatures_at(text, i, next_free);
    }
    const double n = static_cast<double>(text.size());
    if (text.size() > 50) {
        if (score / n > 0.025 || non_printable / n > 0.1 || letters / n < 0.2 || high / n > 0.15)
            return true;
    }
    return long_run;
}

}  // namespace lumora
