#include "ui/accessibility.h"

#include <gtk/gtk.h>
#include <wx/window.h>

namespace lumora::ui {

namespace {

// The widget that takes the focus: a scrolled window (multi-line text
// control) holds the text view.
GtkWidget* focus_widget(wxWindow* window) {
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (widget && GTK_IS_SCROLLED_WINDOW(widget)) {
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget)))
            return child;
    }
    return widget;
}

}  // namespace

void set_accessible_name(wxWindow* window, const wxString& name) {
    if (!window)
        return;
    const wxScopedCharBuffer utf8 = name.utf8_str();
    GtkWidget* outer = static_cast<GtkWidget*>(window->GetHandle());
    GtkWidget* inner = focus_widget(window);
    for (GtkWidget* widget : {outer, inner}) {
        if (!widget)
            continue;
        if (AtkObject* accessible = gtk_widget_get_accessible(widget)) {
            atk_object_set_name(accessible, utf8.data());
        }
    }
}

void exclude_from_focus(wxWindow* window) {
    if (!window)
        return;
    window->DisableFocusFromKeyboard();
    // GTK keeps its own can-focus flag, set when the empty panel was made.
    if (auto* widget = static_cast<GtkWidget*>(window->GetHandle())) {
        gtk_widget_set_can_focus(widget, FALSE);
    }
}

wxString get_accessible_name(wxWindow* window) {
    if (!window)
        return {};
    GtkWidget* widget = focus_widget(window);
    if (!widget)
        return {};
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    const char* name = accessible ? atk_object_get_name(accessible) : nullptr;
    return name ? wxString::FromUTF8(name) : wxString();
}

}  // namespace lumora::ui
