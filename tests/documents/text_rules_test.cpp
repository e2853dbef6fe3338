// Line splitting, trimming and the garbled-text test: the Unicode rules the
// page model stands on.
#include <gtest/gtest.h>

#include "core/document/text_garble.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

// The letters a to l are joined by eleven different breaks, and \r\n counts as one of them: c is
// followed directly by d, with no empty line between. The final \n adds no thirteenth line. In the
// U+001F case the literal is cut before b because b is a hex digit and would otherwise be read as
// part of the \x escape.
TEST(Lines, SplitAtEveryUnicodeBreakAndNotAfterTheLast) {
    const std::vector<std::string> expected{"a", "b", "c", "d", "e", "f",
                                            "g", "h", "i", "j", "k", "l"};
    EXPECT_EQ(split_lines("a\nb\rc\r\nd\ve\ff\x1cg\x1dh\x1ei\u0085j\u2028k\u2029l\n"), expected);
    // Two breaks in a row keep the empty line between them.
    EXPECT_EQ(split_lines("x\n\ny"), (std::vector<std::string>{"x", "", "y"}));
    // Empty text has no lines at all, not one empty line.
    EXPECT_TRUE(split_lines("").empty());
    // U+001F is whitespace but no line break.
    EXPECT_EQ(split_lines("a\x1f"
                          "b")
                  .size(),
              1u);
}

TEST(Lines, TrimRemovesUnicodeWhitespaceIncludingNoBreakSpace) {
    // Only the ends are stripped; the characters removed here take one, two or three bytes in
    // UTF-8.
    EXPECT_EQ(trim("\u00a0\u2003 text \t\u3000"), "text");
    EXPECT_TRUE(is_blank("\u00a0 \u2002\t"));
    EXPECT_FALSE(is_blank("\u00a0.\u00a0"));
    // The no-break space separates words too, and the outer spaces yield no empty words.
    EXPECT_EQ(split_words(" one\u00a0two\tthree "),
              (std::vector<std::string>{"one", "two", "three"}));
}

TEST(Utf8, StrictValidation) {
    // A four-byte character, U+1D74A, and U+FFFD. The replacement character is itself valid, so
    // its presence is no sign of bad bytes.
    EXPECT_TRUE(is_valid_utf8("plain \xF0\x9D\x9D\x8A \xEF\xBF\xBD"));
    // These two bytes would decode to U+002F, which must be written as one byte.
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
    // E9 announces a three-byte character, but the text ends there.
    EXPECT_FALSE(is_valid_utf8("caf\xE9"));       // Latin-1 byte
    EXPECT_FALSE(is_valid_utf8("\xF0\x9D\x9D"));  // truncated
}

TEST(Garbled, Rules) {
    const std::string letters50 = std::string(50, 'a');
    struct Case {
        std::string text;
        bool garbled;
        const char* why;
    };
    // The cases sit close to the limits. Five dots, a break and six dots make eleven, so that text
    // passes only if the break restarts the count. Two U+00FB in 51 characters are about 3.9
    // percent; ten U+200B after 52 letters are 10 of 62, about 16 percent.
    const Case cases[] = {
        {"", true, "empty"},
        {" \n\u00a0", true, "blank"},
        {"Hello", false, "short ordinary text"},
        {"...........", true, "run of 11 dots, any length"},
        {"..........", false, "run of 10 dots"},
        {".....\n......", false, "a line break ends a run"},
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw\u00fb\u00fb", true,
         "51 characters with two U+00FB: signature score above 2.5 percent"},
        {"The quick brown fox jumps over the lazy dog again and again and again.", false,
         "ordinary English"},
        {"They\u2019re here, aren\u2019t they? Especially in a different font at 16 points!", true,
         "two curly apostrophes in 73 characters: 2.7 percent, above the limit"},
        {"They\u2019re here, aren\u2019t they? Especially in a different font at 16 points, yes "
         "indeed.",
         false, "the same two in 84 characters: 2.4 percent"},
        {"1234567890123456789012345678901234567890", false, "40 digits: ratio rules need over 50"},
        {"12345678901234567890123456789012345678901234567890 1", true, "51 characters, no letters"},
        {std::string("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz") +
             "\u200b\u200b\u200b\u200b\u200b\u200b\u200b\u200b\u200b\u200b",
         true, "format characters above 10 percent"},
        {"\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e "
         "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e "
         "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e "
         "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e "
         "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e",
         true, "Devanagari page: above U+007F"},
    };
    // A failed case does not stop the loop, and its reason is printed with the failure.
    for (const auto& c : cases)
        EXPECT_EQ(is_text_garbled(c.text), c.garbled) << c.why;
}

}  // namespace
}  // namespace lumora
