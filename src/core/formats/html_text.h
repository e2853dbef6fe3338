#pragma once
#include <string>
#include <string_view>

namespace lumora {

// The readable text of an HTML document (UTF-8 in, UTF-8 out): its text
// pieces in document order joined with line feeds, then runs of line feeds
// and runs of blanks collapsed to one. Script, style, template and comment
// contents are left out. Parsed by libxml2's HTML parser through SAX
// callbacks: no tree is built, no network is used, the time is linear in the
// size whatever the nesting depth, and a charset named inside the page is
// ignored (the caller has decoded the bytes). Throws FormatError when the
// parser cannot start.
std::string html_to_text(std::string_view html);

}  // namespace lumora
