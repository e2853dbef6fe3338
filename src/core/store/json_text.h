#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace lumora {

// JSON values keep their members in insertion order, as the stored text form
// requires.
using Json = nlohmann::ordered_json;

// The store's fixed JSON text form: ", " between items, ": " after keys,
// members in insertion order, every non-ASCII character as a lower-case
// \uXXXX escape (surrogate pairs above U+FFFF), whole numbers without a
// decimal point, no trailing line break. Invalid UTF-8 in strings is written
// as U+FFFD. Never throws.
std::string to_json_text(const Json& value);

// Parses JSON text; nullopt when it is not valid JSON. Never throws.
std::optional<Json> parse_json_text(const std::string& text);

}  // namespace lumora
