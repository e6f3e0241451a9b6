/*
 * Builds a dialog that shows a statement's period and balance above a card list of its
 * transactions. The constructor does all the work: it fills the model once from the given details,
 * and when a callback was given, choosing a card hides the dialog and hands the row to that
 * callback. The dialog shows itself again when the callback reports a close or a refusal.
 */
#include "screens/accounting/StatementDetailsDialog.h"
#include "screens/accounting/BankingCards.h"

#include "core/list/RecordTableModel.h"
#include "screens/partials/PlainWidgets.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The title also picks the value's object name: "Balance" gives statementBalance, any other title
// gives statementPeriod, so a third row would share the latter name.
QWidget *detailRow(const QString &title, const QString &value, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    auto *heading = plainLabel(title, box);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *shown = plainLabel(value, box);
    shown->setObjectName(title == QLatin1String("Balance") ? QStringLiteral("statementBalance") : QStringLiteral("statementPeriod"));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(shown);
    return box;
}
} // namespace

StatementDetailsDialog::StatementDetailsDialog(const api::accounting::StatementDetails &details,
                                               OpenTransaction openTransaction, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("statementDetailsDialog"));
    setWindowTitle(QStringLiteral("Statement Details"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(detailRow(QStringLiteral("Statement Period"), banking::period(details.startDate, details.endDate), this));
    layout->addWidget(detailRow(QStringLiteral("Balance"), banking::formatCurrency(details.balance), this));
    layout->addWidget(divider(this));
    m_model = banking::cardModel("description", this);
    banking::showRows(m_model, details.transactions);
    m_list = banking::cardList(m_model, banking::statementDetailCards(this), QStringLiteral("Statement transactions"), this);
    m_list->setObjectName(QStringLiteral("statementTransactions"));
    layout->addWidget(m_list, 1);
    // Without a callback no handler is attached, so choosing a card opens nothing.
    if (openTransaction)
        banking::onCardChosen(m_list, m_model, [this, openTransaction](const Json &row) {
            // The opened page can outlive this dialog; the guarded pointer turns null then, and
            // the late close call does nothing.
            QPointer<StatementDetailsDialog> self(this);
            hide();
            if (!openTransaction(row, [self] {
                    if (self)
                        self->show();
                }))
                show();
        });
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setAccessibleName(QStringLiteral("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableSize() : QSize(800, 600);
    // On a 1920 by 1000 area this gives 560 by 800; on one 400 wide the width drops to 400.
    resize(std::min(560, area.width()), int(area.height() * 0.8));
}
