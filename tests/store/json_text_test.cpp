/*
 * Pins down the stored form of JSON text. Stored samples are parsed and written back, and the
 * result must equal the input byte for byte; other tests build values in memory and check the
 * exact text, including escapes and malformed UTF-8. A separate check compares
 * compact_json_strings with the library's own dump, and the last one covers input that must not
 * parse.
 */
#include <gtest/gtest.h>

#include "core/store/json_text.h"

namespace lumora {
namespace {

struct TextCase {
    const char* stored;  // the text as an earlier run wrote it
};

class JsonTextRoundTrip : public testing::TestWithParam<TextCase> {};

TEST_P(JsonTextRoundTrip, ParsedRecordSerialisesToTheStoredTextByteForByte) {
    const std::string stored = GetParam().stored;
    auto parsed = parse_json_text(stored);
    // A fatal check, because the next line dereferences the parse result.
    ASSERT_TRUE(parsed) << stored;
    EXPECT_EQ(to_json_text(*parsed), stored);
}

// The forms cover key order, escapes and number spelling. 12345678901234567890 exceeds the signed
// 64-bit maximum of 9223372036854775807 but fits an unsigned 64-bit integer, so it can come back
// digit for digit.
INSTANTIATE_TEST_SUITE_P(
    StoredForms, JsonTextRoundTrip,
    testing::Values(
        TextCase{
            R"({"name": "Chapter 1", "page": 3, "position": 120, "heading": "", "timestamp": "2026-12-20 10:00:00"})"},
        TextCase{R"({"z": 1, "a": 2, "m": 3})"},  // insertion order, not sorted
        TextCase{R"({"name": "caf\u00e9 \u0928\u092e\u0938\u094d\u0924\u0947"})"},
        TextCase{R"({"emoji": "\ud83d\ude00 \ud834\udd1e"})"},  // astral: surrogate pairs
        TextCase{
            R"({"1": "one", "2": {"nested": [1, 2.5, -3, true, false, null], "e": {}}, "l": []})"},
        TextCase{R"({"q": "say \"hi\"\\ \n\t\r\b\f \u0001 /"})"},
        TextCase{R"([1, 1.5, 0.0001, 1e-05, 12345678901234567890])"}, TextCase{"\"English\""},
        TextCase{"null"}, TextCase{"200"}, TextCase{"true"}));

TEST(JsonTextForm, WritesNonAsciiAsLowerCaseEscapesAndKeepsInsertionOrder) {
    Json record = Json::object();
    record["name"] = "Zoë — 😀";
    record["page"] = 2;
    record["ratio"] = 2.0;
    EXPECT_EQ(to_json_text(record),
              R"({"name": "Zo\u00eb \u2014 \ud83d\ude00", "page": 2, "ratio": 2.0})");
}

TEST(JsonTextForm, InvalidUtf8IsWrittenAsReplacementCharacter) {
    // The literal is split because b is a hex digit: "\xffb" would be read as one escape.
    EXPECT_EQ(to_json_text(Json(std::string("a\xff"
                                            "b"))),
              "\"a\\ufffdb\"");
    // A three-byte sequence cut off after two bytes gives two replacement characters, one per
    // byte.
    EXPECT_EQ(to_json_text(Json(std::string("\xe2\x82"))), "\"\\ufffd\\ufffd\"");
}

// The fast writer of string lists must not drift from the library's output.
TEST(CompactJsonStrings, MatchesTheLibrarysCompactDump) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"plain", "two words"},
        {"say \"hi\" \\ / \n\r\t\b\f", std::string("nul\0in", 6), "\x01\x1f\x7f"},
        {"café — 😀 नमस्ते", "\xe2\x80\xa8 line separator"},
        {"a\xff"
         "b",
         "\xe2\x82", "\xc0\xaf overlong", "\xed\xa0\x80 surrogate", "ok"},
    };
    for (const auto& items : cases) {
        // -1 means no indentation, false leaves non-ASCII unescaped, and replace keeps dump from
        // throwing on the malformed strings above.
        EXPECT_EQ(compact_json_strings(items),
                  Json(items).dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

TEST(JsonTextForm, RejectsTextThatIsNotJson) {
    EXPECT_FALSE(parse_json_text("{not json"));
    EXPECT_FALSE(parse_json_text(""));
}

}  // namespace
}  // namespace lumora
