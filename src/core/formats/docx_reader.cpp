#include "core/formats/paging.h"
#include "core/formats/readers.h"
#include "core/formats/xml_doc.h"
#include "core/formats/zip_archive.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

constexpr size_t kWordLimit = 2000;

// Text of one run: its text elements, tabs and line breaks in order.
void append_run_text(xmlNodePtr run, std::string& out) {
    for (xmlNodePtr c = run->children; c; c = c->next) {
        if (!is_element(c, kNsW, nullptr))
            continue;
        const char* name = reinterpret_cast<const char*>(c->name);
        const std::string_view n(name);
        if (n == "t") {
            out += node_text(c);
        } else if (n == "tab" || n == "ptab") {
            out += '\t';
        } else if (n == "cr") {
            out += '\n';
        } else if (n == "br") {
            const std::string type = attribute(c, kNsW, "type");
            if (type.empty() || type == "textWrapping")
                out += '\n';
        } else if (n == "noBreakHyphen") {
            out += '-';
        }
    }
}

// The paragraph's plain text: its runs (hyperlinked runs included) in order.
std::string paragraph_text(xmlNodePtr paragraph) {
    std::string out;
    for (xmlNodePtr c = paragraph->children; c; c = c->next) {
        if (is_element(c, kNsW, "r")) {
            append_run_text(c, out);
        } else if (is_element(c, kNsW, "hyperlink")) {
            for (xmlNodePtr r : child_elements(c, kNsW, "r"))
                append_run_text(r, out);
        }
    }
    return out;
}

struct Page {
    std::vector<std::string> texts;
    size_t words = 0;
};

void flush(Page& page, std::vector<std::string>& pages) {
    std::string joined;
    for (const auto& t : page.texts) {
        if (is_blank(t))
            continue;
        if (!joined.empty())
            joined += '\n';
        joined += t;
    }
    std::string text = trim(joined);
    if (!text.empty())
        pages.push_back(std::move(text));
    page = Page{};
}

std::vector<std::string> page_by_words(const std::vector<std::string>& paragraphs) {
    std::string all;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i)
            all += '\n';
        all += paragraphs[i];
    }
    const auto words = split_words(all);
    std::vector<std::string> pages;
    for (size_t first = 0; first < words.size(); first += kWordLimit) {
        std::string page;
        for (size_t i = first; i < std::min(words.size(), first + kWordLimit); ++i) {
            if (i > first)
                page += ' ';
            page += words[i];
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

std::vector<std::string> read_pages(const std::string& file_path) {
    ZipArchive archive(file_path);
    XmlDoc doc(archive.read_required("word/document.xml"));
    const xmlNodePtr body = first_child(doc.root(), kNsW, "body");
    if (!is_element(doc.root(), kNsW, "document") || !body)
        throw FormatError("no document body");

    XPathEvaluator xpath(doc);
    const XPathQuery page_break(".//w:br[@w:type='page']");
    const XPathQuery rendered_break(".//w:lastRenderedPageBreak");
    const XPathQuery section(".//w:sectPr");
    const XPathQuery section_type(".//w:type");
    const XPathQuery break_before(".//w:pPr/w:pageBreakBefore");
    const XPathQuery column_break(".//w:br[@w:type='column']");
    // Most paragraphs hold none of these elements; one query rules them out.
    const XPathQuery any_break(
        ".//w:br | .//w:lastRenderedPageBreak | .//w:sectPr | .//w:pPr/w:pageBreakBefore");

    auto ends_page_by_section = [&](xmlNodePtr p) {
        for (xmlNodePtr sect : xpath.nodes(section, p)) {
            const auto types = xpath.nodes(section_type, sect);
            if (types.empty())
                return true;
            for (xmlNodePtr t : types) {
                const std::string v = attribute(t, kNsW, "val");
                if (v == "nextPage" || v == "evenPage" || v == "oddPage")
                    return true;
            }
        }
        return false;
    };

    std::vector<std::string> pages;
    std::vector<std::string> all_texts;
    Page page;
    bool break_found = false;
    for (xmlNodePtr p = body->children; p; p = p->next) {
        if (!is_element(p, kNsW, "p"))
            continue;
        std::string text = paragraph_text(p);
        all_texts.push_back(text);
        const bool may_break = xpath.matches(any_break, p);
        if (may_break && (xpath.matches(page_break, p) || xpath.matches(rendered_break, p) ||
                          ends_page_by_section(p) || xpath.matches(break_before, p))) {
            page.texts.push_back(std::move(text));
            flush(page, pages);
            break_found = true;
            continue;
        }
        const size_t words = count_words(text);
        if (!page.texts.empty() && page.words + words > kWordLimit)
            flush(page, pages);
        page.texts.push_back(std::move(text));
        page.words += words;
        if (may_break && xpath.matches(column_break, p))
            page.texts.emplace_back(kColumnBreakMarker);
    }
    flush(page, pages);

    if (!break_found && pages.size() <= 1) {
        auto by_words = page_by_words(all_texts);
        if (!by_words.empty())
            pages = std::move(by_words);
    }
    return pages;
}

}  // namespace

std::vector<std::string> read_docx_pages(const std::string& file_path) {
    try {
        auto pages = read_pages(file_path);
        if (pages.empty())
            return single_page("No text found in the document.");
        return pages;
    } catch (const std::exception&) {
        return single_page("Error reading DOCX file.");
    }
}

}  // namespace lumora
