// The program's entry point: looks at the first argument and opens the window
// the user meets first.
#include <string>
#include <vector>

#include "core/net/http_log.h"
#include "core/startup.h"
#include "core/util/log.h"
#include "platform/adapters.h"
#include "ui/gui_app.h"
#include "ui/home.h"
#include "ui/main_window.h"

namespace {

// The windows of these routes are still being built; say which one the user
// would have met instead of showing an empty window.
int report_unbuilt(const lumora::StartRoute& route) {
    using W = lumora::StartRoute::Window;
    const char* window =
        route.window == W::video ? "video description window" : "audio transcription window";
    std::string line = std::string("Not available yet: the ") + window;
    if (!route.file_path.empty())
        line += " for " + route.file_path;
    lumora::log_line(line);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    lumora::net::set_http_log_level(lumora::net::HttpLogLevel::warning);
    lumora::platform::install_adapters();
    std::vector<std::string> args(argv + 1, argv + argc);
    const lumora::StartRoute route = lumora::route_start(args);
    if (route.window == lumora::StartRoute::Window::reader) {
        return lumora::ui::run_gui(argc, argv, [&route] {
            lumora::ui::open_reader(nullptr, wxString::FromUTF8(route.file_path.c_str()));
        });
    }
    if (route.window == lumora::StartRoute::Window::home) {
        return lumora::ui::run_gui(argc, argv, [] { new lumora::ui::HomePage(); });
    }
    return report_unbuilt(route);
}
