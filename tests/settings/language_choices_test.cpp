/*
 * Checks that a language list is read in file order with unusable entries skipped, and that the
 * Hindi and English pair is returned when the file yields none.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/settings/language_choices.h"
#include "support/temp_env.h"

namespace lumora {
namespace {

const std::vector<LanguageChoice> kFallback = {{"Hindi", "hi"}, {"English", "en"}};

TEST(LanguageChoices, ObjectsWithNameAndCodeInFileOrder) {
    test::TempDir dir;
    const auto file = dir.path() / "trans_langs.json";
    std::ofstream(file) << R"j([{"name": "Fran\u00e7ais", "code": "fr"}, {"name": "NoCode"},
        {"code": "xx"}, 7, {"name": "German", "code": "de", "extra": 1}])j";
    // The literal is split because a hex escape takes in every hex digit that follows, so the a of
    // "ais" would otherwise join the escape.
    const std::vector<LanguageChoice> want = {{"Fran\xc3\xa7"
                                               "ais",
                                               "fr"},
                                              {"German", "de"}};
    EXPECT_EQ(load_language_choices(file.string()), want);
}

TEST(LanguageChoices, FallbackWhenMissingMalformedOrUnusable) {
    test::TempDir dir;
    EXPECT_EQ(load_language_choices((dir.path() / "absent.json").string()), kFallback);
    // In turn: cut-off JSON, an object instead of an array, an empty array, and members of the
    // wrong type.
    for (const char* text : {"[{\"name\": \"German\", ", "{\"name\": \"German\", \"code\": \"de\"}",
                             "[]", "[{\"name\": 1, \"code\": 2}]"}) {
        const auto file = dir.path() / "bad.json";
        std::ofstream(file) << text;
        EXPECT_EQ(load_language_choices(file.string()), kFallback) << text;
    }
}

}  // namespace
}  // namespace lumora
