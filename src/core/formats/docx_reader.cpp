#include <deque>
#include <string_view>

#include "core/formats/paging.h"
#include "core/formats/readers.h"
#include "core/formats/xml_doc.h"
#include "core/formats/zip_archive.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

constexpr size_t kWordLimit = 2000;

// Appends the text content of a w:t element; the usual single text child is
// copied straight from the tree.
void append_text_element(xmlNodePtr t, std::string& out) {
    const xmlNodePtr only = t->children;
    if (only && !only->next && only->type == XML_TEXT_NODE) {
        if (only->content)
            out += reinterpret_cast<const char*>(only->content);
        return;
    }
    out += node_text(t);
}

// Text of one run: its text elements, tabs and line breaks in order.
void append_run_text(xmlNodePtr run, std::string& out) {
    for (xmlNodePtr c = run->children; c; c = c->next) {
        if (!is_element(c, kNsW, nullptr))
            continue;
        const char* name = reinterpret_cast<const char*>(c->name);
        const std::string_view n(name);
        if (n == "t") {
            append_text_element(c, out);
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
            for (xmlNodePtr r = c->children; r; r = r->next) {
                if (is_element(r, kNsW, "r"))
                    append_run_text(r, out);
            }
        }
    }
    return out;
}

// The value of the w:type attribute as written in the element (attribute
// defaults of a DTD do not count), "" when absent.
std::string written_type(xmlNodePtr node) {
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        if (a->ns && xmlStrcmp(a->name, BAD_CAST "type") == 0 &&
            xmlStrcmp(a->ns->href, BAD_CAST kNsW) == 0) {
            xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
            std::string out = value ? reinterpret_cast<const char*>(value) : "";
            xmlFree(value);
            return out;
        }
    }
    return {};
}

// A section properties element ends its page unless every w:type inside it
// names another kind of section start (continuous, new column).
bool section_ends_page(xmlNodePtr sect) {
    bool any_type = false;
    bool page_type = false;
    auto visit = [&](auto& self, xmlNodePtr node) -> void {
        for (xmlNodePtr c = node->children; c && !page_type; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            if (is_element(c, kNsW, "type")) {
                any_type = true;
                const std::string v = attribute(c, kNsW, "val");
                page_type = v == "nextPage" || v == "evenPage" || v == "oddPage";
            }
            self(self, c);
        }
    };
    visit(visit, sect);
    return !any_type || page_type;
}

// The breaks a paragraph holds anywhere below it.
struct Breaks {
    bool page = false;    // a page break, a rendered page break, a page-ending
                          // section or "page break before"
    bool column = false;  // a column break
};

// Most paragraphs hold none of these elements, so one walk over the
// paragraph's elements answers every question.
void find_breaks(xmlNodePtr node, Breaks& out) {
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (is_element(c, kNsW, nullptr)) {
            const std::string_view n(reinterpret_cast<const char*>(c->name));
            if (n == "br") {
                const std::string type = written_type(c);
                out.page = out.page || type == "page";
                out.column = out.column || type == "column";
            } else if (n == "lastRenderedPageBreak") {
                out.page = true;
            } else if (n == "sectPr") {
                out.page = out.page || section_ends_page(c);
            } else if (n == "pageBreakBefore") {
                out.page = out.page || is_element(c->parent, kNsW, "pPr");
            }
        }
        find_breaks(c, out);
    }
}

struct Page {
    std::vector<std::string_view> texts;  // into the reader's paragraph texts
    size_t words = 0;
};

void flush(Page& page, std::vector<std::string>& pages) {
    size_t size = 0;
    for (const auto t : page.texts)
        size += t.size() + 1;
    std::string joined;
    joined.reserve(size);
    for (const auto t : page.texts) {
        if (is_blank(t))
            continue;
        if (!joined.empty())
            joined += '\n';
        joined += t;
    }
    const std::string_view text = trim_view(joined);
    if (text.size() == joined.size()) {
        if (!joined.empty())
            pages.push_back(std::move(joined));
    } else if (!text.empty()) {
        pages.emplace_back(text);
    }
    page = Page{};
}

std::vector<std::string> page_by_words(const std::deque<std::string>& paragraphs) {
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

// Calls visit(paragraph) for each w:p of the document's first w:body, one
// paragraph tree at a time (a large document never sits whole in memory).
// Throws FormatError when the part is not well-formed or has no body.
template <typename Visit>
void for_each_body_paragraph(std::string_view document_xml, Visit&& visit) {
    XmlStream xml(document_xml);
    bool body_seen = false;
    bool in_body = false;
    bool more = xml.read();
    while (more) {
        if (xml.at_element_end() && in_body && xml.depth() == 1)
            in_body = false;
        if (!xml.at_element_start()) {
            more = xml.read();
        } else if (xml.depth() == 0) {
            if (!is_element(xml.node(), kNsW, "document"))
                throw FormatError("no document body");
            more = xml.read();
        } else if (xml.depth() == 1 && !body_seen && is_element(xml.node(), kNsW, "body")) {
            body_seen = true;
            in_body = !xml.at_empty_element();
            more = xml.read();
        } else if (xml.depth() == 2 && in_body && is_element(xml.node(), kNsW, "p")) {
            visit(xml.expand());
            more = xml.skip();
        } else {
            more = xml.skip();
        }
    }
    if (!body_seen)
        throw FormatError("no document body");
}

std::vector<std::string> read_pages(const std::string& file_path) {
    ZipArchive archive(file_path);
    const std::string document_xml = archive.read_required("word/document.xml");

    std::vector<std::string> pages;
    // A deque keeps each text in place while the current page views it.
    std::deque<std::string> all_texts;
    Page page;
    bool break_found = false;
    for_each_body_paragraph(document_xml, [&](xmlNodePtr p) {
        const std::string_view text = all_texts.emplace_back(paragraph_text(p));
        Breaks breaks;
        find_breaks(p, breaks);
        if (breaks.page) {
            page.texts.push_back(text);
            flush(page, pages);
            break_found = true;
            return;
        }
        const size_t words = count_words(text);
        if (!page.texts.empty() && page.words + words > kWordLimit)
            flush(page, pages);
        page.texts.push_back(text);
        page.words += words;
        if (breaks.column)
            page.texts.emplace_back(kColumnBreakMarker);
    });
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
    return pages_or_message([&] { return read_pages(file_path); }, "No text found in the document.",
                            "Error reading DOCX file.");
}

}  // namespace lumora
