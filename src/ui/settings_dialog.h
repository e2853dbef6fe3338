#pragma once
#include <wx/dialog.h>

#include <string>
#include <vector>

#include "core/settings/language_choices.h"
#include "core/speech/voice_engine.h"
#include "core/store/json_text.h"

class wxCheckBox;
class wxComboBox;
class wxSlider;
class wxStaticText;

namespace lumora {
class AppManager;
}

namespace lumora::ui {

// The modal "Settings" dialog: edits seven settings of the store, tracks
// whether the controls differ from what is stored, and guards closing with
// an unsaved-changes question. Ends with wxID_OK after a save, wxID_CANCEL
// otherwise. Escape anywhere in it is handled here, before any handler of
// the opener. GUI thread only.
class SettingsDialog : public wxDialog {
  public:
    // `app_manager` is the opener's store; not owned, must outlive the dialog.
    SettingsDialog(wxWindow* parent, AppManager* app_manager);

    // The seven settings as stored now, with the dialog's fallbacks and types.
    Json get_current_settings();
    // The seven values the controls show now (voice: the selected voice's
    // identifier, null when none is selected or there are none).
    Json get_dialog_settings();
    // Compares the controls with original_settings (both normalised) and
    // records the answer in has_unsaved_changes.
    bool check_for_changes();
    void on_setting_changed(wxCommandEvent& event);
    void load_language_choices();
    void InitUI();
    void on_speaker_toggle(wxCommandEvent& event);
    void on_music_toggle(wxCommandEvent& event);
    void on_confirm_exit_toggle(wxCommandEvent& event);
    // The "Unsaved Changes" question: wxID_YES (Save), wxID_NO (Don't Save)
    // or wxID_CANCEL (Cancel, Escape).
    int show_save_confirmation_dialog();
    void on_reset_all_settings(wxCommandEvent& event);
    void on_clear_cache(wxCommandEvent& event);
    void on_rate_change(wxCommandEvent& event);
    void on_save_settings(wxCommandEvent& event);
    void on_cancel(wxCommandEvent& event);
    void on_close_event(wxCloseEvent& event);
    // Closes through Cancel or the close box; false when the user chose to
    // stay in the dialog.
    bool close_dialog();

    bool AcceptsFocusFromKeyboard() const override { return true; }
    // Consumes the key-hook event for Escape (see the class comment); every
    // other event is processed normally.
    bool ProcessEvent(wxEvent& event) override;

    AppManager* app_manager;
    // The offline voices, listed once when the dialog opens.
    std::vector<speech::Voice> voices;
    std::vector<std::string> voice_names;
    std::vector<std::string> voice_ids;
    Json original_settings;
    bool has_unsaved_changes = false;
    std::vector<LanguageChoice> lang_choices;
    std::vector<std::string> lang_names;
    std::vector<std::string> theme_choices{"Light", "Dark", "System Default"};

    wxComboBox* lang_combo = nullptr;
    wxComboBox* theme_combo = nullptr;
    wxComboBox* voice_combo = nullptr;
    wxSlider* rate_slider = nullptr;
    wxStaticText* rate_value_label = nullptr;
    wxCheckBox* speaker_toggle = nullptr;
    wxCheckBox* music_toggle = nullptr;
    wxCheckBox* confirm_exit_toggle = nullptr;

  private:
    std::optional<std::string> _first_voice_id() const;
    void _save_and_end();
    void _end(int code);
    void _on_escape();
    void _relabel_checkbox(wxCheckBox* box);
    void _on_toggle(wxCheckBox* box);
};

}  // namespace lumora::ui
