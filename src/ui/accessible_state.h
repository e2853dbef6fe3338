#pragma once

class wxCheckBox;

namespace lumora::ui {

// Tells the screen reader (AT-SPI, through the check box's ATK object) that
// the check box's checked state changed, so it reads the box again with its
// present name and state. GUI thread. Never throws; a control without an
// accessible object is skipped.
void notify_checked_state_changed(wxCheckBox* box);

}  // namespace lumora::ui
