#pragma once
#include <string>
#include <vector>

namespace lumora {

// One translation language as offered to the user: its display name (what
// the setting `default_translate_lang` stores) and its code.
struct LanguageChoice {
    std::string name;
    std::string code;
    bool operator==(const LanguageChoice&) const = default;
};

// Reads the translation languages from a UTF-8 JSON file holding an array of
// objects. Every object with string members `name` and `code` becomes one
// choice, in file order; other items are skipped. When the file is missing,
// unreadable, not JSON, not an array or holds no such object, the choices are Hindi (hi) and
// English (en). Any thread; never throws.
std::vector<LanguageChoice> load_language_choices(const std::string& file_path);

}  // namespace lumora
