#pragma once
#include <wx/string.h>

#include <string>

namespace lumora::ui {

// core speaks UTF-8; a wxString made from a non-ASCII char* in the C locale
// would come out empty, so every crossing goes through here.
inline wxString utf8(const std::string& s) {
    return wxString::FromUTF8(s.c_str(), s.size());
}

}  // namespace lumora::ui
