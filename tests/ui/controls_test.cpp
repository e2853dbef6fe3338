// The shared controls and the exit question, built for real under Xvfb.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/store/app_manager.h"
#include "support/gui/gui_test.h"
#include "support/gui/recording_screen_reader.h"
#include "ui/accessibility.h"
#include "ui/accessible_textctrl.h"
#include "ui/custom_label.h"
#include "ui/exit.h"
#include "ui/loading_dialog.h"
#include "ui/theme_manager.h"
#include "ui/theme_utils.h"

namespace lumora {
namespace {

using test::MessageBoxRecorder;

// A frame that reports its own destruction.
struct Probe {
    wxFrame* frame = nullptr;
    bool destroyed = false;
    Probe() {
        frame = new wxFrame(nullptr, wxID_ANY, "probe");
        // The handler holds this, so a Probe must not be copied or moved. Destroy events of child
        // windows also travel up to the frame, hence the check of the event object; Skip lets wx
        // do its own handling.
        frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == frame)
                destroyed = true;
            e.Skip();
        });
        frame->Show();
    }
    // Destroy on a frame only schedules the deletion, which happens in idle time. Pumping here
    // makes the destroy event arrive while the Probe it writes to still exists.
    ~Probe() {
        if (!destroyed)
            frame->Destroy();
        test::pump_events();
    }
    // Pumps first, because a frame that was told to close is deleted later, in idle time.
    bool closed() {
        test::pump_events();
        return destroyed;
    }
};

TEST(ConfirmExit, AsksOrClosesByTheSetting) {
    AppManager store;
    struct Case {
        bool setting;
        int answer;
        bool asked;
        bool closes;
    };
    // With the setting off no box may appear, so that row's answer goes unused. With it on, the
    // answer alone decides whether the frame closes.
    const Case cases[] = {
        {false, wxYES, false, true},
        {true, wxYES, true, true},
        {true, wxNO, true, false},
    };
    for (const Case& c : cases) {
        store.save_app_settings({{"confirm_exit_enabled", c.setting}});
        Probe probe;
        MessageBoxRecorder boxes(c.answer);
        ui::confirm_exit(probe.frame, &store, nullptr, false,
                         "Are you sure you want to exit Lumora Home?");
        // The assertion stops the test before boxes()[0] could read an empty list.
        ASSERT_EQ(boxes.boxes().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes.boxes()[0].message, "Are you sure you want to exit Lumora Home?");
            EXPECT_EQ(boxes.boxes()[0].caption, "Confirm Exit");
            EXPECT_EQ(boxes.boxes()[0].style, wxYES_NO | wxICON_QUESTION);
        }
        EXPECT_EQ(probe.closed(), c.closes) << c.setting << " " << c.answer;
    }
}

TEST(ConfirmExit, OtherKeysPassOnAndCloseEventsCount) {
    AppManager store;
    // With the question off, a key wrongly taken as a wish to exit would close the frame at once,
    // so the frame staying open shows that the key was ignored.
    store.save_app_settings({{"confirm_exit_enabled", false}});
    Probe probe;
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'A';
    // Starts the event as not skipped, so a skipped event below can only come from confirm_exit.
    key.Skip(false);
    ui::confirm_exit(probe.frame, &store, &key);
    EXPECT_TRUE(key.GetSkipped());
    EXPECT_FALSE(probe.closed());

    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    ui::confirm_exit(probe.frame, &store, &close);
    EXPECT_TRUE(probe.closed());
}

// Closing the dialog must act like its Cancel button. The owner's handler does not skip the event,
// and the dialog is still expected to go away.
TEST(LoadingDialog, CloseBoxRunsTheOwnersCancelOnceAndDestroys) {
    int cancels = 0;
    bool destroyed = false;
    auto* dialog = new ui::LoadingDialog(nullptr, "Fetching...");
    EXPECT_EQ(dialog->GetTitle(), "Please Wait");
    EXPECT_EQ(dialog->message_text->GetLabel(), "Fetching...");
    EXPECT_EQ(dialog->cancel_btn->GetLabel(), "Cancel");
    dialog->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == dialog)
            destroyed = true;
        e.Skip();
    });
    dialog->cancel_btn->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++cancels; });
    dialog->Show();
    dialog->Close();
    // The dialog is deleted during this pumping, so the pointer must not be used afterwards; the
    // two results live in locals that outlast it.
    test::pump_for(20);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(destroyed);
}

TEST(LoadingDialog, CancelWithoutOwnerHandlerDestroys) {
    bool destroyed = false;
    auto* dialog = new ui::LoadingDialog(nullptr);
    dialog->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == dialog)
            destroyed = true;
        e.Skip();
    });
    dialog->Show();
    // A click made by hand: the id and the event object are what handlers match on, and sending it
    // to the button lets it travel up to the dialog as a real one would.
    wxCommandEvent click(wxEVT_BUTTON, dialog->cancel_btn->GetId());
    click.SetEventObject(dialog->cancel_btn);
    dialog->cancel_btn->GetEventHandler()->ProcessEvent(click);
    test::pump_for(20);
    EXPECT_TRUE(destroyed);
}

