#include "core/ocr/page_image.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <setjmp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/file_utils.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void on_jpeg_error(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

constexpr double font_size = 18.0;
constexpr int padding = 20;
constexpr int line_gap = 10;

// The drawn lines: the text split at line feeds; an empty text is one empty
// line.
std::vector<std::string> drawn_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const auto nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? nl : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

// A loaded font: a FreeType face shaped with HarfBuzz, or cairo's built-in
// sans-serif when the file cannot be loaded.
class PageFont {
  public:
    explicit PageFont(const std::string& path) {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
            face_ = nullptr;
            return;
        }
        FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(font_size * 64), 72, 72);
        hb_font_ = hb_ft_font_create_referenced(face_);
        cairo_face_ = cairo_ft_font_face_create_for_ft_face(face_, 0);
    }
    ~PageFont() {
        if (cairo_face_)
            cairo_font_face_destroy(cairo_face_);
        if (hb_font_)
            hb_font_destroy(hb_font_);
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    PageFont(const PageFont&) = delete;
    PageFont& operator=(const PageFont&) = delete;

    void select(cairo_t* cr) const {
        if (cairo_face_) {
            cairo_set_font_face(cr, cairo_face_);
        } else {
            cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_NORMAL);
        }
        cairo_set_font_size(cr, font_size);
    }

    // The line's glyphs placed from the origin (shaped when a face is loaded).
    std::vector<cairo_glyph_t> shape(cairo_t* cr, const std::string& line) const {
        std::vector<cairo_glyph_t> glyphs;
        if (!hb_font_) {
            cairo_glyph_t* g = nullptr;
            int n = 0;
            cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, line.data(),
                                             static_cast<int>(line.size()), &g, &n, nullptr,
                                             nullptr, nullptr);
            if (g)
                glyphs.assign(g, g + n);
            cairo_glyph_free(g);
            return glyphs;
        }
        hb_buffer_t* buf = hb_buffer_create();
        hb_buffer_add_utf8(buf, line.data(), static_cast<int>(line.size()), 0,
                           static_cast<int>(line.size()));
        hb_buffer_guess_segment_properties(buf);
        hb_shape(hb_font_, buf, nullptr, 0);
        unsigned int n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        double x = 0, y = 0;
        for (unsigned int i = 0; i < n; ++i) {
            glyphs.push_back(
                {info[i].codepoint, x + pos[i].x_offset / 64.0, y - pos[i].y_offset / 64.0});
            x += pos[i].x_advance / 64.0;
            y -= pos[i].y_advance / 64.0;
        }
        hb_buffer_destroy(buf);
        return glyphs;
    }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    hb_font_t* hb_font_ = nullptr;
    cairo_font_face_t* cairo_face_ = nullptr;
};

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

RgbImage to_rgb(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    RgbImage image;
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
    unsigned char* out = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            *out++ = (row[x] >> 16) & 0xFF;
            *out++ = (row[x] >> 8) & 0xFF;
            *out++ = row[x] & 0xFF;
        }
    }
    return image;
}

cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<std::string> encode_jpeg(const unsigned char* samples, int width, int height,
                                       int stride, int quality) {
    if (width <= 0 || height <= 0 || !samples)
        return std::nullopt;
    jpeg_compress_struct cinfo;
    JpegError err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_jpeg_error;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(samples + static_cast<size_t>(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

std::optional<std::string> encode_jpeg(const RgbImage& image, int quality) {
    return encode_jpeg(image.pixels.data(), image.width, image.height, image.width * 3, quality);
}

std::optional<std::string> encode_png(const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0)
        return std::nullopt;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* in = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.width; ++x, in += 3) {
            row[x] = 0xFF000000u | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
        }
    }
    cairo_surface_mark_dirty(surface.get());
    std::string png;
    if (cairo_surface_write_to_png_stream(surface.get(), append_png, &png) !=
        CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return png;
}

std::string text_script(const std::string& text) {
    for (const char32_t cp : to_u32(text)) {
        if (cp >= 0x0900 && cp <= 0x097F)
            return "devanagari";
    }
    return "latin";
}

std::string get_font_path(const std::string& script) {
    if (script == "devanagari" || script == "hindi")
        return resource_path("fonts/Hind-Regular.ttf");
    return resource_path("fonts/arial-unicode-ms.ttf");
}

std::optional<RgbImage> draw_text_page(const std::string& text, bool minimum_sizes,
                                       const FontResolver& font_for) {
    try {
        const PageFont font(font_for(text_script(text)));
        // Measuring needs a context with the font set; a 1 x 1 surface serves.
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> probe(
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
        std::unique_ptr<cairo_t, ContextDeleter> measure(cairo_create(probe.get()));
        font.select(measure.get());

        struct Line {
            std::vector<cairo_glyph_t> glyphs;
            double width = 0, height = 0;
        };
        std::vector<Line> lines;
        double widest = 0, total_height = 0;
        for (const auto& text_line : drawn_lines(text)) {
            Line line;
            line.glyphs = font.shape(measure.get(), text_line);
            if (!line.glyphs.empty()) {
                cairo_text_extents_t ext;
                cairo_glyph_extents(measure.get(), line.glyphs.data(),
                                    static_cast<int>(line.glyphs.size()), &ext);
                line.width = std::ceil(ext.width);
                line.height = std::ceil(ext.height);
            }
            widest = std::max(widest, line.width);
            total_height += line.height;
            lines.push_back(std::move(line));
        }
        if (minimum_sizes && widest == 0)
            widest = 100;
        int width = static_cast<int>(widest) + 2 * padding;
        int height = static_cast<int>(total_height) +
                     line_gap * (static_cast<int>(lines.size()) - 1) + 2 * padding;
        if (minimum_sizes && height <= 40)
            height = 100;

        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            return std::nullopt;
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        font.select(cr.get());
        cairo_font_extents_t fe;
        cairo_font_extents(cr.get(), &fe);
        // Each line's top is at y, its baseline one ascent below.
        double y = padding;
        for (auto& line : lines) {
            for (auto& g : line.glyphs) {
                g.x += padding;
                g.y += y + fe.ascent;
            }
            if (!line.glyphs.empty()) {
                cairo_show_glyphs(cr.get(), line.glyphs.data(),
                                  static_cast<int>(line.glyphs.size()));
            }
            y += line.height + line_gap;
        }
        return to_rgb(surface.get());
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace lumora
