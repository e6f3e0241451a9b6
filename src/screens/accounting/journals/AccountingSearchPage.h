#pragma once
// The search over one tab of the journal browser: its rows whose name or code holds the text,
// shown as the user types; a result opens its details over the search, which stays beneath.
#include <QWidget>
#include <functional>
#include "core/Json.h"
#include "core/list/Rows.h"

class QLineEdit;
class QListView;
namespace journalrows {
class TabRows;
}

class AccountingSearchPage : public QWidget {
    Q_OBJECT
public:
    // The rows of the tab of `key` ("coa", "journals" or "taxes"); `chosen` runs with the row picked.
    AccountingSearchPage(list::Rows rows, const char *key, std::function<void(const Json &)> chosen, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QListView *results() const { return m_results; }
    int resultCount() const;

private:
    void showMatches();
    list::Rows m_rows;
    std::function<void(const Json &)> m_chosen;
    QLineEdit *m_field = nullptr;
    QListView *m_results = nullptr;
    journalrows::TabRows *m_model = nullptr;
};
