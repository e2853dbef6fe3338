#pragma once
#include <functional>
#include <optional>
#include <string>

namespace lumora {

// A colour as red, green, blue (0 to 255).
struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb&) const = default;
};

// What a theme operation paints. background is empty where the operation
// leaves the background as it is (labels).
struct ThemeColours {
    std::optional<Rgb> background;
    Rgb text;
};

// The four colourings of the theme table: the three of ThemeManager and the
// one of apply_theme_to_window.
enum class ThemeTarget { textctrl, label, window, theme_utils };

// The desktop's dark preference; asked only when a mode follows the system.
using SystemDarkTest = std::function<bool()>;

// "Dark" and "Light" (exact texts) choose those themes; any other mode text
// follows the system. Calls system_dark only in that last case. Never throws
// (a throwing system_dark counts as not dark).
bool theme_is_dark(const std::string& theme_mode, const SystemDarkTest& system_dark);

// The colours of one target in the dark or the light theme. Never throws.
ThemeColours theme_colours(ThemeTarget target, bool dark);

// The colour rules of the theme manager, free of any toolkit: the ui derives
// the class that paints controls (ui/theme_manager.h).
//
// Every colouring reads the mode afresh through a new store instance, so a
// mode saved by any window applies at the next colouring. GUI thread.
class ThemeManager {
  public:
    // Reads theme_mode through a new store instance; "System Default" when it
    // cannot be read. Never throws.
    explicit ThemeManager(SystemDarkTest system_dark);
    virtual ~ThemeManager() = default;

    // The mode as read at construction; never updated afterwards.
    std::string theme_mode;

    // The mode as stored now (new store instance), or theme_mode when the
    // store cannot be read. Never throws.
    std::string current_mode() const;

    // The colours for a target under the current mode. Never throws.
    ThemeColours colours_for(ThemeTarget target) const;

  private:
    SystemDarkTest system_dark_;
};

// Reads theme_mode through a new store instance; nullopt when it is absent,
// not a text, or the store fails. Never throws.
std::optional<std::string> read_theme_mode();

}  // namespace lumora
