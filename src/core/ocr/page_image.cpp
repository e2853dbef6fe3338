/*
 * Draws text as black ink on a white RGB canvas and encodes RGB samples as JPEG with libjpeg or as
 * PNG with cairo. draw_text_page picks the font by script, has PageFont turn each line into
 * coverage masks and an ink box, sizes the canvas from those boxes, and only then paints. The
 * masks stay owned by the PageFont while the measured lines merely point at them, so the font has
 * to outlive the lines. A font file that cannot be loaded switches measuring to cairo's built-in
 * face, and painting does not notice the difference.
 */
#include "core/ocr/page_image.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <setjmp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>

#include "core/file_utils.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

// mgr has to stay the first member: libjpeg is given only its address, and on_jpeg_error casts
// that address back to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// libjpeg does not allow error_exit to return, and its default handler ends the process. Jumping
// makes the setjmp in encode_jpeg return 1 instead, which turns the error into nullopt.
void on_jpeg_error(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

constexpr double font_size = 18.0;
constexpr int padding = 20;
constexpr int line_gap = 10;

// The drawn lines: the text split at line feeds; an empty text is one empty
// line.
std::vector<std::string> drawn_lines(const std::string& text) {
    // "a\n\nb" gives "a", "", "b", and a trailing line feed adds an empty last line. The result
    // has at least one element, which draw_text_page needs when it counts the gaps as size minus
    // one.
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

// One glyph's (or, with the built-in font, one line's) coverage; (x, y) is
// its top left corner relative to its origin on the baseline.
struct InkMask {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<unsigned char> coverage;  // width * height, 0 = none
};

// A mask put at (dx, dy) from the line's origin. The mask belongs to the font.
struct PlacedMask {
    const InkMask* mask;
    int dx, dy;
};

// A line made ready to draw: its masks and the box of its ink.
struct MeasuredLine {
    std::vector<PlacedMask> masks;
    int left = 0, top = 0, width = 0, height = 0;

    // Grows the box to the union of the old box and the new mask. With a mask at x 2 of width 5
    // already in, adding one at x -1 of width 4 gives right = max(7, 3) = 7, left = -1 and width =
    // 8.
    void add(const InkMask& m, int dx, int dy) {
        // A glyph without ink, such as a space, must not stretch the box. The caller still moves
        // its pen past it.
        if (m.width <= 0 || m.height <= 0)
            return;
        const int x0 = dx + m.x, y0 = dy + m.y;
        // The far edges are worked out before left and top change, because they are derived from
        // the old left + width and top + height.
        const int right = masks.empty() ? x0 + m.width : std::max(left + width, x0 + m.width);
        const int bottom = masks.empty() ? y0 + m.height : std::max(top + height, y0 + m.height);
        left = masks.empty() ? x0 : std::min(left, x0);
        top = masks.empty() ? y0 : std::min(top, y0);
        width = right - left;
        height = bottom - top;
        // Only the address is kept, so the caller must pass a mask that stays where it is for as
        // long as the line is used.
        masks.push_back({&m, dx, dy});
    }
};

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// The page font at size 18: a TrueType file rendered with FreeType and
// shaped with HarfBuzz, or, when the file cannot be loaded, cairo's built-in
// sans-serif. Everything it holds is its own (one per drawing), so drawings
// on several threads share nothing.
class PageFont {
  public:
    // Does not report failure: a null face_ is what tells ascent() and measure() to use the
    // built-in font. When only the face fails, library_ stays set and the destructor frees it.
    explicit PageFont(const std::string& path) {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        // The size is in 1/64 points, so 18 becomes 1152, and at 72 dpi one point is one pixel.
        // The zero width means the same as the height.
        if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0 ||
            FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(font_size * 64), 72, 72) != 0) {
            if (face_)
                FT_Done_Face(face_);
            face_ = nullptr;
            return;
        }
        // Comes after the size is set, since HarfBuzz takes its scale from the face. The HarfBuzz
        // font holds its own reference to the face.
        hb_font_ = hb_ft_font_create_referenced(face_);
    }
    // Releases dependents before what they rest on: the HarfBuzz font, then the face, then the
    // library. FT_Done_FreeType also destroys the faces still open, so it has to come last.
    ~PageFont() {
        if (hb_font_)
            hb_font_destroy(hb_font_);
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    PageFont(const PageFont&) = delete;
    PageFont& operator=(const PageFont&) = delete;

    // Distance from a line's top to its baseline.
    int ascent() const {
        // FreeType gives the ascender in 1/64 pixel, so 1216 becomes 19.
        if (face_)
            return static_cast<int>(std::lround(face_->size->metrics.ascender / 64.0));
        return static_cast<int>(std::lround(builtin_extents().ascent));
    }

    MeasuredLine measure(const std::string& line) const {
        return face_ ? measure_shaped(line) : measure_builtin(line);
    }

  private:
    // Shapes the line into glyphs and walks a pen over them, placing each glyph's cached mask at
    // the pen plus the glyph's own offset.
    MeasuredLine measure_shaped(const std::string& line) const {
        MeasuredLine out;
        hb_buffer_t* buf = hb_buffer_create();
        hb_buffer_add_utf8(buf, line.data(), static_cast<int>(line.size()), 0,
                           static_cast<int>(line.size()));
        // Sets direction, script and language from the buffer's contents. hb_shape needs the
        // direction to be set.
        hb_buffer_guess_segment_properties(buf);
        hb_shape(hb_font_, buf, nullptr, 0);
        unsigned int n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        long pen_x = 0, pen_y = 0;  // 26.6 fixed point
        for (unsigned int i = 0; i < n; ++i) {
            // After shaping, codepoint holds a glyph index of the font and no longer a Unicode
            // character.
            if (const InkMask* mask = glyph(info[i].codepoint)) {
                // Adding 32 before the shift rounds to the nearest pixel: 100, or 1.56 pixels,
                // gives 132 >> 6 = 2. The pen itself keeps its fractions, so rounding errors do
                // not add up along the line. HarfBuzz counts y upwards and the canvas downwards,
                // hence the subtraction.
                out.add(*mask, static_cast<int>((pen_x + pos[i].x_offset + 32) >> 6),
                        static_cast<int>((pen_y - pos[i].y_offset + 32) >> 6));
            }
            // The pen moves even when the glyph could not be rendered, which leaves a gap and
            // keeps the rest of the line in place.
            pen_x += pos[i].x_advance;
            pen_y -= pos[i].y_advance;
        }
        hb_buffer_destroy(buf);
        return out;
    }

    // The glyph's rendered coverage, rendered once per drawing; nullptr when
    // FreeType cannot render it.
    const InkMask* glyph(unsigned int id) const {
        const auto found = glyphs_.find(id);
        if (found != glyphs_.end())
            return &found->second;
        if (FT_Load_Glyph(face_, id, FT_LOAD_RENDER) != 0)
            return nullptr;
        // The slot belongs to the face and is overwritten by the next FT_Load_Glyph, so position
        // and coverage are copied out.
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        InkMask mask;
        mask.x = slot->bitmap_left;
        // bitmap_top counts upwards from the baseline: a glyph reaching 13 pixels above it gets y
        // = -13.
        mask.y = -slot->bitmap_top;
        // A bitmap in another pixel mode leaves the mask at size zero, and MeasuredLine::add then
        // skips it.
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            mask.width = static_cast<int>(bm.width);
            mask.height = static_cast<int>(bm.rows);
            mask.coverage.resize(static_cast<size_t>(mask.width) * mask.height);
            // Copied row by row because pitch, the distance between rows in the bitmap, may differ
            // from the width.
            for (int r = 0; r < mask.height; ++r) {
                std::copy_n(bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch, mask.width,
                            mask.coverage.begin() + static_cast<ptrdiff_t>(r) * mask.width);
            }
        }
        return &glyphs_.emplace(id, std::move(mask)).first->second;
    }

    static void select_builtin(cairo_t* cr) {
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, font_size);
    }

    // Cairo gives font extents only through a context, and a context needs a surface, so a 1 x 1
    // one serves.
    static cairo_font_extents_t builtin_extents() {
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> s(
            cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(s.get()));
        select_builtin(cr.get());
        cairo_font_extents_t fe;
        cairo_font_extents(cr.get(), &fe);
        return fe;
    }

    // The built-in font draws a whole line into one mask.
    MeasuredLine measure_builtin(const std::string& line) const {
        MeasuredLine out;
        // The ink size is needed before the real surface can be made, so the text is first
        // measured on a 1 x 1 surface.
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> probe(
            cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
        std::unique_ptr<cairo_t, ContextDeleter> m(cairo_create(probe.get()));
        select_builtin(m.get());
        cairo_text_extents_t ext;
        cairo_text_extents(m.get(), line.c_str(), &ext);
        InkMask mask;
        // Near edges round down and far edges round up, so partly covered pixels stay inside. A
        // bearing of 0.6 with a width of 10.2 gives x = 0, a far edge of 10.8 raised to 11, and a
        // width of 11.
        mask.x = static_cast<int>(std::floor(ext.x_bearing));
        mask.y = static_cast<int>(std::floor(ext.y_bearing));
        mask.width = static_cast<int>(std::ceil(ext.x_bearing + ext.width)) - mask.x;
        mask.height = static_cast<int>(std::ceil(ext.y_bearing + ext.height)) - mask.y;
        // An empty line or one of spaces has no ink and comes back with no masks and a height of
        // 0.
        if (ext.width <= 0 || ext.height <= 0 || mask.width <= 0 || mask.height <= 0)
            return out;
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
            cairo_image_surface_create(CAIRO_FORMAT_A8, mask.width, mask.height));
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        select_builtin(cr.get());
        // Shifts the origin so that the top left corner of the ink lands on pixel (0, 0) of the
        // surface.
        cairo_move_to(cr.get(), -mask.x, -mask.y);
        cairo_show_text(cr.get(), line.c_str());
        // Cairo may hold back drawing; the flush has to precede direct reading of the pixels.
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        mask.coverage.resize(static_cast<size_t>(mask.width) * mask.height);
        for (int r = 0; r < mask.height; ++r) {
            std::copy_n(data + static_cast<ptrdiff_t>(r) * stride, mask.width,
                        mask.coverage.begin() + static_cast<ptrdiff_t>(r) * mask.width);
        }
        // The mask is stored first and added from its place in the deque, since the line keeps its
        // address and the local one is about to go.
        line_masks_.push_back(std::move(mask));
        out.add(line_masks_.back(), 0, 0);
        return out;
    }

    FT_Library library_ = nullptr;
    // Null means that the built-in font is in use.
    FT_Face face_ = nullptr;
    hb_font_t* hb_font_ = nullptr;
    // Both containers fill while measuring, which is const, hence mutable. Adding to a map or to
    // the end of a deque leaves existing elements where they are, and the pointers in PlacedMask
    // rely on that; a vector would move them when it grows.
    mutable std::map<unsigned int, InkMask> glyphs_;
    mutable std::deque<InkMask> line_masks_;
};

