/*
 * Shows the stored settings in a dialog and writes them back on request. The constructor loads
 * voices, settings and languages first, because InitUI fills the controls from them.
 * original_settings is the baseline: each control change gathers the controls into JSON and
 * compares it with that baseline to set has_unsaved_changes, and saving makes the saved values the
 * new baseline. Cancel, closing the window and Escape ask about unsaved changes before they leave.
 * Saving, leaving and a full reset all finish in _end, which serves modal and modeless use.
 */
#include "ui/settings_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <exception>

#include "core/file_utils.h"
#include "core/settings/dialog_settings.h"
#include "core/speech/speech.h"
#include "core/store/app_manager.h"
#include "core/util/log.h"
#include "ui/accessibility.h"
#include "ui/accessible_state.h"
#include "ui/message_box.h"
#include "ui/theme_manager.h"

namespace lumora::ui {
namespace {

namespace ds = dialog_settings;

// The settings module's one theme manager, made the first time a settings
// dialog is built.
ThemeManager& settings_theme_manager() {
    static ThemeManager manager;
    return manager;
}

wxArrayString to_wx(const std::vector<std::string>& items) {
    wxArrayString out;
    for (const auto& item : items)
        out.Add(wxString::FromUTF8(item));
    return out;
}

// Gives wxNOT_FOUND for a value that is not a string, such as a null voice id, as well as for
// unknown text. With duplicates the first match wins.
int index_of(const std::vector<std::string>& items, const Json& value) {
    if (!value.is_string())
        return wxNOT_FOUND;
    const auto text = value.get<std::string>();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text)
            return static_cast<int>(i);
    }
    return wxNOT_FOUND;
}

// An empty string stands for no selection, as with an empty language list.
std::string selected_text(wxComboBox* combo) {
    const int i = combo->GetSelection();
    return i == wxNOT_FOUND ? std::string() : combo->GetString(i).ToStdString(wxConvUTF8);
}

}  // namespace

SettingsDialog::SettingsDialog(wxWindow* parent, AppManager* app_manager)
    : wxDialog(parent, wxID_ANY, "Settings", wxDefaultPosition, wxSize(800, 600)),
      app_manager(app_manager) {
    voices = speech::get_available_voices();
    for (const auto& voice : voices) {
        // The two lists run in parallel: entry i of both belongs to the same voice. The combo box
        // shows names, and its index is turned back into an id when saving.
        voice_ids.push_back(voice.id);
        voice_names.push_back(voice.name);
    }
    original_settings = get_current_settings();
    try {
        // A theme that cannot be applied costs only the look; the dialog is still built.
        settings_theme_manager().apply_to_window(this);
    } catch (const std::exception&) {
        log_line("Theme apply error.");
    }
    load_language_choices();
    InitUI();
    Fit();
    Centre();
    // Reads all the controls, so it cannot come before InitUI.
    check_for_changes();
}

void SettingsDialog::load_language_choices() {
    // The lumora:: prefix is required: inside the class the member of the same name hides the free
    // function.
    lang_choices = lumora::load_language_choices(resource_path("etc/trans_langs.json"));
    // Emptied first, so a second call replaces the names instead of appending to them.
    lang_names.clear();
    for (const auto& choice : lang_choices)
        lang_names.push_back(choice.name);
}

