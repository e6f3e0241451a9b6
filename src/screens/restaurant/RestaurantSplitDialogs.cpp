/*
 * Builds three dialogs for dividing a bill and wraps each in a function that can be awaited for
 * its answer. Those functions share `answerOf`, which opens the dialog, waits without blocking the
 * event loop, reads the result and then releases the dialog. The equal split returns a number for
 * the caller to use. The other two work through callbacks while they are open: percentages are
 * offered to a function that may refuse them, and item ticks are reported one by one.
 */
#include "screens/restaurant/RestaurantSplitDialogs.h"

#include "core/restaurant/BillSplit.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Theme.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// The lower-cased text doubles as the object name, so "Split" is found as "split"; changing a
// caption changes that name too.
QPushButton *dialogButton(const QString &text, QDialog *dialog, QHBoxLayout *row)
{
    auto *b = new QPushButton(text, dialog);
    b->setObjectName(text.toLower());
    b->setAccessibleName(text);
    row->addWidget(b);
    return b;
}

QLabel *dialogText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}
} // namespace

EqualSplitDialog::EqualSplitDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("equalSplit"));
    setWindowTitle(QStringLiteral("Split Equally"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dialogText(QStringLiteral("How many people are splitting this bill?"), this));
    auto *form = new QFormLayout;
    m_people = new QSpinBox(this);
    m_people->setObjectName(QStringLiteral("people"));
    m_people->setAccessibleName(QStringLiteral("Number of people"));
    // The lower bound of 1 matters to `askEqualSplit`, where 0 stands for a cancelled dialog and
    // must not be a possible choice.
    m_people->setRange(1, 10);
    m_people->setValue(2);
    form->addRow(QStringLiteral("Number of people"), m_people);
    layout->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *cancel = dialogButton(QStringLiteral("Cancel"), this, row);
    m_split = dialogButton(QStringLiteral("Split"), this, row);
    m_split->setDefault(true);
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_split, &QPushButton::clicked, this, &QDialog::accept);
    m_people->setFocus();
}

PercentageSplitDialog::PercentageSplitDialog(Apply apply, QWidget *parent) : QDialog(parent), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("percentageSplit"));
    setWindowTitle(QStringLiteral("Percentage Split"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_customers = new QSpinBox(this);
    m_customers->setObjectName(QStringLiteral("customers"));
    m_customers->setAccessibleName(QStringLiteral("Number of customers"));
    m_customers->setRange(1, 10);
    m_customers->setValue(2);
    form->addRow(QStringLiteral("Number of customers"), m_customers);
    layout->addLayout(form);
    layout->addWidget(dialogText(QStringLiteral("Enter percentage splits (must total 100%):"), this));
    // The fields take two decimals at most: say so, rather than leave a third one unexplained.
    layout->addWidget(dialogText(QStringLiteral("Up to two decimals each, such as 33.33."), this));
    // An empty layout that holds the place of the percentage rows, so that `showFields` can add
    // and remove them above the refusal and the buttons.
    m_rows = new QVBoxLayout;
    layout->addLayout(m_rows);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("refusal"));
    // The refusal's wording comes from the callback, so it is shown literally and not interpreted
    // as rich text.
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    m_refusal->hide();
    layout->addWidget(m_refusal);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *cancel = dialogButton(QStringLiteral("Cancel"), this, row);
    m_applyButton = dialogButton(QStringLiteral("Apply"), this, row);
    m_applyButton->setDefault(true);
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_applyButton, &QPushButton::clicked, this, &PercentageSplitDialog::tryApply);
    connect(m_customers, &QSpinBox::valueChanged, this, &PercentageSplitDialog::showFields);
    // The starting value was set before the signal was connected, so the first rows have to be
    // asked for here.
    showFields(m_customers->value());
}

// Brings the number of rows to `count` by working only at the end. Going from 2 to 4 adds the
// third and fourth rows; going back to 3 removes the fourth, and what was typed in it is lost.
void PercentageSplitDialog::showFields(int count)
{
    // What was typed for the customers that stay is kept.
    while (m_fields.size() > count) {
        m_fields.takeLast();
        // Deleting the row also deletes its labels and its field, which are children of it, and
        // takes it out of the layout. The field's pointer was dropped just before, so both lists
        // keep the same length and order.
        delete m_rowWidgets.takeLast();
    }
    // Up to three digits, then optionally a point or comma with up to two decimals: "100", "33.33"
    // and "33,3" can be typed, "33.333" cannot. "999" fits as well, so limits on the values and
    // their total are left to the callback.
    static const QRegularExpression percent(QStringLiteral("^\\d{0,3}([.,]\\d{0,2})?$"));
    while (m_fields.size() < count) {
        const QString name = pos::BillSplit::groupName(int(m_fields.size()));
        auto *rowWidget = new QWidget(this);
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(name + QLatin1Char(':'), rowWidget));
        auto *field = new QLineEdit(rowWidget);
        // The list does not hold the new field yet, so its size is the field's index from zero:
        // the first is named "percent1".
        field->setObjectName(QStringLiteral("percent%1").arg(m_fields.size() + 1));
        field->setAccessibleName(name + QStringLiteral(" percentage"));
        field->setValidator(new QRegularExpressionValidator(percent, field));
        field->setPlaceholderText(QStringLiteral("0.00"));
        field->setToolTip(QStringLiteral("Up to two decimals"));
        field->setAccessibleDescription(QStringLiteral("Up to two decimals"));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        row->addWidget(field, 1);
        row->addWidget(new QLabel(QStringLiteral("%"), rowWidget));
        m_rows->addWidget(rowWidget);
        m_fields << field;
        m_rowWidgets << rowWidget;
    }
}

