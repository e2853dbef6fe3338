#pragma once
#include <functional>

namespace lumora::ui {

// Runs the wx application: open_first_window builds the window the user
// meets first; the main loop then runs until the last top-level window has
// closed. wx log messages go to standard output (never a modal box). Returns
// the process exit status. Main thread.
int run_gui(int argc, char** argv, std::function<void()> open_first_window);

}  // namespace lumora::ui
