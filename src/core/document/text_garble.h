#pragma once
#include <string_view>

namespace lumora {

// True when extracted page text is unusable and the page should be OCR'd:
// empty or blank text; on texts over 50 code points, too many mis-decoded
// font signatures, non-printable characters, too few letters, or too many
// characters above U+007F; and on any text, one character (not a line break)
// 11 or more times in a row. Pure function; any thread; never throws.
bool is_text_garbled(std::string_view text);

}  // namespace lumora