// Collects one number per customer in row order and closes the dialog only if the callback accepts
// them.
void PercentageSplitDialog::tryApply()
{
    QList<Decimal> percentages;
    for (QLineEdit *field : m_fields) {
        QString text = field->text().trimmed();
        // A decimal comma is turned into a point before parsing, so "33,33" is read as 33.33. An
        // empty field, or text such as a lone point that does not parse, counts as zero.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        percentages << (text.isEmpty() ? Decimal() : Decimal::parse(text).value_or(Decimal()));
    }
    // A returned text is a refusal and keeps the dialog open for correction. No text means the
    // percentages have been taken, so `accept` runs only after a successful apply.
    if (const std::optional<QString> refused = m_apply(percentages)) {
        m_refusal->setText(*refused);
        m_refusal->show();
        return;
    }
    accept();
}

AssignItemsDialog::AssignItemsDialog(int group, const QList<Line> &lines, std::function<void(int, bool)> toggled,
                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("assignItems"));
    setWindowTitle(QStringLiteral("Assign Items to ") + pos::BillSplit::groupName(group));
    auto *layout = new QVBoxLayout(this);
    m_model = new QStandardItemModel(this);
    for (const Line &line : lines) {
        // One item per line in the order given, so an item's row number is also its index in
        // `lines`; sorting the model would break that link for `toggled`.
        auto *item = new QStandardItem(line.title + QLatin1Char('\n') + line.subtitle);
        item->setData(line.title + QStringLiteral(", ") + line.subtitle, Qt::AccessibleTextRole);
        item->setCheckable(true);
        item->setEditable(false);
        item->setCheckState(line.assigned ? Qt::Checked : Qt::Unchecked);
        m_model->appendRow(item);
    }
    m_lines = new QListView(this);
    m_lines->setObjectName(QStringLiteral("lines"));
    m_lines->setAccessibleName(QStringLiteral("Items"));
    m_lines->setModel(m_model);
    m_lines->setMinimumSize(400, 300);
    layout->addWidget(m_lines, 1);
    // Reports each tick as it happens, with the line's index and its new state. The signal fires
    // for any change to an item, so altering its text later would also call `toggled`.
    connect(m_model, &QStandardItemModel::itemChanged, this, [toggled = std::move(toggled)](QStandardItem *item) {
        toggled(item->row(), item->checkState() == Qt::Checked);
    });
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *close = dialogButton(QStringLiteral("Close"), this, row);
    close->setDefault(true);
    layout->addLayout(row);
    // There is nothing left to confirm: ticks already reported stay in force however the dialog is
    // closed.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

namespace {
// The dialog's answer, read by `answer` while it still exists; the dialog is then let go.
template <typename Dialog, typename T, typename Read>
QCoro::Task<T> answerOf(QPointer<Dialog> dialog, T cancelled, Read answer)
{
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    // The dialog can be destroyed together with its parent window during the wait. The weak
    // pointer is then null, and the answer is the cancelled one.
    if (!dialog)
        co_return cancelled;
    // The answer is read while the dialog's widgets still exist. `deleteLater` then waits for the
    // event loop, since this code may be resumed from within one of the dialog's own signals.
    const T value = result == QDialog::Accepted ? answer(dialog.data()) : cancelled;
    dialog->deleteLater();
    co_return value;
}
} // namespace

QCoro::Task<int> askEqualSplit(QWidget *parent)
{
    return answerOf<EqualSplitDialog, int>(new EqualSplitDialog(parent->window()), 0,
                                           [](EqualSplitDialog *d) { return d->people()->value(); });
}

QCoro::Task<bool> askPercentageSplit(QWidget *parent, PercentageSplitDialog::Apply apply)
{
    // Reaching Accepted already proves that `apply` took the percentages, so the answer needs no
    // reading from the dialog.
    return answerOf<PercentageSplitDialog, bool>(new PercentageSplitDialog(std::move(apply), parent->window()), false,
                                                 [](PercentageSplitDialog *) { return true; });
}

QCoro::Task<void> askItemsFor(QWidget *parent, int group, QList<AssignItemsDialog::Line> lines,
                              std::function<void(int line, bool taken)> toggled)
{
    // Awaited only to learn that the dialog has closed; its result is dropped because the ticks
    // have already gone out through `toggled`.
    co_await answerOf<AssignItemsDialog, bool>(new AssignItemsDialog(group, lines, std::move(toggled), parent->window()),
                                               false, [](AssignItemsDialog *) { return true; });
}
