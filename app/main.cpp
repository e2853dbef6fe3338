// The program's entry point: looks at the first argument and opens the window
// the user meets first.
#include <wx/app.h>
#include <wx/log.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/net/http_log.h"
#include "core/startup.h"
#include "core/util/log.h"
#include "platform/adapters.h"
#include "ui/home.h"

namespace {

// The windows of these routes are still being built; say which one the user
// would have met instead of showing an empty window.
int report_unbuilt(const lumora::StartRoute& route) {
    using W = lumora::StartRoute::Window;
    const char* window = route.window == W::video   ? "video description window"
                         : route.window == W::audio ? "audio transcription window"
                                                    : "reader window";
    std::string line = std::string("Not available yet: the ") + window;
    if (!route.file_path.empty())
        line += " for " + route.file_path;
    lumora::log_line(line);
    return 0;
}

}  // namespace

namespace lumora {

// The GUI application. It leaves standard output alone (the console log
// stays there) and ends when its last top-level window has closed.
class LumoraApp : public wxApp {
  public:
    bool OnInit() override {
        // wxLog would open modal boxes for library messages; send them to
        // the console instead.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        new ui::HomePage();
        return true;
    }
};

}  // namespace lumora

wxIMPLEMENT_APP_NO_MAIN(lumora::LumoraApp);

int main(int argc, char** argv) {
    lumora::platform::install_adapters();
    lumora::net::set_http_log_level(lumora::net::HttpLogLevel::warning);
    std::vector<std::string> args(argv + 1, argv + argc);
    const lumora::StartRoute route = lumora::route_start(args);
    if (route.window == lumora::StartRoute::Window::home)
        return wxEntry(argc, argv);
    return report_unbuilt(route);
}
