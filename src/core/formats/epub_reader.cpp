/*
 * Turns an EPUB into pages, one for each HTML item of the package manifest that still has text
 * after conversion. The container part gives the package document's path, the package document
 * lists the items, and each item's markup goes through html_to_text. Pages follow the order of the
 * manifest; the spine's reading order is not consulted.
 */
#include "core/formats/html_text.h"
#include "core/formats/paging.h"
#include "core/formats/readers.h"
#include "core/formats/xml_doc.h"
#include "core/formats/zip_archive.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

constexpr const char* kNsContainer = "urn:oasis:names:tc:opendocument:xmlns:container";
constexpr const char* kNsOpf = "http://www.idpf.org/2007/opf";

std::string package_path(const ZipArchive& archive) {
    XmlDoc container(archive.read_required("META-INF/container.xml"));
    const xmlNodePtr rootfiles = first_child(container.root(), kNsContainer, "rootfiles");
    const xmlNodePtr rootfile = first_child(rootfiles, kNsContainer, "rootfile");
    const std::string path = attribute(rootfile, nullptr, "full-path");
    if (path.empty())
        throw FormatError("EPUB without package document");
    return path;
}

std::vector<std::string> read_pages(const std::string& file_path) {
    ZipArchive archive(file_path);
    const std::string opf_path = package_path(archive);
    XmlDoc opf(archive.read_required(opf_path));
    const xmlNodePtr manifest = first_child(opf.root(), kNsOpf, "manifest");
    std::vector<std::string> pages;
    for (xmlNodePtr item : child_elements(manifest, kNsOpf, "item")) {
        const std::string type = attribute(item, nullptr, "media-type");
        if (type != "application/xhtml+xml" && type != "text/html")
            continue;
        // An href is relative to the package document, not to the archive root, so opf_path has to
        // be the base.
        const auto html =
            archive.read(resolve_part_path(opf_path, attribute(item, nullptr, "href")));
        // An item without data costs only its own page; the remaining items are still read.
        if (!html)
            continue;
        std::string text = trim(html_to_text(without_bom(*html)));
        if (!text.empty())
            pages.push_back(std::move(text));
    }
    return pages;
}

}  // namespace

std::vector<std::string> read_epub_pages(const std::string& file_path) {
    return pages_or_message([&] { return read_pages(file_path); }, "No text found in the document.",
                            "Error reading EPUB file. Please Check your internet connection.");
}

}  // namespace lumora
