#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Small documents written by the tests themselves, one builder per format.
namespace lumora::test {

using Entries = std::vector<std::pair<std::string, std::string>>;  // zip entry name, bytes

void write_file(const std::filesystem::path& path, const std::string& bytes);
// A ZIP archive of the entries, deflated, in order.
void write_zip(const std::filesystem::path& path, const Entries& entries);

// A DOCX whose w:body holds `body_xml` (w: prefix bound).
void write_docx(const std::filesystem::path& path, const std::string& body_xml);
// "<w:p><w:r><w:t>text</w:t></w:r>extra</w:p>"
std::string docx_paragraph(const std::string& text, const std::string& extra = "");

// A PPTX with one slide per entry; each entry is the XML of the slide's
// shape tree children (p:, a: prefixes bound).
void write_pptx(const std::filesystem::path& path, const std::vector<std::string>& slides);
std::string pptx_text_shape(const std::string& text);

struct Sheet {
    std::string name;
    std::string sheet_data;  // the <sheetData> children
};
// An XLSX of the sheets, with shared strings and cell styles (style 1 is a
// date format, style 2 a date-and-time format).
void write_xlsx(const std::filesystem::path& path, const std::vector<Sheet>& sheets,
                const std::vector<std::string>& shared_strings);

// An EPUB whose manifest lists the chapters (XHTML bodies) in order.
void write_epub(const std::filesystem::path& path, const std::vector<std::string>& chapter_bodies);

// A PDF with one page per entry: text drawn in Helvetica, or (nullopt) a
// page that only draws a small grey image.
void write_pdf(const std::filesystem::path& path,
               const std::vector<std::optional<std::string>>& pages);

}  // namespace lumora::test