// Black ink of the mask onto the white canvas, the mask's origin at (x, y).
void paint(RgbImage& canvas, const PlacedMask& placed, int x, int y) {
    const InkMask& mask = *placed.mask;
    x += placed.dx;
    y += placed.dy;
    for (int r = 0; r < mask.height; ++r) {
        // Rows and columns outside the canvas are skipped, so a mask that reaches past an edge is
        // cut there and does not write outside pixels.
        const int cy = y + mask.y + r;
        if (cy < 0 || cy >= canvas.height)
            continue;
        for (int c = 0; c < mask.width; ++c) {
            const int cx = x + mask.x + c;
            const unsigned a = mask.coverage[static_cast<size_t>(r) * mask.width + c];
            if (cx < 0 || cx >= canvas.width || a == 0)
                continue;
            unsigned char* px = &canvas.pixels[(static_cast<size_t>(cy) * canvas.width + cx) * 3];
            // Scales the present value by what the ink leaves uncovered. Coverage 255 gives 0;
            // coverage 128 turns white into 127, and a second mask of 128 on the same pixel gives
            // 63, so overlapping ink darkens further.
            for (int k = 0; k < 3; ++k)
                px[k] = static_cast<unsigned char>(px[k] * (255 - a) / 255);
        }
    }
}

