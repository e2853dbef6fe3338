/*
 * Finds out whether the desktop prefers a dark look by asking up to three sources in turn: the
 * desktop portal over D-Bus, GNOME's colour scheme setting and the GTK theme name. A portal
 * answer, dark or light, is final. A source without an answer gives nullopt or an empty string,
 * and the next one decides.
 */
#include "platform/system_theme.h"

#include <gio/gio.h>

#include <cstdlib>

namespace lumora::platform {

namespace {

// Reads one string key of org.gnome.desktop.interface, or "" when the schema
// or the key is not installed (g_settings_new would abort on a missing one).
std::string interface_setting(const char* key) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return {};
    // TRUE also searches the parent schema sources. The reference returned is released at the end
    // of the function.
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema)
        return {};
    std::string value;
    if (g_settings_schema_has_key(schema, key)) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        GVariant* v = g_settings_get_value(settings, key);
        if (v && g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) {
            // The string belongs to the variant, so it is copied before the variant is released.
            value = g_variant_get_string(v, nullptr);
        }
        if (v)
            g_variant_unref(v);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return value;
}

// The size test comes first because the subtraction would wrap round for a string shorter than the
// suffix.
bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Scheme 1 gives true and 2 gives false; another number, another type or a failed call gives
// nullopt. Blocks the caller, with the Read call itself limited to 500 ms.
std::optional<bool> portal_prefers_dark() {
    // No bus address and no X display: GIO would try to autolaunch a bus.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return std::nullopt;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return std::nullopt;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.Settings", "Read",
        g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&error);
        return std::nullopt;
    }
    // Read answers a variant that holds the value, sometimes wrapped twice.
    GVariant* value = nullptr;
    // This takes a reference of its own to the content, so the reply can be released straight
    // away.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    // Each round takes the inner value before releasing the outer one. A doubly wrapped number
    // needs one round, because the call above has already removed the first wrapper.
    while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    std::optional<bool> result;
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
        const guint32 scheme = g_variant_get_uint32(value);
        if (scheme == 1)
            result = true;
        if (scheme == 2)
            result = false;
    }
    if (value)
        g_variant_unref(value);
    return result;
}

std::string gnome_color_scheme() {
    return interface_setting("color-scheme");
}

// A non-empty GTK_THEME wins over the desktop setting; an empty one is ignored.
std::string gtk_theme_name() {
    if (const char* env = std::getenv("GTK_THEME"); env && *env)
        return env;
    return interface_setting("gtk-theme");
}

bool is_system_dark_mode() {
    if (auto portal = portal_prefers_dark())
        return *portal;
    // Other values, "prefer-light" included, leave the decision to the theme name, where
    // "Adwaita-dark" counts as dark.
    if (gnome_color_scheme() == "prefer-dark")
        return true;
    return ends_with(gtk_theme_name(), "-dark");
}

}  // namespace lumora::platform
