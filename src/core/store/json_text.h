#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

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

// The compact form of an array of strings, byte for byte what
// Json(items).dump(-1, ' ', false, Json::error_handler_t::replace) writes
// (non-ASCII kept, control characters escaped, invalid UTF-8 as U+FFFD),
// without building a Json value. Never throws (except std::bad_alloc).
std::string compact_json_strings(const std::vector<std::string>& items);

// Parses JSON text; nullopt when it is not valid JSON. Never throws.
std::optional<Json> parse_json_text(const std::string& text);

}  // namespace lumora