// Cairo hands over the PNG in pieces, in order; closure is the string that encode_png collects
// them in.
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
    // Returns 0 when first reached; a libjpeg error later comes back here with 1. It has to stand
    // before jpeg_create_compress, as that call can already raise an error.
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
    // The defaults depend on in_color_space, so that is set before, and they include a quality, so
    // jpeg_set_quality comes after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(samples + static_cast<size_t>(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and size are complete only after jpeg_finish_compress. The buffer is allocated by
    // libjpeg with malloc, hence the copy and std::free.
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
    // Cairo reports a failed creation, for example for too large a size, through the status of a
    // non-null surface.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* in = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        // Cairo's pixel is one 32-bit word in the machine's byte order, so it is built with
        // shifts: samples 0x12, 0x34, 0x56 become 0xFF123456. The input pointer runs on across
        // rows because RgbImage has no padding, while cairo's rows start at multiples of stride.
        for (int x = 0; x < image.width; ++x, in += 3) {
            row[x] = 0xFF000000u | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
        }
    }
    // Tells cairo that the pixels were changed behind its back; needed before it reads the surface
    // again.
    cairo_surface_mark_dirty(surface.get());
    std::string png;
    if (cairo_surface_write_to_png_stream(surface.get(), append_png, &png) !=
        CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return png;
}

