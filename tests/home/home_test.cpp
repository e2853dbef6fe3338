/*
 * Drives the launcher window through real and synthetic events and checks its buttons, keyboard
 * use, colours and exit question. The fixture gives each test a temporary settings store and a
 * light GTK theme, opens the window on demand and destroys it afterwards. Settings a test needs at
 * opening are stored before open_home. Modal dialogs block the test body, so a ModalWatch answers
 * them from inside their own loop, while a MessageBoxRecorder supplies the answers to message
 * boxes.
 */
#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/uiaction.h>

#include "core/store/app_manager.h"
#include "home/modal_watch.h"
#include "platform/system_theme.h"
#include "support/gui/gui_test.h"
#include "support/gui/recording_screen_reader.h"
#include "support/log_capture.h"
#include "support/temp_env.h"
#include "ui/accessibility.h"
#include "ui/home.h"
#include "ui/main_window.h"
#include "ui/settings_dialog.h"

namespace lumora::test {
namespace {

// The order matters: a label's index is also the index of its button and its offset in the
// identifiers.
const char* const kToolLabels[] = {"Audio Transcribe", "ZaruRozur",  "Lumora AI",
                                   "Lumora Reader",    "Translator", "Video Describe"};

class HomePageTest : public testing::Test {
  protected:
    // Settings live in this test's own store.
    static void store(const Json& settings) { AppManager().save_app_settings(settings); }
    // Returns once the first tool button has the focus, so tests can send keys straight away. The
    // focus arrives through the event loop, hence the wait.
    ui::HomePage* open_home() {
        home = new ui::HomePage();
        EXPECT_TRUE(wait_until([&] { return wxWindow::FindFocus() == home->buttons.front(); }));
        // The pointer rests on the header, so no button shows its hover colours.
        wxUIActionSimulator().MouseMove(home->GetScreenPosition() + wxPoint(5, 5));
        // Gives the pointer move time to arrive before a test looks at colours.
        pump_for(50);
        return home;
    }
    // Destroy on a top-level window only schedules its deletion, so events are pumped to carry it
    // out. This runs before the fixture's members go, while the temporary store still exists.
    void TearDown() override {
        if (home)
            home->Destroy();
        pump_events();
    }

