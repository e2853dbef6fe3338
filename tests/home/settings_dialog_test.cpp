/*
 * Tests the settings dialog against a real store in a temporary folder and a fake engine with two
 * voices. The dialog is shown without a modal loop; the helpers change a control and then send the
 * event a user's action would have sent, since setting a value from code does not run the
 * handlers. Results are read from the controls, from the unsaved-changes flag, from the store and
 * from the return code. Questions the dialog raises are answered by a ModalWatch or a
 * MessageBoxRecorder, which must exist before the action that raises them.
 */
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "core/speech/speech.h"
#include "core/speech/sr_speech.h"
#include "core/speech/voice_engine.h"
#include "core/store/app_manager.h"
#include "home/modal_watch.h"
#include "support/gui/gui_test.h"
#include "support/gui/recording_screen_reader.h"
#include "support/temp_env.h"
#include "ui/accessibility.h"
#include "ui/settings_dialog.h"

namespace lumora::test {
namespace {

// Two installed voices, whatever the machine has.
class TwoVoices : public speech::VoiceEngine {
  public:
    // The order counts: the first voice is the one shown when none is stored. The dialog shows the
    // second string of each pair and saves the first, so choosing "Hindi" stores "inc/hi".
    std::vector<speech::Voice> voices() override {
        return {{"gmw/en", "English"}, {"inc/hi", "Hindi"}};
    }
    void set_voice(const std::string&) override {}
    void set_rate(int) override {}
    void say(const std::string&) override {}
    void stop() override {}
};

// The dialog is shown without its modal loop, so a test can act on it; it
// ends by hiding itself with its return code.
class SettingsDialogTest : public testing::Test {
  protected:
    // The dialog gets its values from the store, so a test saves its starting settings before
    // calling this. A second call replaces the dialog and leaves references to the former one
    // dangling.
    ui::SettingsDialog& open() {
        dialog = std::make_unique<ui::SettingsDialog>(nullptr, store.get());
        dialog->Show();
        pump_events();
        return *dialog;
    }
    void SetUp() override {
        // Must be in place before a dialog is built, as that is when the voice list is filled.
        speech::set_voice_engine_factory([] { return std::make_unique<TwoVoices>(); });
    }
    void TearDown() override {
        // The dialog goes first, while the fake engine's factory and the store are still there.
        if (dialog)
            dialog.reset();
        speech::set_voice_engine_factory(nullptr);
        pump_events();
    }
    static void select(wxComboBox* combo, const wxString& item) {
        // The assertion catches an item the box does not offer; without it the event would report
        // the old selection.
        ASSERT_TRUE(combo->SetStringSelection(item)) << item;
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(event);
    }
    static void move(wxSlider* slider, int value) {
        slider->SetValue(value);
        wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }
    static void toggle(wxCheckBox* box) {
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        // Handlers that ask the event whether the box is checked read this number, so it must
        // match the new state.
        event.SetInt(box->GetValue());
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }
    // Needs the dialog object to be alive: closing only hides it, which also keeps its return code
    // readable.
    bool closed() const { return !dialog->IsShown(); }

