/*
 * Chooses colours for a kind of control from the theme mode held in the store. colours_for reads
 * the mode anew on each call, resolves it to dark or light with theme_is_dark, and looks up the
 * pair in theme_colours. A mode saved through another store instance is therefore picked up
 * without notifying the ThemeManager.
 */
#include "core/theme/theme_manager.h"

#include "core/store/app_manager.h"

namespace lumora {

bool theme_is_dark(const std::string& theme_mode, const SystemDarkTest& system_dark) {
    if (theme_mode == "Dark")
        return true;
    if (theme_mode == "Light")
        return false;
    try {
        // Reached for every mode but the two exact, case-sensitive names. A missing test counts as
        // light, as does one that throws.
        return system_dark && system_dark();
    } catch (...) {
        return false;
    }
}

ThemeColours theme_colours(ThemeTarget target, bool dark) {
    switch (target) {
        case ThemeTarget::textctrl:
            return dark ? ThemeColours{Rgb{30, 30, 30}, Rgb{255, 255, 255}}
                        : ThemeColours{Rgb{255, 255, 255}, Rgb{0, 0, 0}};
        // Labels leave the first colour unset, so users of the result must handle its absence.
        case ThemeTarget::label:
            return dark ? ThemeColours{std::nullopt, Rgb{220, 220, 220}}
                        : ThemeColours{std::nullopt, Rgb{0, 0, 0}};
        case ThemeTarget::window:
            return dark ? ThemeColours{Rgb{40, 40, 40}, Rgb{240, 240, 240}}
                        : ThemeColours{Rgb{240, 240, 240}, Rgb{0, 0, 0}};
        case ThemeTarget::theme_utils:
            break;
    }
    // Serves theme_utils and any value outside the enumerators.
    return dark ? ThemeColours{Rgb{30, 30, 30}, Rgb{220, 220, 220}}
                : ThemeColours{Rgb{255, 255, 255}, Rgb{0, 0, 0}};
}

std::optional<std::string> read_theme_mode() {
    try {
        AppManager store;
        const Json settings = store.get_settings();
        auto it = settings.find("theme_mode");
        // A value that is not a string counts as absent, so callers apply their own fallback.
        if (it != settings.end() && it->is_string())
            return it->get<std::string>();
    } catch (...) {
    }
    return std::nullopt;
}

ThemeManager::ThemeManager(SystemDarkTest system_dark)
    : theme_mode(read_theme_mode().value_or("System Default")),
      system_dark_(std::move(system_dark)) {}

std::string ThemeManager::current_mode() const {
    // The mode read at construction is only the fallback; this call does not update it.
    return read_theme_mode().value_or(theme_mode);
}

ThemeColours ThemeManager::colours_for(ThemeTarget target) const {
    return theme_colours(target, theme_is_dark(current_mode(), system_dark_));
}

}  // namespace lumora
