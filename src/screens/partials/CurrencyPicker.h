#pragma once
// A searchable list of the ISO 4217 currencies (assets "countries/currencies.json"): code and
// name, filtered by either as the user types. Picking one closes the dialog.
#include <QDialog>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;

class CurrencyPicker : public QDialog {
    Q_OBJECT
public:
    explicit CurrencyPicker(const QString &searchHint, QWidget *parent = nullptr);
    // The code picked, empty until one is.
    QString chosen() const { return m_chosen; }
    QLineEdit *search() const { return m_search; }
    QListView *list() const { return m_list; }
    int shownCount() const;
    // Picks the currency shown at this row.
    void choose(int row);

private:
    QString m_chosen;
    QLineEdit *m_search;
    QListView *m_list;
    QSortFilterProxyModel *m_filter;
};