// Builds the controls from original_settings. That JSON is read through a const reference, so a
// missing key is not created: get_current_settings must deliver each key used here, with a number
// for the rate and booleans for the check boxes.
void SettingsDialog::InitUI() {
    auto* main = new wxBoxSizer(wxVERTICAL);
    const Json& stored = original_settings;

    // Each group: its label, then its control. The label also becomes the
    // control's accessible name, since Orca reads combo boxes and sliders
    // without one otherwise.
    auto add_group = [&](const wxString& label, wxWindow* control, wxSizer* row = nullptr) {
        auto* group = new wxBoxSizer(wxVERTICAL);
        group->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL, 5);
        // A row is passed when the control shares its line with something else. The control is
        // then already in that sizer and must not be added to the group as well.
        if (row) {
            group->Add(row, 0, wxALL | wxEXPAND, 5);
        } else {
            group->Add(control, 0, wxALL | wxEXPAND, 5);
        }
        set_accessible_name(control, label);
        main->Add(group, 0, wxALL | wxEXPAND, 10);
    };
    auto make_combo = [&](const std::vector<std::string>& items, int selection) {
        auto* combo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, to_wx(items), wxCB_READONLY);
        // With nothing to select, as when the list is empty, the combo box stays blank.
        if (selection != wxNOT_FOUND)
            combo->SetSelection(selection);
        combo->Bind(wxEVT_COMBOBOX, &SettingsDialog::on_setting_changed, this);
        return combo;
    };

    int lang = index_of(lang_names, stored["default_translate_lang"]);
    // A stored language that is no longer in the list shows as the first one.
    if (lang == wxNOT_FOUND && !lang_names.empty())
        lang = 0;
    lang_combo = make_combo(lang_names, lang);
    add_group("Select Default Translation Language:", lang_combo);

    int theme = index_of(theme_choices, stored["theme_mode"]);
    if (theme == wxNOT_FOUND)
        theme = index_of(theme_choices, "System Default");
    theme_combo = make_combo(theme_choices, theme);
    add_group("Select Application Theme:", theme_combo);

    // Looked up by id but shown by name, so two voices with the same name stay distinct.
    int voice = index_of(voice_ids, stored["default_voice_id"]);
    if (voice == wxNOT_FOUND && !voice_ids.empty())
        voice = 0;
    voice_combo = make_combo(voice_names, voice);
    add_group("Default offline TTS Voice for reading:", voice_combo);

    const int rate = stored["default_rate"].get<int>();
    rate_slider = new wxSlider(this, wxID_ANY, rate, 50, 400, wxDefaultPosition, wxDefaultSize,
                               wxSL_HORIZONTAL);
    rate_slider->Bind(wxEVT_SLIDER, &SettingsDialog::on_rate_change, this);
    // The text is read back from the slider and not from the stored rate, so the number shown is
    // the one that would be saved.
    rate_value_label =
        new wxStaticText(this, wxID_ANY, wxString::Format("%d", rate_slider->GetValue()),
                         wxDefaultPosition, wxSize(40, -1));
    auto* rate_row = new wxBoxSizer(wxHORIZONTAL);
    rate_row->Add(rate_slider, 1, wxEXPAND | wxRIGHT, 5);
    rate_row->Add(rate_value_label, 0, wxALIGN_CENTER_VERTICAL);
    add_group("Speech Rate (Words Per Minute):", rate_slider, rate_row);

    auto make_checkbox = [&](const wxString& group_label, const char* name, const char* key,
                             void (SettingsDialog::*handler)(wxCommandEvent&)) {
        // The text is given as label and as window name, because _relabel_checkbox starts from the
        // window name.
        auto* box = new wxCheckBox(this, wxID_ANY, name, wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, name);
        box->SetValue(stored[key].get<bool>());
        box->Bind(wxEVT_CHECKBOX, handler, this);
        auto* group = new wxBoxSizer(wxVERTICAL);
        group->Add(new wxStaticText(this, wxID_ANY, group_label), 0, wxALL, 5);
        group->Add(box, 0, wxALL, 5);
        main->Add(group, 0, wxALL | wxEXPAND, 10);
        // Runs after SetValue, since the new label depends on the state. The dialog has no sizer
        // yet at this point, so the layout step in there is skipped.
        _relabel_checkbox(box);
        return box;
    };
    speaker_toggle = make_checkbox("Automatically read changes:", "Speaker Checkbox",
                                   "speaker_enabled", &SettingsDialog::on_speaker_toggle);
    music_toggle = make_checkbox("Sound Feedback:", "Sound Checkbox", "music_enabled",
                                 &SettingsDialog::on_music_toggle);
    confirm_exit_toggle =
        make_checkbox("Confirm Before Exit:", "Confirm Before Exit Checkbox",
                      "confirm_exit_enabled", &SettingsDialog::on_confirm_exit_toggle);

    auto* clear_cache =
        new wxButton(this, wxID_ANY, "Clear Application Cache", wxDefaultPosition, wxSize(200, -1));
    clear_cache->SetToolTip("Clear cached data including OCR results and temporary files.");
    clear_cache->Bind(wxEVT_BUTTON, &SettingsDialog::on_clear_cache, this);
    auto* reset =
        new wxButton(this, wxID_ANY, "Reset All Settings", wxDefaultPosition, wxSize(200, -1));
    reset->SetToolTip("Reset all app settings, bookmarks, comments, and cache to default.");
    reset->Bind(wxEVT_BUTTON, &SettingsDialog::on_reset_all_settings, this);
    auto* actions = new wxBoxSizer(wxHORIZONTAL);
    actions->Add(clear_cache, 0, wxALL, 5);
    actions->Add(reset, 0, wxALL, 5);
    main->Add(actions, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);

    auto* buttons = new wxStdDialogButtonSizer();
    // The standard ids let the button sizer recognise the buttons and place them in the platform's
    // order.
    auto* save = new wxButton(this, wxID_OK, "Save");
    auto* cancel = new wxButton(this, wxID_CANCEL);
    buttons->AddButton(save);
    buttons->AddButton(cancel);
    buttons->Realize();
    // Neither handler skips its event, so wxDialog's own handling of OK and Cancel does not run
    // and closing is left to _end.
    save->Bind(wxEVT_BUTTON, &SettingsDialog::on_save_settings, this);
    cancel->Bind(wxEVT_BUTTON, &SettingsDialog::on_cancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &SettingsDialog::on_close_event, this);
    main->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 10);

    SetSizer(main);
    lang_combo->SetFocus();
}

