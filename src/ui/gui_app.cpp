/*
 * Hands wx an application object whose OnInit runs the caller's function to build the first window
 * before the main loop starts.
 */
#include "ui/gui_app.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>

namespace lumora::ui {

namespace {

class LumoraApp : public wxApp {
  public:
    explicit LumoraApp(std::function<void()> open) : open_(std::move(open)) {}
    bool OnInit() override {
        // SetActiveTarget returns the previous target, which the caller then owns, hence the
        // delete.
        delete wxLog::SetActiveTarget(new wxLogStderr(stdout));
        wxInitAllImageHandlers();
        SetExitOnFrameDelete(true);
        open_();
        // False makes wxEntry return without entering the main loop.
        return GetTopWindow() != nullptr;
    }

  private:
    std::function<void()> open_;
};

}  // namespace

int run_gui(int argc, char** argv, std::function<void()> open_first_window) {
    wxApp::SetInstance(new LumoraApp(std::move(open_first_window)));
    return wxEntry(argc, argv);
}

}  // namespace lumora::ui
