#pragma once
// What the banking overview and the bank account page share: the cards of accounts,
// transactions and statements (drawn by a CardDelegate from the list's rows), the money and date
// display of the accounting pages, and the opening of a transaction's reconciliation page.
#include <QList>
#include <QListView>
#include <functional>
#include "core/Json.h"

class CardDelegate;
class RecordTableModel;

namespace banking {

using Translate = std::function<QString(const QString &key)>;

// An amount of any JSON type in the organisation's money pattern: null "0.00", unreadable 0.
QString formatCurrency(const Json &value);
// An ISO date text in the organisation's date pattern; other text unchanged, null empty.
QString formatDate(const QString &text);
// "start - end", each through formatDate.
QString period(const QString &start, const QString &end);

// How a transaction's status shows: its label (a key, or the status itself), icon and colour.
struct StatusLook {
    QString label;
    char32_t icon;
    QColor colour;
    QColor background;   // invalid: the card's own
    bool flat = false;   // reconciled transactions lie flat and dimmed
};
StatusLook statusLook(const QString &status, const Translate &translate);

// The card of each list; `dialogColours` gives the statement dialog's rule for amounts that are
// not numbers (red, where the lists show them green).
CardDelegate *accountCards(QObject *parent);
CardDelegate *transactionCards(Translate translate, QObject *parent);
CardDelegate *statementDetailCards(QObject *parent);
CardDelegate *statementCards(Translate translate, bool withBalances, QObject *parent);

// A model of every row on one page; `key` is the member a screen reader reads for a row.
RecordTableModel *cardModel(const char *key, QObject *parent);
// A list of cards over a model of rows, reached by keyboard (Enter opens like a click).
QListView *cardList(RecordTableModel *model, CardDelegate *cards, const QString &accessibleName, QWidget *parent);
// Calls `chosen` with the row a click or Enter picks, once, whatever the style says of clicks.
void onCardChosen(QListView *view, RecordTableModel *model, std::function<void(const Json &row)> chosen);
// The rows of a model as given; a list given away is moved into it rather than copied.
void showRows(RecordTableModel *model, const QList<Json> &rows);
void showRows(RecordTableModel *model, QList<Json> &&rows);

// The reconciliation page of one transaction, with the chart-of-accounts and tax entries.
using TransactionPageFactory = std::function<QWidget *(Json transaction, QList<Json> chartAccounts, QList<Json> taxes)>;
// Installed by the reconciliation page's area; until then a transaction opens nothing.
TransactionPageFactory &transactionPageFactory();
// Pushes the reconciliation page over the page; false (and nothing pushed) without one.
bool openTransaction(QWidget *page, const Json &transaction, const QList<Json> &chartAccounts, const QList<Json> &taxes,
                     std::function<void()> closed = {});

} // namespace banking