Json SettingsDialog::get_current_settings() {
    return ds::from_stored(app_manager->get_settings());
}

// Uses the same keys as the stored settings, since the result is both compared with the baseline
// and saved as it is. A setting added to InitUI must be added here too.
Json SettingsDialog::get_dialog_settings() {
    Json out = Json::object();
    out["default_translate_lang"] = selected_text(lang_combo);
    out["theme_mode"] = selected_text(theme_combo);
    const int voice = voice_combo->GetSelection();
    // With no voice selected the index is -1 and the id becomes null; the upper bound keeps the
    // lookup inside voice_ids.
    out["default_voice_id"] = voice >= 0 && voice < static_cast<int>(voice_ids.size())
                                  ? Json(voice_ids[voice])
                                  : Json(nullptr);
    out["default_rate"] = rate_slider->GetValue();
    out["speaker_enabled"] = speaker_toggle->GetValue();
    out["music_enabled"] = music_toggle->GetValue();
    out["confirm_exit_enabled"] = confirm_exit_toggle->GetValue();
    return out;
}

std::optional<std::string> SettingsDialog::_first_voice_id() const {
    if (voice_ids.empty())
        return std::nullopt;
    return voice_ids.front();
}

bool SettingsDialog::check_for_changes() {
    // The first voice id goes along because that is the voice InitUI selects when the stored id is
    // not in the list.
    has_unsaved_changes = ds::differ(get_dialog_settings(), original_settings, _first_voice_id());
    return has_unsaved_changes;
}

void SettingsDialog::on_setting_changed(wxCommandEvent&) {
    check_for_changes();
}

void SettingsDialog::on_rate_change(wxCommandEvent&) {
    rate_value_label->SetLabel(wxString::Format("%d", rate_slider->GetValue()));
    check_for_changes();
}

// The name read here is usually a label written by an earlier call, state included.
// checkbox_base_name therefore has to undo checkbox_label, or the state words would pile up with
// each toggle.
void SettingsDialog::_relabel_checkbox(wxCheckBox* box) {
    wxString name = box->GetName();
    if (name.empty())
        name = box->GetLabel();
    const std::string base = ds::checkbox_base_name(name.ToStdString(wxConvUTF8));
    const wxString label = wxString::FromUTF8(ds::checkbox_label(base, box->GetValue()));
    box->SetLabel(label);
    box->SetName(label);
    // GTK does not tell the screen reader that the check box's text changed;
    // setting the accessible name does.
    set_accessible_name(box, label);
    // The new text is longer or shorter: give the box room for it.
    box->InvalidateBestSize();
    // There is no sizer while InitUI is still running.
    if (GetSizer())
        Layout();
}

void SettingsDialog::_on_toggle(wxCheckBox* box) {
    check_for_changes();
    _relabel_checkbox(box);
    // Raised once the toggle has finished, so the screen reader reads the
    // state together with the new name.
    wxWeakRef<wxCheckBox> weak(box);
    // The check box may be destroyed before the queued call runs; the weak reference is then null
    // and nothing is raised.
    CallAfter([weak] {
        if (weak)
            notify_checked_state_changed(weak.get());
    });
}

void SettingsDialog::on_speaker_toggle(wxCommandEvent&) {
    _on_toggle(speaker_toggle);
}
void SettingsDialog::on_music_toggle(wxCommandEvent&) {
    _on_toggle(music_toggle);
}
void SettingsDialog::on_confirm_exit_toggle(wxCommandEvent&) {
    _on_toggle(confirm_exit_toggle);
}

