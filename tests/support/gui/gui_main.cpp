// main of the GUI test programs: a wx application under the test display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

#include "support/gui/gui_test.h"
#include "support/temp_env.h"
#include "ui/message_box.h"

namespace {

class TestApp : public wxApp {
  public:
    // Does not call wxApp::OnInit, which would parse the command line itself.
    bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    // Takes GoogleTest's own flags out of argv before wx receives it.
    testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "No display: GUI tests skipped (run them under xvfb-run).\n");
        return 77;
    }
    // Never the user's store, and no sounds unless a test turns them on.
    lumora::test::TempAppData appdata;
    // Must come before wxEntryStart, which uses this instance; wxEntryCleanup deletes it.
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "wx could not start on this display: GUI tests skipped.\n");
        return 77;
    }
    // Sends log messages to stderr instead of dialogs; SetActiveTarget returns the previous
    // target, which is then ours to delete.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // An unplanned message box fails the running test and is answered at once, so nobody has to
    // click it away.
    lumora::ui::set_message_box_handler([](const lumora::ui::MessageBoxRequest& r) {
        ADD_FAILURE() << "unexpected message box \"" << r.caption.utf8_string()
                      << "\": " << r.message.utf8_string();
        return wxCANCEL;
    });
    int rc = 0;
    {
        // wx's own main loop is never entered, so this one is made active for the tests. The block
        // ends it before OnExit and the cleanup.
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        rc = RUN_ALL_TESTS();
        lumora::test::pump_events();
    }
    const auto* unit = testing::UnitTest::GetInstance();
    // A run whose tests were all skipped returns 77, like the early exits: 3 of 3 skipped gives
    // 77, 2 of 3 gives 0. The count check keeps a run with no selected tests at 0.
    if (rc == 0 && unit->test_to_run_count() > 0 &&
        unit->skipped_test_count() == unit->test_to_run_count()) {
        rc = 77;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
