/*
 * Stacks caption, input and error line into one widget, and switches a whole form between editing
 * and viewing. The switch walks the form's descendants at the time of the call, so fields wrapped
 * by labelledField() are reached too, while a widget added or marked with a property later needs
 * another call.
 */
#include "screens/partials/form/FieldLayout.h"
#include "screens/partials/PlainWidgets.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace forms {

QWidget *labelledField(const QString &caption, QWidget *input, QLabel *error, QWidget *parent, QWidget *named)
{
    if (!named)
        named = input;
    // With no parent given the box goes where the input was; adding the input to the column below
    // then moves it into the box.
    auto *box = new QWidget(parent ? parent : input->parentWidget());
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel *label = plainLabel(withoutShortcut(caption), box);
    // Taken from the control's object name, so that must be set before this call: "price" gives
    // "priceCaption".
    label->setObjectName(named->objectName() + QStringLiteral("Caption"));
    label->setBuddy(named);
    column->addWidget(label);
    column->addWidget(input);
    if (error)
        column->addWidget(error);
    named->setAccessibleName(caption);
    return box;
}

void setEditable(QWidget *form, bool editable)
{
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (w->property("keepEnabled").toBool())
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            // A field that opens a choice when pressed (always read-only) is a choice; an editable
            // combo box's own line edit follows its box.
            if (line->property("formChoice").toBool())
                line->setEnabled(editable);
            else if (!qobject_cast<QComboBox *>(line->parentWidget()))
                line->setReadOnly(!editable);
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
            // QPlainTextEdit and QTextEdit don't inherit from each other, so each needs its own
            // cast.
            plain->setReadOnly(!editable);
        } else if (auto *rich = qobject_cast<QTextEdit *>(w)) {
            rich->setReadOnly(!editable);
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
            spin->setReadOnly(!editable);
        } else if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractButton *>(w)) {
            w->setEnabled(editable);
        }
    }
}

} // namespace forms