// EndModal is valid only during ShowModal. A modeless dialog stores the code and is hidden, not
// destroyed.
void SettingsDialog::_end(int code) {
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

void SettingsDialog::_save_and_end() {
    const Json values = get_dialog_settings();
    app_manager->save_app_settings(values);
    // The baseline moves before the message is shown, so nothing counts as unsaved while that box
    // is open.
    original_settings = values;
    has_unsaved_changes = false;
    show_message_box(
        this, "Settings saved successfully. Some changes may require an application restart.",
        "Settings Saved", wxOK | wxICON_INFORMATION);
    _end(wxID_OK);
}

void SettingsDialog::on_save_settings(wxCommandEvent&) {
    _save_and_end();
}

// Returns true once the dialog has been ended and false when it stays open. With unsaved changes,
// Save stores and ends with wxID_OK, Don't Save ends with wxID_CANCEL, and the remaining answer
// falls to the default case and keeps the edits.
bool SettingsDialog::close_dialog() {
    if (check_for_changes()) {
        switch (show_save_confirmation_dialog()) {
            case wxID_YES:
                _save_and_end();
                return true;
            case wxID_NO:
                has_unsaved_changes = false;
                _end(wxID_CANCEL);
                return true;
            default:
                return false;
        }
    }
    _end(wxID_CANCEL);
    return true;
}

void SettingsDialog::on_cancel(wxCommandEvent&) {
    close_dialog();
}

void SettingsDialog::on_close_event(wxCloseEvent& event) {
    // A close that cannot be refused is not vetoed, whatever the user answered.
    if (!close_dialog() && event.CanVeto())
        event.Veto();
}

// Differs from Cancel by a second question. Save ends the dialog at once; Don't Save, or having no
// changes, goes on to the exit confirmation, where answering No keeps the dialog open with its
// edits intact.
void SettingsDialog::_on_escape() {
    if (check_for_changes()) {
        const int answer = show_save_confirmation_dialog();
        if (answer == wxID_YES) {
            _save_and_end();
            return;
        }
        if (answer != wxID_NO)
            return;
    }
    // Asks the stored setting and not the check box, so a toggle that has not been saved does not
    // change whether the question appears.
    const Json stored = app_manager->get_settings();
    const auto it = stored.find("confirm_exit_enabled");
    const bool ask = ds::as_flag(it == stored.end() ? Json(Json::value_t::discarded) : *it, true);
    if (ask && show_message_box(this, "Are you sure you want to close this window?", "Confirm Exit",
                                wxYES_NO | wxICON_QUESTION) != wxYES) {
        return;
    }
    has_unsaved_changes = false;
    _end(wxID_CANCEL);
}

bool SettingsDialog::ProcessEvent(wxEvent& event) {
    // The type is tested before the cast, as only key events can be read this way. Handling the
    // key here, and returning true, keeps wxDialog from turning Escape into a press of Cancel.
    if (event.GetEventType() == wxEVT_CHAR_HOOK &&
        static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE) {
        _on_escape();
        return true;
    }
    return wxDialog::ProcessEvent(event);
}

// Returns the id of the chosen button. This is a dialog of its own and does not pass through
// show_message_box, so an installed message box handler does not answer it.
int SettingsDialog::show_save_confirmation_dialog() {
    wxDialog question(this, wxID_ANY, "Unsaved Changes", wxDefaultPosition, wxSize(400, 200));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&question, wxID_ANY,
                                "You have unsaved changes. What would you like to do?"),
               0, wxALL, 20);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    struct Choice {
        int id;
        const char* label;
        const char* tooltip;
    };
    for (const Choice& c : {Choice{wxID_YES, "Save", "Save changes and close"},
                            Choice{wxID_NO, "Don't Save", "Discard changes and close"},
                            Choice{wxID_CANCEL, "Cancel", "Return to settings without closing"}}) {
        auto* button = new wxButton(&question, c.id, c.label);
        button->SetToolTip(c.tooltip);
        // The id is copied because c ends with each pass of the loop; the dialog can be captured
        // by reference since it outlives ShowModal.
        button->Bind(wxEVT_BUTTON,
                     [&question, id = c.id](wxCommandEvent&) { question.EndModal(id); });
        row->Add(button, 0, wxALL, 5);
    }
    sizer->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    question.SetSizer(sizer);
    // Escape in this question means going back to the settings, not discarding them.
    question.SetEscapeId(wxID_CANCEL);
    question.CentreOnParent();
    return question.ShowModal();
}

void SettingsDialog::on_clear_cache(wxCommandEvent&) {
    const int answer =
        show_message_box(this,
                         "Warning. This will delete all OCR cache, temporary files, and any cached "
                         "files. Are you sure you want to continue?",
                         "Confirm Clear Cache", wxYES_NO | wxICON_WARNING);
    if (answer != wxYES)
        return;
    // Takes effect at once, independent of Save, and leaves the controls and the baseline as they
    // are.
    app_manager->clear_cache_data();
    show_message_box(this, "Application cache cleared.", "Cache Cleared",
                     wxOK | wxICON_INFORMATION);
}

void SettingsDialog::on_reset_all_settings(wxCommandEvent&) {
    const int answer = show_message_box(
        this,
        "Are you sure that you want to reset all settings, comments, and bookmarks? "
        "This action cannot be undone.",
        "Confirm Reset", wxYES_NO | wxICON_WARNING);
    if (answer != wxYES)
        return;
    app_manager->reset_all_settings();
    show_message_box(this, "All settings have been reset.", "Reset Complete",
                     wxOK | wxICON_INFORMATION);
    // The controls still show the old values, so the dialog ends directly: going through
    // close_dialog would compare them with the new baseline and could offer to save them again.
    // The caller receives wxID_CANCEL although the stored settings were reset.
    original_settings = get_current_settings();
    has_unsaved_changes = false;
    _end(wxID_CANCEL);
}

}  // namespace lumora::ui
