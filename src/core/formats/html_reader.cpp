/*
 * Reads an HTML file into pages of a given number of lines. The bytes are loaded once, then each
 * decoder in turn offers a UTF-8 text, which html_to_text reduces to plain text and paginate_lines
 * cuts up. A decoder that refuses the bytes, or an exception during its attempt, moves on to the
 * next one.
 */
#include <optional>
#include <string_view>

#include "core/formats/html_text.h"
#include "core/formats/paging.h"
#include "core/formats/readers.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

std::optional<std::string> decode_utf8(std::string_view bytes) {
    if (!is_valid_utf8(bytes))
        return std::nullopt;
    return std::string(without_bom(bytes));
}

std::optional<std::string> decode_latin1(std::string_view bytes) {
    std::u32string text(bytes.begin(), bytes.end());
    // Where char is signed, byte 0xE9 widens to 0xFFFFFFE9; the mask brings it back to U+00E9.
    for (auto& c : text)
        c &= 0xFF;
    return to_utf8(text);
}

// Windows-1252: Latin-1 except 0x80..0x9F; five of those bytes are undefined.
std::optional<std::string> decode_cp1252(std::string_view bytes) {
    static const char32_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::u32string text;
    text.reserve(bytes.size());
    for (unsigned char b : bytes) {
        if (b >= 0x80 && b <= 0x9F) {
            // A zero entry marks an undefined byte and rejects the whole input. Byte 0x80 reads
            // high[0] and becomes U+20AC, while 0x81 reads high[1], which is zero.
            if (!high[b - 0x80])
                return std::nullopt;
            text += high[b - 0x80];
        } else {
            text += b;
        }
    }
    return to_utf8(text);
}

std::optional<std::string> decode_ascii(std::string_view bytes) {
    for (unsigned char b : bytes) {
        if (b >= 0x80)
            return std::nullopt;
    }
    return std::string(bytes);
}

}  // namespace

std::vector<std::string> read_html_pages(const std::string& file_path, int lines_per_page) {
    std::string bytes;
    try {
        bytes = read_file_bytes(file_path);
    } catch (const std::exception&) {
        return single_page("Error reading HTML file.");
    }
    // The first encoding that reads the file and survives parsing wins.
    using Decoder = std::optional<std::string> (*)(std::string_view);
    // UTF-8 has to come first: decode_latin1 accepts any bytes, so placed ahead it would turn the
    // UTF-8 pair C3 A9 into two characters instead of one.
    for (Decoder decode : {decode_utf8, decode_latin1, decode_cp1252, decode_ascii}) {
        try {
            const auto text = decode(bytes);
            if (!text)
                continue;
            auto pages = paginate_lines(html_to_text(*text), lines_per_page);
            // Finding no text is a final answer, not a reason to try another encoding.
            if (pages.empty())
                return single_page("No text found in the document.");
            return pages;
        } catch (const std::exception&) {
            continue;
        }
    }
    return single_page("Error reading HTML file.");
}

}  // namespace lumora
