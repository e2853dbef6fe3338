/*
 * Holds the text and file helpers that the format readers build on: loading bytes, unifying line
 * ends, collapsing repeats and cutting text into pages. They keep no state, so the order of steps
 * is up to each reader.
 */
#include "core/formats/paging.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/formats/zip_archive.h"
#include "core/util/unicode.h"

namespace lumora {

std::string read_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw FormatError("cannot open " + path);
    std::string data;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // A failed tellg gives -1, which must not reach resize as a huge unsigned size; an empty file
    // skips the read as well.
    if (size > 0) {
        data.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(data.data(), size);
    }
    if (in.bad())
        throw FormatError("cannot read " + path);
    return data;
}

std::vector<std::string> paginate_lines(std::string_view text, int lines_per_page) {
    const auto lines = split_lines(text);
    // A count of zero or less is taken as 1, since a step of 0 would never advance the loop below.
    // Five lines at 2 per page give groups starting at 0, 2 and 4, the last with one line.
    const size_t per_page = static_cast<size_t>(std::max(1, lines_per_page));
    std::vector<std::string> pages;
    for (size_t first = 0; first < lines.size(); first += per_page) {
        std::string joined;
        const size_t last = std::min(lines.size(), first + per_page);
        for (size_t i = first; i < last; ++i) {
            if (i > first)
                joined += '\n';
            joined += lines[i];
        }
        std::string page = trim(joined);
        if (!page.empty())
            pages.push_back(std::move(page));
    }
    return pages;
}

std::string collapse_breaks_and_blanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Only equal neighbours merge, so a blank next to a line feed stays: "a", two blanks, two
        // line feeds, "b" becomes "a", one blank, one line feed, "b".
        if ((c == '\n' || c == ' ') && !out.empty() && out.back() == c)
            continue;
        out += c;
    }
    return out;
}

std::string normalize_newlines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Stepping over the LF keeps a CR LF pair from counting as two line ends.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string lower_extension(const std::string& path) {
    // Only the file name is searched, so a dot in a folder name is not taken for an extension.
    // "x.tar.GZ" gives ".gz".
    const std::string name = std::filesystem::path(path).filename().string();
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace lumora