    TempAppData appdata;
    // Declared after the temporary folder, so it is created inside it, and before the dialog,
    // which holds a plain pointer to it and is destroyed first.
    std::unique_ptr<AppManager> store = std::make_unique<AppManager>();
    std::unique_ptr<ui::SettingsDialog> dialog;
};

TEST_F(SettingsDialogTest, CancelWithoutChangesClosesAtOnce) {
    auto& d = open();
    EXPECT_FALSE(d.has_unsaved_changes);
    // The question is not expected. If it did appear, the watch would cancel it, so the test would
    // fail on the count instead of hanging.
    ModalWatch question("Unsaved Changes", [](wxDialog* q) { click(q, wxID_CANCEL); });
    click(&d, wxID_CANCEL);
    // Leaves room for about five ticks of the 20 ms watch before its count is trusted.
    pump_for(100);
    EXPECT_EQ(question.fired(), 0);
    EXPECT_TRUE(closed());
    EXPECT_EQ(d.GetReturnCode(), wxID_CANCEL);
}

TEST_F(SettingsDialogTest, SliderMovedAwayAndBackIsUnchanged) {
    auto& d = open();
    move(d.rate_slider, 310);
    EXPECT_EQ(d.rate_value_label->GetLabel(), "310");
    EXPECT_TRUE(d.has_unsaved_changes);
    // A fresh store has rate 200. The flag comes from comparing with the stored values, not from a
    // control having been touched, so going back to 200 clears it.
    move(d.rate_slider, 200);
    EXPECT_EQ(d.rate_value_label->GetLabel(), "200");
    EXPECT_FALSE(d.has_unsaved_changes);
}

TEST_F(SettingsDialogTest, NoStoredVoiceShowsTheFirstVoiceAsUnchanged) {
    auto& d = open();
    EXPECT_TRUE(store->get_settings()["default_voice_id"].is_null());
    EXPECT_EQ(d.voice_combo->GetStringSelection(), "English");
    // Null in the store and "English" on screen differ, yet this must not count as a change;
    // otherwise every first visit would end in a question.
    EXPECT_FALSE(d.check_for_changes());
    select(d.voice_combo, "Hindi");
    EXPECT_TRUE(d.has_unsaved_changes);
}

TEST_F(SettingsDialogTest, WithoutVoicesTheVoiceBoxIsEmptyAndNullIsSaved) {
    // Takes away the voices that SetUp installed, before the dialog is built.
    speech::set_voice_engine_factory(nullptr);
    store->save_app_settings({{"default_voice_id", "gmw/en"}});
    auto& d = open();
    EXPECT_EQ(d.voice_combo->GetCount(), 0u);
    MessageBoxRecorder boxes(wxOK);
    click(&d, wxID_OK);
    // With nothing to select, saving replaces the stored "gmw/en" by null instead of keeping a
    // voice that cannot be used.
    EXPECT_TRUE(store->get_settings()["default_voice_id"].is_null());
}

TEST_F(SettingsDialogTest, CheckboxesFollowTheirStateInLabelAndAccessibleName) {
    // A fresh store: speaker on, sounds on, no exit confirmation.
    auto& d = open();
    EXPECT_EQ(d.music_toggle->GetLabel(), "Enabled Sound Checkbox (click to disable)");
    EXPECT_EQ(d.confirm_exit_toggle->GetLabel(),
              "Disabled Confirm Before Exit Checkbox (click to enable)");
    // The speaker starts on, so the first toggle gives the disabled text and the second the
    // enabled one. Label, window name and accessible name must change together, or a screen reader
    // would announce a stale state.
    for (const char* want : {"Disabled Speaker Checkbox (click to enable)",
                             "Enabled Speaker Checkbox (click to disable)"}) {
        toggle(d.speaker_toggle);
        EXPECT_EQ(d.speaker_toggle->GetLabel(), want);
        EXPECT_EQ(d.speaker_toggle->GetName(), want);
        EXPECT_EQ(ui::get_accessible_name(d.speaker_toggle), want);
    }
    // A third toggle leaves the speaker off in the dialog while the store still says on.
    toggle(d.speaker_toggle);
    EXPECT_TRUE(d.has_unsaved_changes);
    // Only Save stores it: announcements go on meanwhile.
    EXPECT_EQ(store->get_settings()["speaker_enabled"], true);
    // A second manager on the same files becomes the one that speech consults. It sees the stored
    // value, so the text is still spoken.
    set_app_manager(std::make_shared<AppManager>());
    ScopedRecordingScreenReader reader;
    sr_speak("still speaking");
    EXPECT_EQ(reader->last(), "still speaking");
    // The manager is global and would otherwise outlast this test and its temporary folder.
    set_app_manager(nullptr);
}

TEST_F(SettingsDialogTest, SaveStoresTheControlsAndEndsWithOk) {
    auto& d = open();
    // Covers the kinds of control used here, each moved off its fresh value so that a control left
    // out of saving would show.
    select(d.theme_combo, "Dark");
    move(d.rate_slider, 120);
    toggle(d.music_toggle);
    select(d.voice_combo, "Hindi");
    MessageBoxRecorder boxes(wxOK);
    click(&d, wxID_OK);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].message,
              "Settings saved successfully. Some changes may require an application restart.");
    EXPECT_EQ(boxes.boxes()[0].caption, "Settings Saved");
    EXPECT_TRUE(closed());
    EXPECT_EQ(d.GetReturnCode(), wxID_OK);
    const Json mine = store->get_settings();
    EXPECT_EQ(mine["theme_mode"], "Dark");
    EXPECT_EQ(mine["default_rate"], 120);
    EXPECT_EQ(mine["music_enabled"], false);
    EXPECT_EQ(mine["default_voice_id"], "inc/hi");
    // The offline voice takes the new defaults at once.
    EXPECT_EQ(speech::default_voice(), "inc/hi");
    EXPECT_EQ(speech::default_rate(), 120);
}

