/*
 * Maps file extensions and short names to reader functions through two constant tables, each
 * searched from the top for an exact, case-sensitive match.
 */
#include "core/formats/registry.h"

#include "core/formats/readers.h"

namespace lumora {
namespace {

struct Entry {
    const char* key;
    PageReader read;
};

// A PageReader takes the path alone, and default arguments are not part of a function's type, so
// this wrapper and the three below are needed to supply the default page length.
std::vector<std::string> txt(const std::string& p) {
    return read_txt_pages(p);
}
std::vector<std::string> html(const std::string& p) {
    return read_html_pages(p);
}
std::vector<std::string> excel_or_csv(const std::string& p) {
    return read_excel_or_csv_pages(p);
}
std::vector<std::string> xlsx(const std::string& p) {
    return read_xlsx_pages(p);
}

// The document model's loaders, by extension.
const Entry kByExtension[] = {
    {".docx", read_docx_pages},
    {".ppt", read_ppt_or_pptx_pages},
    {".pptx", read_ppt_or_pptx_pages},
    {".xlsx", excel_or_csv},
    {".csv", excel_or_csv},
    {".txt", txt},
    {".html", html},
    {".htm", html},
};

// These keys do not simply mirror the extensions: "xlsx" goes to read_xlsx_pages, while ".xlsx"
// goes to the Excel-or-CSV reader, and the two return different fixed error texts.
const Entry kByName[] = {
    {"docx", read_docx_pages},
    {"pptx", read_pptx_pages},
    {"ppt", read_ppt_or_pptx_pages},
    {"txt", txt},
    {"html", html},
    {"epub", read_epub_pages},
    {"xlsx", xlsx},
    {"excel", excel_or_csv},
    {"csv", excel_or_csv},
};

}  // namespace

PageReader reader_for_extension(const std::string& extension) {
    for (const auto& e : kByExtension) {
        if (extension == e.key)
            return e.read;
    }
    return nullptr;
}

PageReader reader_by_name(const std::string& name) {
    for (const auto& e : kByName) {
        if (name == e.key)
            return e.read;
    }
    return nullptr;
}

std::vector<std::string> reader_names() {
    std::vector<std::string> names;
    for (const auto& e : kByName)
        names.emplace_back(e.key);
    return names;
}

}  // namespace lumora
