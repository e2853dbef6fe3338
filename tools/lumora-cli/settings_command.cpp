/*
 * Registers the command that loads the store and prints its settings as JSON text on standard
 * output, ignoring any arguments given.
 */
#include <cstdio>

#include "command.h"
#include "core/store/app_manager.h"

namespace lumora::cli {
namespace {

const CommandRegistrar settings_command({
    "settings",
    "",
    "print the stored settings as one line of the store's JSON text form",
    [](const std::vector<std::string>&) {
        AppManager store;
        std::printf("%s\n", to_json_text(store.get_settings()).c_str());
        return 0;
    },
});

}  // namespace
}  // namespace lumora::cli