std::string text_script(const std::string& text) {
    // The range test needs whole code points, since each character of this block takes three bytes
    // in UTF-8.
    for (const char32_t cp : to_u32(text)) {
        if (cp >= 0x0900 && cp <= 0x097F)
            return "devanagari";
    }
    return "latin";
}

std::string get_font_path(const std::string& script) {
    // text_script returns only "devanagari" or "latin", so "hindi" matters just to callers that
    // name a script themselves.
    if (script == "devanagari" || script == "hindi")
        return resource_path("fonts/Hind-Regular.ttf");
    return resource_path("fonts/arial-unicode-ms.ttf");
}

std::optional<RgbImage> draw_text_page(const std::string& text, bool minimum_sizes,
                                       const FontResolver& font_for) {
    try {
        // Declared before lines, so it is destroyed after them and their mask pointers hold
        // throughout.
        const PageFont font(font_for(text_script(text)));
        std::vector<MeasuredLine> lines;
        int widest = 0, total_height = 0;
        for (const auto& line : drawn_lines(text)) {
            lines.push_back(font.measure(line));
            widest = std::max(widest, lines.back().width);
            total_height += lines.back().height;
        }
        if (minimum_sizes && widest == 0)
            widest = 100;
        const int width = widest + 2 * padding;
        // Two lines with ink heights 12 and 14 give 26 + 10 + 40 = 76.
        int height = total_height + line_gap * (static_cast<int>(lines.size()) - 1) + 2 * padding;
        // Reached when no line has ink and there are no gaps. A text of a single line feed makes
        // two empty lines, 0 + 10 + 40 = 50, and keeps that height.
        if (minimum_sizes && height <= 40)
            height = 100;

        RgbImage canvas;
        canvas.width = width;
        canvas.height = height;
        // Starts white because paint can only darken.
        canvas.pixels.assign(static_cast<size_t>(width) * height * 3, 255);
        // Each line's top is at y, its baseline one ascent below.
        const int ascent = font.ascent();
        int y = padding;
        for (const auto& line : lines) {
            for (const auto& mask : line.masks)
                paint(canvas, mask, padding, y + ascent);
            // The same step that the canvas height was summed from.
            y += line.height + line_gap;
        }
        return canvas;
    } catch (...) {
        // Also catches what the font resolver throws and a canvas too large to allocate.
        return std::nullopt;
    }
}

}  // namespace lumora
