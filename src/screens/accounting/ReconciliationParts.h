#pragma once
// The pieces a bank transaction's reconciliation page is built of.
#include <QString>
#include <Qt>

class QAbstractItemModel;
class QListView;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace reconciliation {

// The table of the invoices or counterparts taken, a row chosen whole.
QTableView *linesTable(QAbstractItemModel *model, const QString &name, QWidget *parent);
// The text of a suggestion's status badge, drawn before its add button (an invoice's state).
constexpr int badgeRole = Qt::UserRole + 2;
// The suggestions found for a search, each with its add button; hidden until there are some.
QListView *resultList(QStandardItemModel *model, const QString &name, QWidget *parent);
// A button that removes what the row holds, in the error colour.
QPushButton *removeButton(const QString &text, QWidget *parent);

} // namespace reconciliation
