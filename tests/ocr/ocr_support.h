#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "core/ocr/page_image.h"

namespace lumora::test {

// The program's font for a script, or a system font of the same coverage
// when the build has not staged the fonts/ resources.
inline std::string font_for_tests(const std::string& script) {
    const std::string own = get_font_path(script);
    if (std::filesystem::exists(own))
        return own;
    return script == "devanagari" ? "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"
                                  : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// Width and height from a JPEG's frame header; nullopt when it is no JPEG.
inline std::optional<std::pair<int, int>> jpeg_size(const std::string& jpeg) {
    if (jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xFF ||
        static_cast<unsigned char>(jpeg[1]) != 0xD8) {
        return std::nullopt;
    }
    auto byte = [&](size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    for (size_t i = 2; i + 9 < jpeg.size();) {
        if (byte(i) != 0xFF)
            return std::nullopt;
        const int marker = byte(i + 1);
        const size_t len = byte(i + 2) << 8 | byte(i + 3);
        if (marker >= 0xC0 && marker <= 0xC2) {
            return std::make_pair(byte(i + 7) << 8 | byte(i + 8), byte(i + 5) << 8 | byte(i + 6));
        }
        i += 2 + len;
    }
    return std::nullopt;
}

}  // namespace lumora::test
