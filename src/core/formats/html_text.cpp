#include "core/formats/html_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include "core/formats/paging.h"
#include "core/formats/zip_archive.h"

namespace lumora {
namespace {

// SAX state: text arrives in chunks; a piece is all text between two
// markup events, and pieces are joined with line feeds.
struct TextPieces {
    std::string text;
    std::string piece;
    bool have_piece = false;
    bool any = false;
    int skipped = 0;  // depth inside script, style or template

    void flush() {
        if (!have_piece)
            return;
        if (any)
            text += '\n';
        text += piece;
        any = true;
        piece.clear();
        have_piece = false;
    }
};

bool is_skipped(const xmlChar* name) {
    return xmlStrcasecmp(name, BAD_CAST "script") == 0 ||
           xmlStrcasecmp(name, BAD_CAST "style") == 0 ||
           xmlStrcasecmp(name, BAD_CAST "template") == 0;
}

void on_start(void* ctx, const xmlChar* name, const xmlChar**) {
    auto& t = *static_cast<TextPieces*>(ctx);
    t.flush();
    if (is_skipped(name))
        ++t.skipped;
}

void on_end(void* ctx, const xmlChar* name) {
    auto& t = *static_cast<TextPieces*>(ctx);
    if (is_skipped(name)) {
        if (t.skipped)
            --t.skipped;
        t.piece.clear();
        t.have_piece = false;
    }
    t.flush();
}

void on_text(void* ctx, const xmlChar* ch, int len) {
    auto& t = *static_cast<TextPieces*>(ctx);
    if (t.skipped)
        return;
    t.piece.append(reinterpret_cast<const char*>(ch), static_cast<size_t>(len));
    t.have_piece = true;
}

void on_comment(void* ctx, const xmlChar*) {
    static_cast<TextPieces*>(ctx)->flush();
}

}  // namespace

std::string html_to_text(std::string_view raw_html) {
    // Line ends are unified first, as an HTML parser's input stream does.
    const std::string normalized = normalize_newlines(raw_html);
    const std::string_view html = normalized;
    // libxml2's HTML parser, driven by SAX callbacks so no tree is built. The
    // text is UTF-8 already; a charset named inside the page is ignored.
    htmlSAXHandler handler{};
    handler.startElement = on_start;
    handler.endElement = on_end;
    handler.characters = on_text;
    handler.ignorableWhitespace = on_text;
    handler.cdataBlock = on_text;
    handler.comment = on_comment;
    TextPieces pieces;
    htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(html.data(), static_cast<int>(html.size()));
    if (!ctxt)
        throw FormatError("HTML parser failed");
    htmlCtxtUseOptions(ctxt, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                 HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_NOIMPLIED);
    xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
    htmlSAXHandlerPtr own = ctxt->sax;
    ctxt->sax = &handler;
    ctxt->userData = &pieces;
    htmlParseDocument(ctxt);
    ctxt->sax = own;
    ctxt->userData = ctxt;
    htmlFreeParserCtxt(ctxt);
    pieces.flush();
    return collapse_breaks_and_blanks(pieces.text);
}

}  // namespace lumora
