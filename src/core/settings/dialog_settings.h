#pragma once
#include <optional>
#include <string>

#include "core/store/json_text.h"

// The seven settings the settings dialog edits, and the rules by which it
// compares what the controls show with what is stored. Pure functions: any
// thread, never throw.
namespace lumora::dialog_settings {

// The edited keys, in the dialog's order.
inline constexpr const char* edited_keys[] = {
    "default_translate_lang", "theme_mode",    "default_voice_id",     "default_rate",
    "speaker_enabled",        "music_enabled", "confirm_exit_enabled",
};

// The seven settings as the dialog starts from them: `stored` is the store's
// settings map (get_settings). Missing keys take the dialog's fallbacks
// ("Hindi", "System Default", null voice, 200, speaker on, sound off, exit
// confirmation on); the flags become booleans and the rate an integer.
Json from_stored(const Json& stored);

// `settings` normalised for comparison: from_stored, and a missing or null
// voice becomes `first_voice_id` (null when there are no voices).
Json normalised(const Json& settings, const std::optional<std::string>& first_voice_id);

// True when any of the seven settings differs after both sides are
// normalised the same way.
bool differ(const Json& shown, const Json& original,
            const std::optional<std::string>& first_voice_id);

// A stored flag as a boolean: booleans as they are, numbers true unless 0,
// the texts "false" and "0" (any case) and "" false, other texts true, null
// false; `fallback` when the value is absent (a discarded Json).
bool as_flag(const Json& value, bool fallback);

// A stored rate as an integer: numbers truncated, texts holding a whole
// number parsed, anything else `fallback`.
int as_rate(const Json& value, int fallback);

// The base name of a relabelled checkbox: `name` with a leading "enabled " or
// "disabled " (any case) removed, cut before the first "(", blanks trimmed.
// "Disabled Speaker Checkbox (click to enable)" -> "Speaker Checkbox".
std::string checkbox_base_name(const std::string& name);

// The label (and accessible name) of a checkbox in its present state:
// "Enabled <base> (click to disable)" or "Disabled <base> (click to enable)".
std::string checkbox_label(const std::string& base_name, bool checked);

}  // namespace lumora::dialog_settings
