/*
 * Raises ATK's checked-state change for one check box. The value sent is read from the control, so
 * call it after the new state is set.
 */
#include "ui/accessible_state.h"

#include <gtk/gtk.h>
#include <wx/checkbox.h>

namespace lumora::ui {

void notify_checked_state_changed(wxCheckBox* box) {
    if (!box)
        return;
    GtkWidget* widget = box->GetHandle();
    if (!widget || !GTK_IS_WIDGET(widget))
        return;
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    if (!accessible)
        return;
    atk_object_notify_state_change(accessible, ATK_STATE_CHECKED, box->GetValue() ? TRUE : FALSE);
}

}  // namespace lumora::ui