    TempAppData appdata;
    // A light desktop whatever the machine running the tests prefers.
    ScopedEnv gtk_theme{"GTK_THEME", "Adwaita"};
    // Not owned through a smart pointer: wxWidgets deletes the window after Destroy. It stays null
    // when a test skips before opening.
    ui::HomePage* home = nullptr;
};

TEST_F(HomePageTest, ToolButtonsInOrderWithNamesTooltipsAndIdentifiers) {
    open_home();
    // Stops the test here, because the loop below indexes six buttons.
    ASSERT_EQ(home->buttons.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        wxButton* b = home->buttons[i];
        EXPECT_EQ(b->GetLabel(), kToolLabels[i]);
        EXPECT_EQ(ui::get_accessible_name(b), kToolLabels[i]);
        EXPECT_EQ(b->GetName(), wxString(kToolLabels[i]) + " Button");
        // The identifiers run without gaps, from wxID_HIGHEST + 1 for the first tool to
        // wxID_HIGHEST + 6 for the last.
        EXPECT_EQ(b->GetId(), wxID_HIGHEST + 1 + i);
        EXPECT_TRUE(b->GetToolTipText().EndsWith(". Press Enter or Space to activate"))
            << b->GetToolTipText();
    }
    EXPECT_EQ(ui::get_accessible_name(home->settings_btn), "Settings");
}

TEST_F(HomePageTest, FocusStartsOnTheFirstToolAndTabVisitsEveryButton) {
    open_home();
    // Focus is already on the first tool, so the expected path is tools two to six, then Settings,
    // then back to the first: seven Tab presses in all.
    std::vector<wxWindow*> want(home->buttons.begin() + 1, home->buttons.end());
    want.push_back(home->settings_btn);
    want.push_back(home->buttons.front());
    wxUIActionSimulator sim;
    for (wxWindow* next : want) {
        // The wait is for the focus to leave this window, not to reach the expected one. A wrong
        // stop is then reported by name at once instead of as a timeout.
        wxWindow* before = wxWindow::FindFocus();
        sim.Char(WXK_TAB);
        ASSERT_TRUE(wait_until([&] { return wxWindow::FindFocus() != before; }, 2000))
            << "Tab left the focus on " << (before ? before->GetName() : "nothing");
        EXPECT_EQ(wxWindow::FindFocus(), next) << "focus on " << wxWindow::FindFocus()->GetName();
    }
}

TEST_F(HomePageTest, ActivationKeysRunTheToolAndOtherKeysPassOn) {
    open_home();
    LogCapture log;
    ScopedRecordingScreenReader reader;
    for (int key : {WXK_RETURN, WXK_NUMPAD_ENTER, WXK_SPACE}) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = key;
        down.SetEventObject(home->buttons[5]);
        home->buttons[5]->GetEventHandler()->ProcessEvent(down);
        // An event that is not skipped was consumed, so the button's default key handling does not
        // run as well.
        EXPECT_FALSE(down.GetSkipped());
        pump_events();
        EXPECT_TRUE(log.contains("Video Describe is not available yet.")) << key;
        EXPECT_EQ(reader->last(), "Video Describe is not available yet.") << key;
        // Both records are emptied so that the next key must produce its own message.
        log.clear();
        reader->clear();
    }
    wxKeyEvent other(wxEVT_KEY_DOWN);
    other.m_keyCode = 'A';
    home->buttons[5]->GetEventHandler()->ProcessEvent(other);
    // A skipped event goes on to default handling, so letters are not swallowed.
    EXPECT_TRUE(other.GetSkipped());
    pump_events();
    EXPECT_TRUE(reader->spoken().empty());
}

TEST_F(HomePageTest, LumoraReaderOpensAReaderOfItsOwn) {
    open_home();
    click(home->buttons[3]);
    ui::Lumora* reader = nullptr;
    ASSERT_TRUE(wait_until([&] {
        // The launcher is in this list too; the cast picks out the reader window by type. It also
        // leaves the pointer set for the checks after the wait.
        for (wxWindow* w : wxTopLevelWindows)
            if ((reader = dynamic_cast<ui::Lumora*>(w)))
                return true;
        return false;
    }));
    // Not a child of the launcher: it lives on when the launcher closes.
    EXPECT_EQ(reader->GetParent(), nullptr);
    EXPECT_TRUE(reader->IsShown());
    EXPECT_TRUE(home->IsShown());
    // The fixture destroys only the launcher, so this window would otherwise remain for later
    // tests.
    reader->Destroy();
    pump_events();
}

TEST_F(HomePageTest, AltXInEitherCaseOpensTheSettings) {
    open_home();
    for (int modifiers : {int(wxMOD_ALT), int(wxMOD_ALT | wxMOD_SHIFT)}) {
        // Copied while the dialog is open, since the dialog may be gone once it is cancelled. The
        // name turning non-empty is also the sign that the watch has acted.
        wxString name;
        // Each round has its own watch, which stops before the next one begins.
        ModalWatch settings("Settings", [&](wxDialog* dialog) {
            name = dialog->GetName();
            click(dialog, wxID_CANCEL);
        });
        EXPECT_TRUE(send_char_hook(home->buttons[2], 'X', modifiers));
        EXPECT_TRUE(wait_until([&] { return !name.empty(); }));
        EXPECT_EQ(name, "Settings Dialog");
    }
    // Plain x is an ordinary key.
    EXPECT_FALSE(send_char_hook(home->buttons[2], 'X'));
}

TEST_F(HomePageTest, SystemDefaultOnALightDesktopGivesDarkButtonsOnALightFrame) {
    // The desktop may still report a dark preference despite the theme set by the fixture, and the
    // colours below hold only for a light one.
    if (platform::is_system_dark_mode())
        GTEST_SKIP() << "this desktop prefers dark colours";
    open_home();
    EXPECT_EQ(home->GetBackgroundColour(), wxColour(240, 240, 240));
    for (wxButton* b : home->buttons) {
        EXPECT_EQ(b->GetBackgroundColour(), wxColour(20, 20, 20));
        EXPECT_EQ(b->GetForegroundColour(), *wxWHITE);
    }
}

TEST_F(HomePageTest, AThemeSavedInTheSettingsRecoloursTheLauncherWhenTheyClose) {
    open_home();
    // The starting colour is checked first, so that the light colour later proves a change.
    ASSERT_EQ(home->buttons[0]->GetBackgroundColour(), wxColour(20, 20, 20));
    // Answers any message box raised by saving, which would otherwise block the test.
    MessageBoxRecorder boxes(wxOK);
    ModalWatch settings("Settings", [&](wxDialog* dialog) {
        // Setting the selection from code sends no event, so the new theme has to be picked up
        // from the box itself when OK is pressed.
        static_cast<ui::SettingsDialog*>(dialog)->theme_combo->SetStringSelection("Light");
        click(dialog, wxID_OK);
    });
    home->on_settings();
    // The watch counts before it acts, so events are pumped once more for the launcher to take
    // over the saved theme.
    ASSERT_TRUE(wait_until([&] { return settings.fired() == 1; }));
    pump_events();
    EXPECT_EQ(home->theme_mode, "Light");
    EXPECT_EQ(home->buttons[0]->GetBackgroundColour(), wxColour(240, 240, 240));
    EXPECT_EQ(home->buttons[0]->GetForegroundColour(), *wxBLACK);

    // Hovering follows the new mode; leaving restores it.
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetEventObject(home->buttons[0]);
    home->buttons[0]->GetEventHandler()->ProcessEvent(enter);
    // The hover colour appears only between enter and leave; the plain (240, 240, 240) must come
    // back, not the former (20, 20, 20).
    EXPECT_EQ(home->buttons[0]->GetBackgroundColour(), wxColour(0, 120, 155));
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    leave.SetEventObject(home->buttons[0]);
    home->buttons[0]->GetEventHandler()->ProcessEvent(leave);
    EXPECT_EQ(home->buttons[0]->GetBackgroundColour(), wxColour(240, 240, 240));
}

TEST_F(HomePageTest, EscapeOnAToolButtonAsksTheExitQuestion) {
    // Stored before the window opens, so the question is switched on whatever the default.
    store({{"confirm_exit_enabled", true}});
    open_home();
    // Answering No must leave the launcher open, which the last check confirms.
    MessageBoxRecorder boxes(wxNO);
    EXPECT_TRUE(send_char_hook(home->buttons[0], WXK_ESCAPE));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].message, "Are you sure you want to exit Lumora Home?");
    EXPECT_EQ(boxes.boxes()[0].caption, "Confirm Exit");
    pump_events();
    EXPECT_TRUE(home->IsShown());
}

}  // namespace
}  // namespace lumora::test
