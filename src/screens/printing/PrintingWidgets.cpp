/*
 * Builds the small widgets the printer screens are put together from. The functions keep no state
 * between calls. Where a caller needs more than the outer widget, the function returns that one
 * and sets the inner layout or box through a reference parameter, overwriting what it held. Inner
 * widgets are made as children of the outer one, so whoever owns the outer widget owns the whole
 * piece. mutedLabel() serves switchRow(), and cardHeading() serves headedCard().
 */
#include "screens/printing/PrintingWidgets.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/printing/PrinterRows.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>

namespace printingui {

// Scales from the label's own font, so a 10 pt text gives an 11.5 pt heading. The font must be
// sized in points: pointSizeF() is -1 for one sized in pixels.
QLabel *cardHeading(const QString &text, QWidget *parent)
{
    QLabel *title = plainLabel(text, parent);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    title->setWordWrap(true);
    return title;
}

// With an empty heading the column starts empty, and the caller's first widget sits at the top of
// the card.
QFrame *headedCard(const QString &heading, QVBoxLayout *&column, QWidget *parent)
{
    QFrame *frame = card(parent);
    column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    if (!heading.isEmpty())
        column->addWidget(cardHeading(heading, frame));
    return frame;
}

QFrame *tintedCard(Theme::Role role, QVBoxLayout *&column, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    // The style sheet selects by this name, so the border and tint stay on the frame and don't
    // cascade to the labels placed inside it.
    frame->setObjectName(QStringLiteral("tintedCard"));
    frame->setStyleSheet(QStringLiteral("#tintedCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             // A light wash: the muted texts on it still read at 4.5:1 in both themes.
                             .arg(Theme::css(Theme::withAlpha(role, 0.12)),
                                  Theme::css(Theme::withAlpha(role, 0.45))));
    column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    return frame;
}

QLabel *mutedLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    return label;
}

QWidget *switchRow(const QString &title, const QString &subtitle, QCheckBox *&box, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    box = new QCheckBox(title, row);
    box->setAccessibleName(title);
    column->addWidget(box);
    if (!subtitle.isEmpty()) {
        QLabel *below = mutedLabel(subtitle, row);
        // Lines the muted text up with the switch's title, past the indicator: an indicator 16 px
        // wide gives an indent of 22.
        below->setIndent(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6);
        column->addWidget(below);
    }
    return row;
}

// The value of a choice goes in as the item's data, which chooseValue() searches; the shown text
// plays no part in the choosing.
QWidget *choiceRow(const QString &label, const QList<QPair<QString, QString>> &choices, ChoiceBox *&box, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(2);
    QLabel *title = plainLabel(label, row);
    box = new ChoiceBox(row);
    for (const auto &[text, value] : choices)
        box->addItem(text, value);
    box->setAccessibleName(label);
    title->setBuddy(box);
    column->addWidget(title);
    column->addWidget(box);
    return row;
}

// findData() gives -1 for a value that isn't listed. With items "a" and "b", the value "x" and the
// fallback "b" choose index 1; if the fallback is missing too, -1 is raised to 0 and the first
// item is chosen.
void chooseValue(ChoiceBox *box, const QString &value, const QString &fallback)
{
    int index = box->findData(value);
    if (index < 0)
        index = box->findData(fallback);
    box->setCurrentIndex(std::max(0, index));
}

// The disabled rule changes the background alone, so a disabled button keeps its text colour and
// padding over a paler fill.
void fill(QPushButton *button, Theme::Role role)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: 7px 14px; border-radius: 4px; }"
                                         " QPushButton:disabled { background: %3; }")
                              .arg(Theme::css(role), Theme::css(Theme::Role::OnPrimary),
                                   Theme::css(Theme::withAlpha(role, 0.45))));
}

QWidget *noPrinters(QVBoxLayout *&column, QWidget *parent)
{
    auto *empty = new QWidget(parent);
    column = new QVBoxLayout(empty);
    auto *icon = new QLabel(empty);
    icon->setPixmap(noPrinterPixmap(48, Theme::color(Theme::Role::MutedText)));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *none = plainLabel(QStringLiteral("No printers found"), empty);
    none->setAlignment(Qt::AlignCenter);
    column->addWidget(none);
    return empty;
}

// The accessible name is copied from the label here, so the label needs its text before the call.
QLineEdit *labelledField(QVBoxLayout *column, QLabel *label, const QString &hint, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(hint);
    label->setBuddy(field);
    field->setAccessibleName(label->text());
    column->addWidget(label);
    column->addWidget(field);
    return field;
}

// Text and visibility are both set on every call, so checking again once the field is filled hides
// the earlier error.
bool requireText(QLineEdit *field, QLabel *error, const QString &message)
{
    error->setText(message);
    error->setVisible(field->text().isEmpty());
    return !field->text().isEmpty();
}

// Confirming runs submit and nothing else: the dialog stays open until submit closes it, which
// lets a failed check keep it on screen. Both connections have the dialog as their context and end
// with it.
void addDialogButtons(QDialog *dialog, QVBoxLayout *column, const QString &confirm, std::function<void()> submit)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *ok = buttons->addButton(confirm, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, std::move(submit));
    column->addWidget(buttons);
}

} // namespace printingui
