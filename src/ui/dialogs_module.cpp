/*
 * Builds the shared dialog state on the first call and registers its store for announcements in
 * the constructor.
 */
#include "ui/dialogs_module.h"

#include "core/speech/sr_speech.h"
#include "core/store/app_manager.h"

namespace lumora::ui {

DialogsModule::DialogsModule() : store(std::make_shared<AppManager>()) {
    set_app_manager(store);
}

DialogsModule& dialogs_module() {
    static DialogsModule module;
    return module;
}

}  // namespace lumora::ui
