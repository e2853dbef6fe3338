#pragma once
// Needs cairo: link PkgConfig::PANGOCAIRO.
#include <cairo-pdf.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lumora::test {

// A PDF of 200 x 100 point pages; an empty string gives a page with a
// drawing but no text, as a scan would be.
inline std::string make_pdf(const std::filesystem::path& path,
                            const std::vector<std::string>& pages) {
    cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), 200, 100);
    cairo_t* cr = cairo_create(s);
    for (const auto& text : pages) {
        if (text.empty()) {
            cairo_rectangle(cr, 10, 10, 50, 50);
            cairo_fill(cr);
        } else {
            cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(cr, 14);
            cairo_move_to(cr, 10, 50);
            cairo_show_text(cr, text.c_str());
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return path.string();
}

}  // namespace lumora::test
