/*
 * Reads a PPTX into one page for each slide that has text, in the order of the presentation's
 * slide list. A list entry carries a relationship id, which read_relationships maps to the slide's
 * part; slide_text opens that part and collects its shapes through text_body_text. Slides without
 * text leave no page, so a page's position can differ from its slide number.
 */
#include "core/formats/ooxml_rels.h"
#include "core/formats/paging.h"
#include "core/formats/readers.h"
#include "core/formats/xml_doc.h"
#include "core/formats/zip_archive.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

// A text body's paragraphs joined with line feeds; a paragraph is its runs,
// fields and line breaks in order.
std::string text_body_text(xmlNodePtr body) {
    std::string out;
    // A flag is used instead of testing out for emptiness, because an empty first paragraph must
    // still count: an empty paragraph followed by "a" gives a line feed and then "a".
    bool first = true;
    for (xmlNodePtr para : child_elements(body, kNsA, "p")) {
        if (!first)
            out += '\n';
        first = false;
        for (xmlNodePtr c = para->children; c; c = c->next) {
            if (is_element(c, kNsA, "r") || is_element(c, kNsA, "fld")) {
                out += node_text(first_child(c, kNsA, "t"));
            } else if (is_element(c, kNsA, "br")) {
                out += '\n';
            }
        }
    }
    return out;
}

// The slide's text-bearing shapes (p:sp, in shape-tree order) joined with
// line feeds. Pictures, groups, connectors and tables carry no text of their own.
std::string slide_text(const ZipArchive& archive, const std::string& part) {
    XmlDoc doc(archive.read_required(part));
    const xmlNodePtr tree = first_child(first_child(doc.root(), kNsP, "cSld"), kNsP, "spTree");
    std::string out;
    bool first = true;
    for (xmlNodePtr shape : child_elements(tree, kNsP, "sp")) {
        const std::string text = text_body_text(first_child(shape, kNsP, "txBody"));
        // Skipping before the separator is added keeps shapes without text from leaving empty
        // lines between the others.
        if (text.empty())
            continue;
        if (!first)
            out += '\n';
        first = false;
        out += text;
    }
    // A slide holding nothing but blank paragraphs is trimmed to an empty string here, and
    // read_pages then drops it.
    return trim(out);
}

std::vector<std::string> read_pages(const std::string& file_path) {
    ZipArchive archive(file_path);
    const std::string presentation = "ppt/presentation.xml";
    XmlDoc doc(archive.read_required(presentation));
    const auto rels = read_relationships(archive, presentation);
    std::vector<std::string> pages;
    const xmlNodePtr list = first_child(doc.root(), kNsP, "sldIdLst");
    for (xmlNodePtr id : child_elements(list, kNsP, "sldId")) {
        // The map is only looked up, never walked, for its order is that of the id strings, where
        // "rId10" sorts before "rId2".
        const auto rel = rels.find(attribute(id, kNsR, "id"));
        if (rel == rels.end())
            continue;
        // An exception from a single slide discards the pages gathered so far, and the caller gets
        // the error message instead.
        std::string text = slide_text(archive, rel->second.target);
        if (!text.empty())
            pages.push_back(std::move(text));
    }
    return pages;
}

}  // namespace

std::vector<std::string> read_pptx_pages(const std::string& file_path) {
    return pages_or_message([&] { return read_pages(file_path); },
                            "No text found in the presentation.",
                            "Error reading PPTX file. Please Check your internet connection.");
}

}  // namespace lumora
