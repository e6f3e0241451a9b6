#pragma once
// Pieces the printer screens build the same way: a card with a heading, a switch with a line
// under it, a labelled drop-down, a tinted card, and a filled button.
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/Theme.h"

#include <functional>

class QDialog;
class QLabel;
class QLineEdit;

namespace printingui {

// A bold heading a little larger than the text.
QLabel *cardHeading(const QString &text, QWidget *parent);
// A card whose column the caller fills; the heading is bold and a little larger.
QFrame *headedCard(const QString &heading, QVBoxLayout *&column, QWidget *parent);
// A card tinted with the role's colour (light in light mode, deep in dark mode).
QFrame *tintedCard(Theme::Role role, QVBoxLayout *&column, QWidget *parent);
// A switch named by its title, with a muted line under it when given. The returned row holds
// both; hide the row to hide the switch.
QWidget *switchRow(const QString &title, const QString &subtitle, QCheckBox *&box, QWidget *parent);
// A label over a drop-down of (shown text, value) choices; the label names the box.
QWidget *choiceRow(const QString &label, const QList<QPair<QString, QString>> &choices, ChoiceBox *&box,
                   QWidget *parent);
// Chooses the item whose value is given, else the fallback's.
void chooseValue(ChoiceBox *box, const QString &value, const QString &fallback);
// A button filled with a role's colour and light text.
void fill(QPushButton *button, Theme::Role role);
QLabel *mutedLabel(const QString &text, QWidget *parent);

// What a printer list shows without printers: a crossed-out printer and "No printers found";
// the caller adds its hint or action to the returned column.
QWidget *noPrinters(QVBoxLayout *&column, QWidget *parent);

// A field under its label, which names it; added to the column.
QLineEdit *labelledField(QVBoxLayout *column, QLabel *label, const QString &hint, QWidget *parent);
// Shows the message under an empty field; true when the field holds text (spaces count).
bool requireText(QLineEdit *field, QLabel *error, const QString &message);
// "Cancel" and the confirming button at the foot of a dialog; the confirming one runs submit.
void addDialogButtons(QDialog *dialog, QVBoxLayout *column, const QString &confirm, std::function<void()> submit);

} // namespace printingui
