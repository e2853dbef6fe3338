#pragma once
#include <optional>
#include <string>

namespace lumora::platform {

// True when the desktop prefers a dark colour scheme. Asked in order:
// 1. the freedesktop appearance setting "color-scheme" through the desktop
//    portal on the session bus (1 = prefer dark, 2 = prefer light); the
//    portal is asked only when it already runs, with a 500 ms bound;
// 2. GNOME's org.gnome.desktop.interface color-scheme = 'prefer-dark';
// 3. a GTK theme name ending in "-dark" ($GTK_THEME, else GNOME's gtk-theme).
// Any failure means not dark. Read afresh on every call; nothing is cached.
// Any thread. Never throws.
bool is_system_dark_mode();

// The steps above, apart, for tests and callers that need the reason.
// The portal's answer: nullopt when it cannot be asked or has no preference.
std::optional<bool> portal_prefers_dark();
// GNOME's color-scheme key; empty when the schema or key is absent.
std::string gnome_color_scheme();
// The GTK theme name ($GTK_THEME first, else GNOME's gtk-theme); empty when unknown.
std::string gtk_theme_name();

}  // namespace lumora::platform
