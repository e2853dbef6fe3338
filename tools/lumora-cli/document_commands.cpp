// Document subcommands: the page model and the format readers over a file,
// printed as JSON (UTF-8) on standard output.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>

#include "command.h"
#include "core/document/document_handler.h"
#include "core/document/text_garble.h"
#include "core/formats/registry.h"
#include "core/store/app_manager.h"
#include "core/store/json_text.h"
#include "document_output.h"
#include "platform/adapters.h"

namespace lumora::cli {

void print_json(const Json& value) {
    // One value stays on one line because newlines inside strings are written as \n escapes and
    // the indent is -1. The replace handler puts U+FFFD in place of invalid UTF-8; the default
    // strict handler would throw on a page text with a broken byte.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void print_json(const std::vector<std::string>& strings) {
    const std::string text = compact_json_strings(strings);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// Opens the document as the reader does (same store, so the OCR cache
// applies); nullptr after printing the failure.
std::unique_ptr<DocumentHandler> open_document(const std::string& path, AppManager& store) {
    platform::install_adapters();
    try {
        // Failures of the constructor arrive as exceptions and end here, so callers test only for
        // nullptr. The message goes to standard error, which leaves standard output empty.
        return std::make_unique<DocumentHandler>(path, store);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Failed to open file: %s\n", e.what());
        return nullptr;
    }
}

Json pages_json(DocumentHandler& d, bool first_only) {
    Json pages = Json::array();
    Json scanned = Json::array();
    // Pages count from 1 and last is inclusive. An empty document gives last = 0 even with
    // first_only, so the loop is skipped and both lists print as [].
    const int last = first_only ? std::min(1, d.total_pages) : d.total_pages;
    // For PDF and EPUB, loading all pages stores get_page_text of each (PDF
    // pages extracted in parallel), so the stored texts are what
    // get_page_text returns; other formats hold their reader's text there.
    const bool preloaded = !first_only && d.doc;
    if (preloaded)
        d.ensure_all_pages_loaded();
    for (int page = 1; page <= last; ++page) {
        // text is this loop's own string, so moving it into the result below does not disturb the
        // handler's stored page.
        std::string text = preloaded ? d.text_content.at(page) : d.get_page_text(page);
        // A page that gave its own text is no scan; only marker pages and
        // pages answered from the OCR caches need the image check.
        const bool may_be_scan =
            text == DocumentHandler::OCR_REQUIRED || d.session_ocr_cache.count(page) != 0;
        // The cheap test comes first, so the image check is skipped for pages that cannot be
        // scans. scanned receives page numbers, while pages receives texts by position: page 3 is
        // pages[2].
        if (may_be_scan && d.check_if_scanned(page))
            scanned.push_back(page);
        // The move comes last because the comparison with the OCR marker still needs the text.
        pages.push_back(std::move(text));
    }
    Json out = Json::object();
    out["file"] = d.file_name;
    out["sessions_id"] = d.file_hash;
    out["total_pages"] = d.total_pages;
    out["pages"] = std::move(pages);
    out["scanned"] = std::move(scanned);
    return out;
}

namespace {

// Runs `body` over the opened document of args[0]; exit status 1 when it
// does not open.
template <typename Body>
int with_document(const std::string& path, Body body) {
    // Declared before the document so that it is destroyed after it: the handler is constructed
    // over this store by reference.
    AppManager store;
    auto document = open_document(path, store);
    if (!document)
        return 1;
    // The return type of body selects the print_json overload, either the Json one or the one for
    // a list of strings.
    print_json(body(*document));
    return 0;
}

// Constructing this object adds the command to the registry before main() looks commands up. The
// registry is a function-local static, so it exists by the time the first registrar runs, whatever
// order the files are initialised in.
const CommandRegistrar pages_command({
    "pages",
    "[--first] FILE",
    "the document's pages as the reader sees them (--first: page 1 only)",
    [](const std::vector<std::string>& args) {
        const bool first = !args.empty() && args[0] == "--first";
        // The flag counts only in first place: "--first a.pdf" passes with two arguments, while
        // "a.pdf --first" and "--first" alone are usage errors.
        if (args.size() != (first ? 2u : 1u))
            return usage_error("pages");
        // FILE is last in both accepted forms, and the size check guarantees that there is one.
        return with_document(args.back(),
                             [first](DocumentHandler& d) { return pages_json(d, first); });
    },
});

const CommandRegistrar search_command({
    "search",
    "FILE QUERY",
    "[[page, line, snippet, position, length], ...] of the query",
    [](const std::vector<std::string>& args) {
        if (args.size() != 2)
            return usage_error("search");
        // Capturing by reference is enough, since with_document runs the body before it returns.
        return with_document(args[0], [&](DocumentHandler& d) {
            Json out = Json::array();
            for (const auto& r : d.search(args[1])) {
                // Each hit is a positional array without keys, so the order of these five values
                // is the output format that the summary promises.
                out.push_back(Json::array({r.page, r.line, r.snippet, r.position, r.length}));
            }
            return out;
        });
    },
});

const CommandRegistrar links_command({
    "links",
    "FILE",
    "the links of the document",
    [](const std::vector<std::string>& args) {
        if (args.size() != 1)
            return usage_error("links");
        return with_document(args[0], [](DocumentHandler& d) { return Json(d.extract_links()); });
    },
});

const CommandRegistrar numbers_command({
    "numbers",
    "FILE",
    "the numbers of the document",
    [](const std::vector<std::string>& args) {
        if (args.size() != 1)
            return usage_error("numbers");
        return with_document(args[0], [](DocumentHandler& d) { return Json(d.extract_numbers()); });
    },
});

const CommandRegistrar lines_command({
    "lines",
    "FILE",
    "the document's non-blank lines, trimmed",
    [](const std::vector<std::string>& args) {
        if (args.size() != 1)
            return usage_error("lines");
        // Not wrapped in Json as links and numbers are, so a plain list of strings goes to the
        // overload that skips building the Json value.
        return with_document(args[0], [](DocumentHandler& d) { return d.get_full_text_lines(); });
    },
});

const CommandRegistrar garbled_command({
    "garbled",
    "",
    "reads text on standard input; prints true when it would be sent to OCR",
    [](const std::vector<std::string>& args) {
        if (!args.empty())
            return usage_error("garbled");
        // Stream buffer iterators keep whitespace and newlines, so the text is judged exactly as
        // piped in. The extra parentheses around the first argument stop the line from being
        // parsed as a function declaration.
        const std::string text((std::istreambuf_iterator<char>(std::cin)),
                               std::istreambuf_iterator<char>());
        // Both answers exit with 0; a script has to read the printed word.
        std::printf("%s\n", is_text_garbled(text) ? "true" : "false");
        return 0;
    },
});

const CommandRegistrar read_command({
    "read",
    "FORMAT FILE",
    "the page list of one format reader (docx pptx ppt txt html epub xlsx excel csv)",
    [](const std::vector<std::string>& args) {
        if (args.size() != 2)
            return usage_error("read");
        const PageReader read = reader_by_name(args[0]);
        // An unknown format is a mistake in the arguments, hence status 2, and it is reported
        // before the file is touched.
        if (!read) {
            std::fprintf(stderr, "lumora-cli read: unknown format '%s'\n", args[0].c_str());
            return 2;
        }
        // This command calls a format reader directly and bypasses open_document, so it installs
        // the adapters itself.
        platform::install_adapters();
        try {
            print_json(Json(read(args[1])));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Failed to open file: %s\n", e.what());
            return 1;
        }
        return 0;
    },
});

}  // namespace
}  // namespace lumora::cli
