/*
 * Checks how a theme mode turns into colours, from the bare rule up to the desktop's settings. The
 * first two tests call plain functions; the third saves a mode to a store in a temporary folder
 * and expects a manager built earlier to follow it; the last writes desktop settings and reads the
 * system's answer back. Environment overrides are scoped objects declared first in their tests, so
 * they are undone last.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/store/app_manager.h"
#include "core/theme/theme_manager.h"
#include "platform/system_theme.h"
#include "support/temp_env.h"

namespace lumora {
namespace {

TEST(ThemeRules, ModeDecidesAndAsksTheSystemOnlyWhenFollowingIt) {
    struct Case {
        const char* mode;
        bool system_dark;
        bool dark;
        bool asks;
    };
    // Only the exact names "Dark" and "Light" decide alone, and those rows give the system the
    // opposite answer to prove it is not used. Other strings follow the system, including "dark"
    // in lower case and the empty one.
    const Case cases[] = {
        {"Dark", false, true, false},
        {"Light", true, false, false},
        {"System Default", true, true, true},
        {"System Default", false, false, true},
        {"dark", true, true, true},
        {"whatever", false, false, true},
        {"", true, true, true},
    };
    for (const Case& c : cases) {
        int asked = 0;
        const bool dark = theme_is_dark(c.mode, [&] {
            ++asked;
            return c.system_dark;
        });
        EXPECT_EQ(dark, c.dark) << c.mode;
        EXPECT_EQ(asked > 0, c.asks) << c.mode;
    }
    // A system query that throws counts as light, and the exception does not reach the caller.
    EXPECT_FALSE(theme_is_dark("System Default", []() -> bool { throw std::runtime_error("x"); }));
}

TEST(ThemeRules, ColourTable) {
    using T = ThemeTarget;
    EXPECT_EQ(*theme_colours(T::textctrl, true).background, (Rgb{30, 30, 30}));
    EXPECT_EQ(theme_colours(T::textctrl, true).text, (Rgb{255, 255, 255}));
    EXPECT_EQ(*theme_colours(T::textctrl, false).background, (Rgb{255, 255, 255}));
    // A label has no background of its own in dark mode, only a text colour, so the background is
    // optional and must be checked before it is read.
    EXPECT_FALSE(theme_colours(T::label, true).background.has_value());
    EXPECT_EQ(theme_colours(T::label, true).text, (Rgb{220, 220, 220}));
    EXPECT_EQ(*theme_colours(T::window, true).background, (Rgb{40, 40, 40}));
    EXPECT_EQ(theme_colours(T::window, true).text, (Rgb{240, 240, 240}));
    EXPECT_EQ(*theme_colours(T::window, false).background, (Rgb{240, 240, 240}));
    EXPECT_EQ(*theme_colours(T::theme_utils, true).background, (Rgb{30, 30, 30}));
    EXPECT_EQ(theme_colours(T::theme_utils, true).text, (Rgb{220, 220, 220}));
    EXPECT_EQ(theme_colours(T::theme_utils, false).text, (Rgb{0, 0, 0}));
}

TEST(ThemeManagerStore, ModeSavedLaterIsUsedByAnEarlierManager) {
    test::TempAppData appdata;
    // The system query answers light, so "System Default" gives black text until the saved mode
    // takes over.
    ThemeManager manager([] { return false; });
    EXPECT_EQ(manager.theme_mode, "System Default");
    EXPECT_EQ(manager.colours_for(ThemeTarget::window).text, (Rgb{0, 0, 0}));

    AppManager settings_window_store;
    settings_window_store.save_app_settings({{"theme_mode", "Dark"}});
    bool dark = false;
    // The saved mode need not show at once: up to 200 tries with 10 ms between them allow about 2
    // s.
    for (int i = 0; i < 200 && !dark; ++i) {
        dark = *manager.colours_for(ThemeTarget::window).background == Rgb{40, 40, 40};
        if (!dark)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(dark);
    EXPECT_EQ(manager.theme_mode, "System Default");  // the member is never updated
    // A manager built after the save starts with the stored mode.
    EXPECT_EQ(ThemeManager([] { return false; }).theme_mode, "Dark");
}

// The desktop settings through GIO's in-memory backend; the portal is out of
// reach (no session bus address), as on a desktop without one.
TEST(SystemTheme, DesktopSettingsDecide) {
    // GIO picks its default settings backend once, at first use, so this must be set before
    // g_settings_new. The memory backend also keeps the writes below out of the user's real
    // settings.
    test::ScopedEnv backend("GSETTINGS_BACKEND", "memory");
    test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    test::ScopedEnv gtk_theme("GTK_THEME", std::nullopt);
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE)
               : nullptr;
    // g_settings_new ends the whole program when the schema is not installed, and so does writing
    // a key it lacks. Looking both up first turns that into a skipped test.
    if (!schema || !g_settings_schema_has_key(schema, "color-scheme")) {
        if (schema)
            g_settings_schema_unref(schema);
        GTEST_SKIP() << "org.gnome.desktop.interface color-scheme is not installed";
    }
    g_settings_schema_unref(schema);
    GSettings* settings = g_settings_new("org.gnome.desktop.interface");

    // Without an answer from the portal, the rows below rest on the settings and GTK_THEME alone.
    EXPECT_FALSE(platform::portal_prefers_dark().has_value());
    struct Case {
        const char* scheme;
        const char* theme;
        const char* env_theme;
        bool dark;
    };
    // With the scheme at "default" the theme name decides: "Adwaita-dark" is dark. GTK_THEME goes
    // before the gtk-theme setting in both directions, so the last row is light although the
    // setting names a dark theme.
    const Case cases[] = {
        {"default", "Adwaita", nullptr, false},      {"prefer-dark", "Adwaita", nullptr, true},
        {"prefer-light", "Adwaita", nullptr, false}, {"default", "Adwaita-dark", nullptr, true},
        {"default", "Adwaita", "Yaru-dark", true},   {"default", "Adwaita-dark", "Adwaita", false},
    };
    for (const Case& c : cases) {
        g_settings_set_string(settings, "color-scheme", c.scheme);
        g_settings_set_string(settings, "gtk-theme", c.theme);
        // Ends with each round, so one row's GTK_THEME does not leak into the next.
        test::ScopedEnv env("GTK_THEME",
                            c.env_theme ? std::optional<std::string>(c.env_theme) : std::nullopt);
        // Read afresh each call: the value just written is the one used.
        EXPECT_EQ(platform::is_system_dark_mode(), c.dark) << c.scheme << " " << c.theme;
    }
    g_object_unref(settings);
}

}  // namespace
}  // namespace lumora