// Under GTK a multi-line text control is a text view inside a scrolled window, so the widget that
// takes the focus is not the outer one as it is for a single line. Both forms are checked, one
// with a name beyond ASCII.
TEST(Controls, AccessibleNameReachesTheFocusWidget) {
    Probe probe;
    auto* multi =
        new wxTextCtrl(probe.frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    auto* single = new wxTextCtrl(probe.frame, wxID_ANY, "");
    ui::set_accessible_name(multi, "Document Content Area");
    ui::set_accessible_name(single, wxString::FromUTF8("Søg – ऊँ"));
    EXPECT_EQ(ui::get_accessible_name(multi), "Document Content Area");
    EXPECT_EQ(ui::get_accessible_name(single), wxString::FromUTF8("Søg – ऊँ"));
}

TEST(Controls, CustomLabelTakesTheFocus) {
    Probe probe;
    auto* panel = new wxPanel(probe.frame);
    // With a text field on the same panel, the label is not the only control that could hold the
    // focus.
    auto* field = new wxTextCtrl(panel, wxID_ANY, "");
    auto* label = new ui::CustomLabel(panel, wxID_ANY, "File: No File Selected");
    (void)field;
    EXPECT_TRUE(label->AcceptsFocusFromKeyboard());
    label->SetFocus();
    // The focus change may arrive through later events, so the test waits up to 2 s instead of
    // asking once.
    EXPECT_TRUE(test::wait_until([&] { return wxWindow::FindFocus() == label; }, 2000));
}

TEST(Controls, EmptyTextFieldSpeaksItsHintWhenReached) {
    test::ScopedRecordingScreenReader reader;
    Probe probe;
    auto* panel = new wxPanel(probe.frame);
    auto* other = new wxTextCtrl(panel, wxID_ANY, "");
    auto* field = new ui::AccessibleTextCtrl(panel, "Enter a word");
    auto* multi = new ui::MultiAccessibleTextCtrl(panel, "Ask a question");
    EXPECT_TRUE(multi->IsMultiLine());
    EXPECT_FALSE(field->IsMultiLine());
    EXPECT_EQ(field->GetHint(), "Enter a word");
    // The casts give both controls the common type that the list needs.
    for (wxTextCtrl* target : {static_cast<wxTextCtrl*>(field), static_cast<wxTextCtrl*>(multi)}) {
        reader->clear();
        // Focus first goes elsewhere, so that the next SetFocus is a real change; in the second
        // round it would otherwise still be on the single-line field.
        other->SetFocus();
        test::pump_for(20);
        target->SetFocus();
        ASSERT_TRUE(test::wait_until([&] { return !reader->spoken().empty(); }, 2000));
        EXPECT_EQ(reader->last(), target == field ? "Enter a word" : "Ask a question");
    }
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    field->ChangeValue("word");
    other->SetFocus();
    test::pump_for(20);
    // Cleared only after the focus has left, so what is recorded from here on comes from returning
    // to the field.
    reader->clear();
    field->SetFocus();
    // Silence cannot be waited for, so the test allows 50 ms for a hint to turn up and then
    // expects none.
    test::pump_for(50);
    EXPECT_TRUE(reader->spoken().empty());
}

// The panel is a child of the frame and the text control a grandchild. Colouring the frame must
// reach the first and leave the second as it was until it is coloured by itself.
TEST(Themes, WindowColoursReachDirectChildrenOnly) {
    AppManager store;
    store.save_app_settings({{"theme_mode", "Dark"}});
    Probe probe;
    auto* panel = new wxPanel(probe.frame);
    auto* nested = new wxTextCtrl(panel, wxID_ANY, "");
    const wxColour nested_before = nested->GetBackgroundColour();
    ui::ThemeManager manager;
    // The saved mode may reach the manager late, and applying colours too early would use the
    // wrong ones.
    ASSERT_TRUE(test::wait_until([&] { return manager.current_mode() == "Dark"; }));
    manager.apply_to_window(probe.frame);
    EXPECT_EQ(probe.frame->GetBackgroundColour(), wxColour(40, 40, 40));
    EXPECT_EQ(panel->GetBackgroundColour(), wxColour(40, 40, 40));
    EXPECT_EQ(panel->GetForegroundColour(), wxColour(240, 240, 240));
    EXPECT_EQ(nested->GetBackgroundColour(), nested_before);
    // Text controls have their own dark pair, 30 on the background against 40 for windows.
    manager.apply_to_textctrl(nested);
    EXPECT_EQ(nested->GetBackgroundColour(), wxColour(30, 30, 30));
    EXPECT_EQ(nested->GetForegroundColour(), wxColour(255, 255, 255));

    // The mode is passed in here, so "Light" applies although the store still says "Dark". The
    // text control is a direct child of the panel and changes with it.
    ui::apply_theme_to_window(panel, "Light");
    EXPECT_EQ(panel->GetBackgroundColour(), wxColour(255, 255, 255));
    EXPECT_EQ(nested->GetForegroundColour(), wxColour(0, 0, 0));
    // Puts the mode back and waits until it is seen, so that tests after this one do not start in
    // dark mode.
    store.save_app_settings({{"theme_mode", "System Default"}});
    ASSERT_TRUE(test::wait_until([&] { return manager.current_mode() == "System Default"; }));
}

}  // namespace
}  // namespace lumora
