#pragma once
// The icons inside text fields. Qt makes each icon a field holds a push button, named by its
// action's text; a screen reader would meet a row of nameless buttons. So an icon that does
// something (opens a date picker, clears the field) is a button named after what it does, and an
// icon that only shows what the field is for (an envelope, a magnifying glass) is drawn in the
// field, where it is no control at all.
//
//     fieldButton(m_date, Icons::icon(Icons::ChevronDown), QLineEdit::TrailingPosition, tr("Pick a date"));
//     decorateField(m_email, Icons::icon(Icons::Envelope));
//     clearableField(m_search);
//
// A side of a field holds either one drawn icon or Qt's buttons, not both: the buttons would be
// laid over the drawing.
#include <QIcon>
#include <QLineEdit>

QAction *fieldButton(QLineEdit *field, const QIcon &icon, QLineEdit::ActionPosition position, const QString &name);
// Draws the icon at the field's edge, where Qt places an icon, and keeps the text clear of it.
// Called again, it shows the new icon.
void decorateField(QLineEdit *field, const QIcon &icon, QLineEdit::ActionPosition position = QLineEdit::LeadingPosition);
// Qt's button that clears the field, named "Clear".
void clearableField(QLineEdit *field);
