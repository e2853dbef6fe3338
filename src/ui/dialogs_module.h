#pragma once
#include <memory>

#include "ui/theme_manager.h"

namespace lumora {
class AppManager;
}

namespace lumora::ui {

// What the shared dialogs (LoadingDialog and the later search, question,
// video, voice and dictionary dialogs) hold once per process: a theme
// manager, and a store of their own registered with the announcement
// channel. Made on first use. GUI thread.
struct DialogsModule {
    DialogsModule();
    std::shared_ptr<AppManager> store;
    ThemeManager theme;
};

DialogsModule& dialogs_module();

}  // namespace lumora::ui
