#include "ui/custom_label.h"

#include <gtk/gtk.h>

namespace lumora::ui {

CustomLabel::CustomLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
    : wxStaticText(parent, id, label, pos, size, style, name) {
    // While the base was being built the label did not yet accept focus, so
    // wx connected a "focus" handler that stops GTK from ever moving the
    // focus onto it. That handler (and only it) goes.
    if (auto* widget = static_cast<GtkWidget*>(GetHandle())) {
        g_signal_handlers_disconnect_matched(
            widget, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
            g_signal_lookup("focus", GTK_TYPE_WIDGET), 0, nullptr, nullptr,
            static_cast<wxWindow*>(this));
    }
    join_focus_chain();
}

void CustomLabel::SetLabel(const wxString& label) {
    wxStaticText::SetLabel(label);
    // Setting the text makes the GTK label unselectable again.
    join_focus_chain();
}

void CustomLabel::join_focus_chain() {
    // GTK does the Tab traversal itself, and a GtkLabel joins it only when
    // its text is selectable; a screen reader then reads it like a field.
    if (auto* widget = static_cast<GtkWidget*>(GetHandle())) {
        if (GTK_IS_LABEL(widget))
            gtk_label_set_selectable(GTK_LABEL(widget), TRUE);
        gtk_widget_set_can_focus(widget, TRUE);
    }
}

}  // namespace lumora::ui
