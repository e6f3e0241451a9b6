#pragma once
// The bank account page's load and the pieces its tabs are built of.
#include <QColor>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/accounting/Banking.h"
#include "api/accounting/ChartOfAccounts.h"
#include "core/Id.h"

class QPushButton;
class QWidget;

namespace bankdetails {

// One load: the session refresh, the account with its lists, the chart of accounts. A failure
// stops the load where it happened; what arrived before it is kept.
struct AccountLoad {
    std::optional<api::accounting::AccountDetails> details;
    std::optional<api::accounting::ChartOfAccounts> chart;
    bool failed = false;
};
QCoro::Task<AccountLoad> accountLoad(QPointer<QObject> origin, Id accountId);

// A button filled with the primary colour, greyed while disabled.
QPushButton *filledButton(char32_t icon, const QString &text, const QString &name, QWidget *parent);
// A tab's empty state: its picture, its text and an action under them (none when null).
QWidget *tabEmptyState(char32_t icon, const QColor &colour, const QString &text, QWidget *action, QWidget *parent);

} // namespace bankdetails
