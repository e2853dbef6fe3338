#include "ui/custom_label.h"

#include <gtk/gtk.h>

namespace lumora::ui {

CustomLabel::CustomLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
    : wxStaticText(parent, id, label, pos, size, style, name) {
    // wx's traversal only lists the label; GTK must also let it take focus.
    if (auto* widget = static_cast<GtkWidget*>(GetHandle()))
        gtk_widget_set_can_focus(widget, TRUE);
}

}  // namespace lumora::ui
