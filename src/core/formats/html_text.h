#pragma once
#include <string>
#include <string_view>

namespace lumora {

// The readable text of an HTML document (UTF-8 in, UTF-8 out): its text
// pieces in document order joined with line feeds, then runs of line feeds
// and runs of blanks collapsed to one. Script, style, template and comment
// contents are left out. Any nesting depth is safe: documents nested too
// deeply for the tree builder to finish in reasonable time are read by a
// simple tag scanner instead. Throws FormatError when the parser fails.
std::string html_to_text(std::string_view html);

}  // namespace lumora
