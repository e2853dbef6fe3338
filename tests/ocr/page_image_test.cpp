/*
 * Checks the drawing of text pages and the JPEG and PNG encoders by measuring pictures, with no
 * stored images to compare against. Sizes are checked as sums of padding, line gaps and measured
 * ink, so they do not depend on which font font_for_tests finds. draw_text_page gets its font
 * through a callback, which lets a test record the script asked for or hand back a path that
 * cannot be loaded.
 */
#include "core/ocr/page_image.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ocr_support.h"

namespace lumora {
namespace {

// A pixel counts only when all three channels are below 128, which leaves out pale smoothed edges.
// Rows are packed without gaps, so one index can walk the whole picture in steps of three.
int dark_pixels(const RgbImage& img) {
    int n = 0;
    for (size_t i = 0; i < img.pixels.size(); i += 3) {
        if (img.pixels[i] < 128 && img.pixels[i + 1] < 128 && img.pixels[i + 2] < 128)
            ++n;
    }
    return n;
}

TEST(PageImage, EmptyPageSizes) {
    for (const std::string text : {"", "   "}) {
        const auto ocr = draw_text_page(text, true, test::font_for_tests);
        ASSERT_TRUE(ocr);
        EXPECT_EQ(ocr->width, 140);
        EXPECT_EQ(ocr->height, 100);
        EXPECT_EQ(dark_pixels(*ocr), 0);
        const auto tool = draw_text_page(text, false, test::font_for_tests);
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->width, 40);
        EXPECT_EQ(tool->height, 40);
    }
}

TEST(PageImage, SizeFollowsTheLinesInk) {
    const auto one = draw_text_page("Hello", true, test::font_for_tests);
    const auto wide = draw_text_page("Hello Hello Hello", true, test::font_for_tests);
    const auto three = draw_text_page("Hello\n\nHello", true, test::font_for_tests);
    ASSERT_TRUE(one && wide && three);
    // Twice the width less 40 is two words of ink plus one set of padding; three words and their
    // spaces must exceed that.
    EXPECT_GT(wide->width, 2 * one->width - 40);
    // Same widest line; two line gaps of 10 and one more line of ink, the
    // blank middle line adding no ink.
    EXPECT_EQ(three->width, one->width);
    // What is left of the height after 20 pixels of padding above and below is one line's ink.
    // With 13 pixels of ink, one line is 53 high and the three-line page 2 * 13 + 20 + 40 = 86.
    const int ink = one->height - 40 > 0 ? one->height - 40 : 0;
    EXPECT_GT(ink, 8);  // size 18: a capital's ink is well over 8 pixels
    EXPECT_EQ(three->height, 2 * ink + 2 * 10 + 40);
    EXPECT_GT(dark_pixels(*three), 2 * dark_pixels(*one) - 10);
    // Nothing is drawn in the padding.
    for (int y = 0; y < one->height; ++y) {
        // Stops at 15, short of the 20-pixel margin, to leave room for glyph edges that reach a
        // little outside.
        for (int x = 0; x < 15; ++x) {
            EXPECT_GT(one->pixels[(static_cast<size_t>(y) * one->width + x) * 3], 200);
        }
    }
}

TEST(PageImage, ScriptChoosesTheFont) {
    std::vector<std::string> asked;
    auto recording = [&](const std::string& script) {
        asked.push_back(script);
        return test::font_for_tests(script);
    };
    // Devanagari letters choose the font for the whole page even though the text begins with Latin
    // ones.
    const auto hindi = draw_text_page("abc \u0928\u092E\u0938\u094D\u0924\u0947", true, recording);
    const auto latin = draw_text_page("abc", true, recording);
    EXPECT_EQ(asked, (std::vector<std::string>{"devanagari", "latin"}));
    ASSERT_TRUE(hindi && latin);
    EXPECT_GT(dark_pixels(*hindi), dark_pixels(*latin));

    EXPECT_EQ(get_font_path("hindi"), get_font_path("devanagari"));
    EXPECT_NE(get_font_path("devanagari").find("fonts/Hind-Regular.ttf"), std::string::npos);
    EXPECT_NE(get_font_path().find("fonts/arial-unicode-ms.ttf"), std::string::npos);
    EXPECT_EQ(get_font_path("arabic"), get_font_path("latin"));
}

TEST(PageImage, UnloadableFontFallsBackToTheBuiltInOne) {
    const auto img =
        draw_text_page("Hello", true, [](const std::string&) { return "/nonexistent.ttf"; });
    ASSERT_TRUE(img);
    EXPECT_GT(img->width, 40);
    EXPECT_GT(dark_pixels(*img), 20);
}

TEST(PageImage, EncodesJpegAndPng) {
    // 3 by 2 pixels at three bytes each make the 18 bytes.
    RgbImage img{3, 2, std::vector<unsigned char>(18, 255)};
    const auto jpeg = encode_jpeg(img);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(test::jpeg_size(*jpeg), std::make_pair(3, 2));
    const auto png = encode_png(img);
    ASSERT_TRUE(png);
    // A PNG starts with a non-letter byte, so its name begins at index 1.
    EXPECT_EQ(png->substr(1, 3), "PNG");
    EXPECT_FALSE(encode_jpeg(RgbImage{}));
    EXPECT_FALSE(encode_png(RgbImage{}));
}

}  // namespace
}  // namespace lumora
