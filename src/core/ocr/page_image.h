#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

// A picture as 8-bit RGB samples, rows top to bottom, no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // width * height * 3
};

// JPEG bytes of the picture (libjpeg, 4:2:0). nullopt for an empty picture
// or an encoder failure. Thread-safe; never throws.
std::optional<std::string> encode_jpeg(const RgbImage& image, int quality = 75);
// JPEG of samples in memory with a row stride of `stride` bytes (n = 3 RGB).
std::optional<std::string> encode_jpeg(const unsigned char* samples, int width, int height,
                                       int stride, int quality = 75);

// PNG bytes of the picture. nullopt on failure. Thread-safe; never throws.
std::optional<std::string> encode_png(const RgbImage& image);

// "devanagari" when any character lies in U+0900..U+097F, else "latin".
std::string text_script(const std::string& text);

// The font file for a script: "devanagari" and "hindi" give the resource
// "fonts/Hind-Regular.ttf", anything else "fonts/arial-unicode-ms.ttf".
// Never checks that the file exists. Never throws.
std::string get_font_path(const std::string& script = "latin");

using FontResolver = std::function<std::string(const std::string& script)>;

// The page text drawn as a picture for OCR: black text at size 18 in the
// script's font (the built-in sans-serif when the font cannot be loaded) on
// white, 20 pixels of padding, 10 between lines. Width is the widest line's
// ink plus 40, height the lines' ink heights plus 10 per gap plus 40. With
// `minimum_sizes` a widest line of 0 counts as 100 and a height of 40 or less
// becomes 100 (an empty text gives 140 x 100; without them 40 x 40).
// Thread-safe; never throws (a drawing failure gives nullopt).
std::optional<RgbImage> draw_text_page(const std::string& text, bool minimum_sizes,
                                       const FontResolver& font_for = get_font_path);

}  // namespace lumora
