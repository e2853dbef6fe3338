/*
 * Turns loosely typed JSON settings into one fixed shape so that two sets can be compared by
 * value. from_stored picks the edited keys and sends the rate through as_rate and the flags
 * through as_flag; normalised adds the voice substitution, and differ compares two such results
 * with plain inequality. The checkbox functions are a separate pair: checkbox_label builds the
 * text that checkbox_base_name takes apart. No state is kept between calls.
 */
#include "core/settings/dialog_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace lumora::dialog_settings {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The member of `settings`, or `fallback` when it is absent.
Json member_or(const Json& settings, const char* key, Json fallback) {
    if (!settings.is_object())
        return fallback;
    const auto it = settings.find(key);
    return it == settings.end() ? fallback : *it;
}

// Stands for a missing key, which must stay distinct from a stored null: as_flag(absent(), true)
// gives true, while as_flag(nullptr, true) gives false.
Json absent() {
    return Json(Json::value_t::discarded);
}

}  // namespace

bool as_flag(const Json& value, bool fallback) {
    if (value.is_discarded())
        return fallback;
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        const std::string text = lower(trim(value.get<std::string>()));
        return !(text.empty() || text == "false" || text == "0");
    }
    if (value.is_null())
        return false;
    // Arrays and objects reach this line: [] gives false and [0] gives true.
    return !value.empty();
}

int as_rate(const Json& value, int fallback) {
    if (value.is_number_integer()) {
        const auto n = value.get<long long>();
        // 3000000000 fits long long but not int, so it takes the fallback instead of changing
        // value in the cast.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return fallback;
        return static_cast<int>(n);
    }
    if (value.is_number_float()) {
        // Truncating before the range test turns 200.9 into 200; infinity and NaN pass through
        // trunc and are caught by isfinite.
        const double d = std::trunc(value.get<double>());
        if (!std::isfinite(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max()) {
            return fallback;
        }
        return static_cast<int>(d);
    }
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        int n = 0;
        // Parsing must reach the end of the text, so "180" is accepted while "180 wpm" and "180.5"
        // take the fallback, as does a number too large for int.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty())
            return n;
    }
    return fallback;
}

Json from_stored(const Json& stored) {
    Json out = Json::object();
    out["default_translate_lang"] = member_or(stored, "default_translate_lang", "Hindi");
    out["theme_mode"] = member_or(stored, "theme_mode", "System Default");
    out["default_voice_id"] = member_or(stored, "default_voice_id", nullptr);
    out["default_rate"] = as_rate(member_or(stored, "default_rate", absent()), 200);
    out["speaker_enabled"] = as_flag(member_or(stored, "speaker_enabled", absent()), true);
    out["music_enabled"] = as_flag(member_or(stored, "music_enabled", absent()), false);
    out["confirm_exit_enabled"] =
        as_flag(member_or(stored, "confirm_exit_enabled", absent()), true);
    return out;
}

Json normalised(const Json& settings, const std::optional<std::string>& first_voice_id) {
    Json out = from_stored(settings);
    // With first voice "v1", a null voice on one side and "v1" on the other both end as "v1", so
    // differ sees no change.
    if (out["default_voice_id"].is_null()) {
        out["default_voice_id"] = first_voice_id ? Json(*first_voice_id) : Json(nullptr);
    }
    return out;
}

bool differ(const Json& shown, const Json& original,
            const std::optional<std::string>& first_voice_id) {
    return normalised(shown, first_voice_id) != normalised(original, first_voice_id);
}

std::string checkbox_base_name(const std::string& name) {
    std::string base = name;
    // The lower-cased copy is for matching alone; it has the same length in bytes, so the prefix
    // can be erased from base, which keeps its own case.
    const std::string head = lower(base);
    for (const char* prefix : {"enabled ", "disabled "}) {
        if (head.rfind(prefix, 0) == 0) {
            base.erase(0, std::char_traits<char>::length(prefix));
            break;
        }
    }
    const auto paren = base.find('(');
    if (paren != std::string::npos)
        base.erase(paren);
    return trim(base);
}

std::string checkbox_label(const std::string& base_name, bool checked) {
    return checked ? "Enabled " + base_name + " (click to disable)"
                   : "Disabled " + base_name + " (click to enable)";
}

}  // namespace lumora::dialog_settings
