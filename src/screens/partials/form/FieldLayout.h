#pragma once
// How an editor lays out and locks its fields. Every field carries a visible caption above it (a
// placeholder alone disappears once the field is filled, and two filled fields can then look
// alike), and an editor in view mode shows its values read-only, as sharp as when editing,
// rather than disabled and dimmed.
#include <QString>

class QLabel;
class QWidget;

namespace forms {

// The caption above the input, the input, and its error line below when there is one. `named`
// is the control the caption names when `input` only holds it (a field with a button beside it).
// The caption is the control's buddy and accessible name.
QWidget *labelledField(const QString &caption, QWidget *input, QLabel *error = nullptr, QWidget *parent = nullptr,
                       QWidget *named = nullptr);

// Every input inside `form`: text inputs read-only while not editable (their text stays sharp,
// selectable and readable by screen readers); choices (combo boxes, fields with the "formChoice"
// property that open a choice), switches and buttons disabled. Widgets with the "keepEnabled"
// property stay as they are.
void setEditable(QWidget *form, bool editable);

} // namespace forms
