/*
 * Checks the rules that carry stored settings into the dialog and decide whether anything was
 * changed. from_stored reduces a stored object to seven keys with usable values, and differ
 * compares such a set with the raw stored object, so its cases start from from_stored and vary one
 * side. The other tests cover reading the rate and the checkbox names, where the label carries the
 * state and is stripped to its base before being built anew.
 */
#include <gtest/gtest.h>

#include "core/settings/dialog_settings.h"

namespace lumora::dialog_settings {
namespace {

Json stored_defaults() {
    // The j delimiter is needed because "English (en)" contains a bracket followed by a quote,
    // which would end a plain raw string. lang and paragraphs lie outside the seven keys.
    return Json::parse(R"j({"default_translate_lang": "English", "theme_mode": "System Default",
        "default_voice_id": null, "default_rate": 200, "lang": "English (en)", "paragraphs": 5,
        "speaker_enabled": true, "music_enabled": false, "confirm_exit_enabled": true})j");
}

TEST(DialogSettings, FromStoredTakesTheSevenKeysWithFallbacksAndTypes) {
    EXPECT_EQ(from_stored(Json::object()), Json::parse(R"j({"default_translate_lang": "Hindi",
        "theme_mode": "System Default", "default_voice_id": null, "default_rate": 200,
        "speaker_enabled": true, "music_enabled": false, "confirm_exit_enabled": true})j"));

    // Text is read by meaning, not by being non-empty: "yes" becomes true but "False" becomes
    // false. The number 0 is false, and the text "150" becomes the number 150.
    const Json coerced = from_stored(Json::parse(R"j({"default_rate": "150", "speaker_enabled": 0,
        "music_enabled": "yes", "confirm_exit_enabled": "False", "news_lang": "German"})j"));
    EXPECT_EQ(coerced["default_rate"], 150);
    EXPECT_EQ(coerced["speaker_enabled"], false);
    EXPECT_EQ(coerced["music_enabled"], true);
    EXPECT_EQ(coerced["confirm_exit_enabled"], false);
    EXPECT_FALSE(coerced.contains("news_lang"));
}

TEST(DialogSettings, RateCoercion) {
    struct Case {
        const char* json;
        int want;
    };
    // Fractions are cut, not rounded, so 199.9 gives 199, and spaces around a number in text are
    // ignored. Words, null, an array and a number too large for an int give the fallback 200.
    for (const Case c : {Case{"250", 250},
                         {"199.9", 199},
                         {"\" 120 \"", 120},
                         {"\"fast\"", 200},
                         {"null", 200},
                         {"1e30", 200},
                         {"[1]", 200}}) {
        EXPECT_EQ(as_rate(Json::parse(c.json), 200), c.want) << c.json;
    }
}

TEST(DialogSettings, ChangeCheckNormalisesBothSides) {
    const std::optional<std::string> first = "gmw/en";
    const Json original = stored_defaults();
    Json shown = from_stored(original);
    shown["default_voice_id"] = "gmw/en";  // the first voice shown for "no voice stored"
    // A stored null counts as the first voice, so showing gmw/en is no change; otherwise an
    // untouched dialog would already look edited.
    EXPECT_FALSE(differ(shown, original, first));

    shown["default_voice_id"] = "inc/hi";
    EXPECT_TRUE(differ(shown, original, first));

    // Without voices a null voice stays null on both sides.
    shown["default_voice_id"] = nullptr;
    EXPECT_FALSE(differ(shown, original, std::nullopt));

    Json rate_back = from_stored(original);
    rate_back["default_rate"] = 201;
    EXPECT_TRUE(differ(rate_back, original, first));
    rate_back["default_rate"] = 200;  // moved away and back
    EXPECT_FALSE(differ(rate_back, original, first));

    // A stored float rate equals the slider's integer; keys outside the seven never count.
    Json float_rate = original;
    float_rate["default_rate"] = 200.0;
    float_rate["paragraphs"] = 9;
    EXPECT_FALSE(differ(from_stored(original), float_rate, first));

    // A stored language the list lacks is shown as the first choice: a change.
    Json unknown_lang = original;
    unknown_lang["default_translate_lang"] = "Klingon";
    EXPECT_TRUE(differ(from_stored(original), unknown_lang, first));
}

TEST(DialogSettings, CheckboxRelabelling) {
    struct Case {
        const char* name;
        const char* base;
    };
    // The leading Enabled or Disabled is dropped whatever its letter case, but only as a whole
    // word, so "Enabledness (x)" keeps its start and loses just the bracketed tail.
    for (const Case c : {Case{"Speaker Checkbox", "Speaker Checkbox"},
                         {"Disabled Speaker Checkbox (click to enable)", "Speaker Checkbox"},
                         {"ENABLED Sound Checkbox (click to disable)", "Sound Checkbox"},
                         {"  Confirm Before Exit Checkbox  ", "Confirm Before Exit Checkbox"},
                         {"Enabledness (x)", "Enabledness"}}) {
        EXPECT_EQ(checkbox_base_name(c.name), c.base) << c.name;
    }
    EXPECT_EQ(checkbox_label("Speaker Checkbox", true),
              "Enabled Speaker Checkbox (click to disable)");
    EXPECT_EQ(checkbox_label("Speaker Checkbox", false),
              "Disabled Speaker Checkbox (click to enable)");
    // Relabelling twice gives the same label, so a toggle never grows the name.
    EXPECT_EQ(checkbox_label(checkbox_base_name(checkbox_label("Sound Checkbox", false)), true),
              "Enabled Sound Checkbox (click to disable)");
}

}  // namespace
}  // namespace lumora::dialog_settings