// Two questions come in turn: No to saving leads on to the exit question, and No there keeps the
// dialog open with the unsaved theme still selected.
TEST_F(SettingsDialogTest, EscapeWithChangesDontSaveThenTheExitQuestion) {
    store->save_app_settings({{"confirm_exit_enabled", true}});
    auto& d = open();
    select(d.theme_combo, "Light");
    bool opener_saw_escape = false;
    // An opener's own key hook never sees the dialog's Escape.
    d.Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& e) {
        opener_saw_escape = true;
        // Skipping lets the event go on, so this hook only observes and cannot itself stop the
        // Escape.
        e.Skip();
    });
    MessageBoxRecorder boxes(wxNO);
    ModalWatch question("Unsaved Changes", [](wxDialog* q) { click(q, wxID_NO); });
    // Sent to a child control, because a user's Escape starts at the focused control and not at
    // the dialog.
    EXPECT_TRUE(send_char_hook(d.lang_combo, WXK_ESCAPE));
    EXPECT_FALSE(opener_saw_escape);
    EXPECT_EQ(question.fired(), 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].message, "Are you sure you want to close this window?");
    EXPECT_EQ(boxes.boxes()[0].caption, "Confirm Exit");
    EXPECT_FALSE(closed());
    EXPECT_EQ(d.theme_combo->GetStringSelection(), "Light");
}

TEST_F(SettingsDialogTest, EscapeWithoutChangesAndNoExitConfirmationClosesAtOnce) {
    // With nothing changed and the confirmation off, neither question applies. No box is prepared
    // here, so the dialog has to close without one.
    store->save_app_settings({{"confirm_exit_enabled", false}});
    auto& d = open();
    EXPECT_TRUE(send_char_hook(&d, WXK_ESCAPE));
    EXPECT_TRUE(closed());
    EXPECT_EQ(d.GetReturnCode(), wxID_CANCEL);
}

TEST_F(SettingsDialogTest, ResetClosesWithoutAskingAndReopeningShowsTheDefaults) {
    store->save_app_settings({{"theme_mode", "Dark"},
                              {"default_rate", 333},
                              {"speaker_enabled", false},
                              {"default_translate_lang", "Hindi"}});
    auto& d = open();
    move(d.rate_slider, 90);  // an unsaved change the reset discards
    // The rate moved to 90 would normally raise this question on closing; a count of zero shows
    // that the reset skips it.
    ModalWatch question("Unsaved Changes", [](wxDialog* q) { click(q, wxID_CANCEL); });
    MessageBoxRecorder boxes(wxOK);
    // Yes applies to the first box, the confirmation; the notice after it gets the recorder's
    // standing answer, OK.
    boxes.answer_next(wxYES);
    wxCommandEvent press;
    d.on_reset_all_settings(press);
    pump_for(100);
    EXPECT_EQ(question.fired(), 0);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Confirm Reset");
    EXPECT_EQ(boxes.boxes()[1].message, "All settings have been reset.");
    EXPECT_TRUE(closed());
    // The reset ends like Cancel, so the caller is not told that settings were saved with OK.
    EXPECT_EQ(d.GetReturnCode(), wxID_CANCEL);

    // The old dialog is destroyed here, so d must not be used from now on.
    auto& again = open();
    // The language list may lack English, in which case the first entry is expected instead.
    const bool english_offered = std::find(again.lang_names.begin(), again.lang_names.end(),
                                           "English") != again.lang_names.end();
    EXPECT_EQ(again.lang_combo->GetStringSelection(),
              english_offered ? "English" : again.lang_names.front());
    EXPECT_EQ(again.theme_combo->GetStringSelection(), "System Default");
    EXPECT_EQ(again.rate_slider->GetValue(), 200);
    EXPECT_TRUE(again.speaker_toggle->GetValue());
    // A reset turns sounds off, although a fresh store has them on; the two sets of defaults are
    // not the same.
    EXPECT_FALSE(again.music_toggle->GetValue());
    EXPECT_TRUE(again.confirm_exit_toggle->GetValue());
    EXPECT_EQ(again.voice_combo->GetSelection(), 0);
    EXPECT_FALSE(again.has_unsaved_changes);
}

TEST_F(SettingsDialogTest, ClearCacheKeepsTheDialogAndTheSettings) {
    // An unsaved theme is set up first to show that clearing the cache neither saves nor discards
    // it.
    auto& d = open();
    select(d.theme_combo, "Dark");
    MessageBoxRecorder boxes(wxOK);
    // Confirms the first box; the second, which reports the result, is answered with OK.
    boxes.answer_next(wxYES);
    wxCommandEvent press;
    d.on_clear_cache(press);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Confirm Clear Cache");
    EXPECT_EQ(boxes.boxes()[1].message, "Application cache cleared.");
    EXPECT_FALSE(closed());
    EXPECT_TRUE(d.has_unsaved_changes);
    // The store still holds the old theme, while the dialog keeps "Dark" as a pending change.
    EXPECT_EQ(store->get_settings()["theme_mode"], "System Default");
}

}  // namespace
}  // namespace lumora::test
