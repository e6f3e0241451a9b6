#pragma once
// The search over one tab of the journal browser: its rows whose name or code holds the text,
// shown as the user types; a result opens its details over the search, which stays beneath.
#include <QWidget>
#include <functional>
#include "core/Json.h"

class QLineEdit;
class QListView;
class QStandardItemModel;

class AccountingSearchPage : public QWidget {
    Q_OBJECT
public:
    // `key` is "coa", "journals" or "taxes"; `chosen` runs with the row picked.
    AccountingSearchPage(Json data, const char *key, std::function<void(const Json &)> chosen, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QListView *results() const { return m_results; }
    int resultCount() const;

private:
    void showMatches();
    Json m_data;
    const char *m_key;
    std::function<void(const Json &)> m_chosen;
    QLineEdit *m_field;
    QListView *m_results;
    QStandardItemModel *m_model;
};
