/*
 * Pins the text and file rules around picture OCR: safe names, the joined text of several
 * pictures, progress figures, picture extensions and temporary files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ocr/picture_ocr.h"

namespace lumora {
namespace {

TEST(PictureOcrFiles, SafeNames) {
    // Inner spaces become underscores and leading ones go. Dots are removed, so the extension's
    // letters run on from the name, and the last row shows the cut at 40 characters.
    const std::pair<const char*, const char*> cases[] = {
        {"My photo 1.jpg", "My_photo_1jpg"},
        {"  spaced out .png", "spaced_out_png"},
        {"a/b\\c:d*e?.bmp", "abcdebmp"},
        {"नमस्ते दुनिया.png", "नमसत_दनयpng"},  // vowel signs are not word characters
        {"under_score-dash.jpeg", "under_score-dashjpeg"},
        {"0123456789012345678901234567890123456789extra.png",
         "0123456789012345678901234567890123456789"},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(ocr_safe_name(name), safe) << name;
}

TEST(PictureOcrFiles, ImagePageTextAndProgress) {
    EXPECT_EQ(image_page_text({"one", "two\nlines"}),
              "=== Multi-Image OCR ===\n\none\n===LUMORA_IMAGE_PAGE===\ntwo\nlines");
    EXPECT_EQ(ocr_progress_percent(1, 3), 33);
    // Rounded down: 200 / 3 is 66.7 and shows as 66.
    EXPECT_EQ(ocr_progress_percent(2, 3), 66);
    EXPECT_EQ(ocr_progress_percent(3, 3), 100);
    // The extension is matched without regard to case, and only the last one counts.
    EXPECT_TRUE(is_picture_path("/x/Photo.JPEG"));
    EXPECT_FALSE(is_picture_path("/x/photo.jpg.txt"));
}

TEST(PictureOcrFiles, TemporaryFilesAreNewEachTime) {
    const std::string a = write_ocr_temp_file("multi_image_ocr", "first");
    const std::string b = write_ocr_temp_file("multi_image_ocr", "second");
    EXPECT_NE(a, b);
    for (const auto& [path, content] : {std::pair{a, "first"}, std::pair{b, "second"}}) {
        const auto name = std::filesystem::path(path).filename().string();
        EXPECT_EQ(name.rfind("ocr_", 0), 0u);
        // The suffix "_multi_image_ocr.txt" is 20 characters long; what lies between it and "ocr_"
        // makes the name new.
        EXPECT_EQ(name.substr(name.size() - 20), "_multi_image_ocr.txt");
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), content);
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace lumora
