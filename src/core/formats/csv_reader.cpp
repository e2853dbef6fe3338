#include <csv.h>

#include <memory>

#include "core/formats/csv_pages.h"
#include "core/formats/paging.h"
#include "core/formats/zip_archive.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

struct Records {
    std::vector<std::string> lines;
    std::string current;
    size_t fields = 0;
};

void on_field(void* data, size_t len, void* user) {
    auto* r = static_cast<Records*>(user);
    if (r->fields++)
        r->current += ", ";
    if (len)
        r->current.append(static_cast<const char*>(data), len);
}

void on_record(int, void* user) {
    auto* r = static_cast<Records*>(user);
    r->lines.push_back(std::move(r->current));
    r->current.clear();
    r->fields = 0;
}

// Fields keep their surrounding blanks, as comma-separated values define them.
int no_space(unsigned char) {
    return 0;
}

// One line per record, its fields joined by ", ". Throws FormatError when the
// file is not UTF-8 or the parser fails.
std::vector<std::string> csv_lines(const std::string& file_path) {
    const std::string bytes = read_file_bytes(file_path);
    if (!is_valid_utf8(bytes))
        throw FormatError("CSV file is not UTF-8");
    // Line ends are unified first, as reading the file as text does, so a
    // quoted CR inside a field becomes a line feed too.
    const std::string text = normalize_newlines(without_bom(bytes));
    csv_parser parser;
    if (csv_init(&parser, CSV_REPALL_NL) != 0)
        throw FormatError("csv_init");
    std::unique_ptr<csv_parser, void (*)(csv_parser*)> guard(&parser, csv_free);
    csv_set_space_func(&parser, no_space);
    Records records;
    if (csv_parse(&parser, text.data(), text.size(), on_field, on_record, &records) !=
            text.size() ||
        csv_fini(&parser, on_field, on_record, &records) != 0) {
        throw FormatError(csv_strerror(csv_error(&parser)));
    }
    return std::move(records.lines);
}

}  // namespace

std::vector<std::string> read_csv_pages(const std::string& file_path, int lines_per_page) {
    std::vector<std::string> lines;
    try {
        lines = csv_lines(file_path);
    } catch (const std::exception&) {
        return single_page("Error reading CSV file. Please Check your internet connection.");
    }
    if (lines.empty())
        return single_page("No text found in CSV file.");
    // Unlike the other readers, CSV pages are neither trimmed nor dropped when blank.
    const size_t per_page = static_cast<size_t>(std::max(1, lines_per_page));
    std::vector<std::string> pages;
    for (size_t first = 0; first < lines.size(); first += per_page) {
        std::string page;
        for (size_t i = first; i < std::min(lines.size(), first + per_page); ++i) {
            if (i > first)
                page += '\n';
            page += lines[i];
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace lumora
