/*
 * Writes JSON values as text in two forms and parses text back. to_json_text walks a value
 * recursively through write_value and write_string and escapes everything outside ASCII, while
 * compact_json_strings handles only arrays of strings and copies valid UTF-8 through unchanged.
 * Both share the same escape helpers, so a change to those alters both forms.
 */
#include "core/store/json_text.h"

#include <cstdio>

#include "core/util/unicode.h"

namespace lumora {
namespace {

void append_u_escape(std::string& out, unsigned unit) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u%04x", unit);
    out += buf;
}

// The two-character escapes JSON has: quote, backslash and five controls.
const char* short_escape(char32_t c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        default:
            return nullptr;
    }
}

// Returns false with out untouched when the character has no short form, leaving the caller to
// choose another.
bool append_short_escape(std::string& out, char32_t c) {
    const char* e = short_escape(c);
    if (e)
        out += e;
    return e != nullptr;
}

void write_string(std::string& out, const std::string& s) {
    out += '"';
    for (const char32_t cp : to_u32(s)) {
        // Must come before the range tests: a quote or backslash would otherwise pass as plain
        // ASCII and end or corrupt the string.
        if (append_short_escape(out, cp)) {
            continue;
        } else if (cp < 0x20) {
            append_u_escape(out, cp);
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
            append_u_escape(out, cp);
        } else {
            const char32_t v = cp - 0x10000;
            append_u_escape(out, 0xD800 + (v >> 10));
            append_u_escape(out, 0xDC00 + (v & 0x3FF));
        }
    }
    out += '"';
}

void write_value(std::string& out, const Json& v) {
    switch (v.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : v.items()) {
                if (!first)
                    out += ", ";
                first = false;
                write_string(out, key);
                out += ": ";
                write_value(out, member);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : v) {
                if (!first)
                    out += ", ";
                first = false;
                write_value(out, item);
            }
            out += ']';
            break;
        }
        case Json::value_t::string:
            write_string(out, v.get_ref<const std::string&>());
            break;
        // dump() would write a discarded value as <discarded>, which is not JSON.
        case Json::value_t::discarded:
            out += "null";
            break;
        default:
            // null, booleans and numbers: nlohmann writes integers without a
            // decimal point and floats in their shortest round-trip form.
            out += v.dump();
    }
}

}  // namespace

std::string compact_json_strings(const std::vector<std::string>& items) {
    // Two brackets, then two quotes and a comma for each item. Escapes can exceed this estimate,
    // in which case the string simply grows.
    size_t size = 2;
    for (const auto& s : items)
        size += s.size() + 3;
    std::string out;
    out.reserve(size);
    out += '[';
    for (const auto& s : items) {
        // Only the opening bracket is present before the first item; even an empty item adds two
        // quotes, so later items get their comma.
        if (out.size() > 1)
            out += ',';
        if (!is_valid_utf8(s)) {
            // Replacement of bad bytes is left to the library it must match.
            out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
            continue;
        }
        out += '"';
        size_t plain = 0;  // start of the run copied as it is
        for (size_t i = 0; i < s.size(); ++i) {
            // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be
            // negative and be taken for control characters.
            const auto b = static_cast<unsigned char>(s[i]);
            if (b >= 0x20 && b != '"' && b != '\\')
                continue;
            // Flushes the run before the special byte and restarts after it: for a"b the quote at
            // index 1 flushes a, and the final append adds b.
            out.append(s, plain, i - plain);
            plain = i + 1;
            if (!append_short_escape(out, b))
                append_u_escape(out, b);
        }
        out.append(s, plain, std::string::npos);
        out += '"';
    }
    out += ']';
    return out;
}

std::string to_json_text(const Json& value) {
    std::string out;
    write_value(out, value);
    return out;
}

std::optional<Json> parse_json_text(const std::string& text) {
    // With exceptions off, bad input comes back as a discarded value. The valid text null is not
    // discarded and returns a Json null, distinct from nullopt.
    Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

}  // namespace lumora
