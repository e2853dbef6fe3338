/*
 * Reads the whole file into memory, parses it as JSON and filters the items into name and code
 * pairs, with one built-in list as the result of every failure path.
 */
#include "core/settings/language_choices.h"

#include <fstream>
#include <sstream>

#include "core/store/json_text.h"

namespace lumora {

std::vector<LanguageChoice> load_language_choices(const std::string& file_path) {
    const std::vector<LanguageChoice> fallback = {{"Hindi", "hi"}, {"English", "en"}};
    std::ifstream in(file_path, std::ios::binary);
    if (!in)
        return fallback;
    std::ostringstream text;
    text << in.rdbuf();
    const std::optional<Json> parsed = parse_json_text(text.str());
    if (!parsed || !parsed->is_array())
        return fallback;

    std::vector<LanguageChoice> choices;
    for (const Json& item : *parsed) {
        if (!item.is_object())
            continue;
        const auto name = item.find("name");
        const auto code = item.find("code");
        // Presence is tested before the iterators are dereferenced, and the type because
        // get<std::string> throws on a number or null; an item with a name but no code is dropped.
        if (name == item.end() || code == item.end() || !name->is_string() || !code->is_string())
            continue;
        choices.push_back({name->get<std::string>(), code->get<std::string>()});
    }
    // A list without one usable language would leave the user nothing to pick.
    return choices.empty() ? fallback : choices;
}

}  // namespace lumora
