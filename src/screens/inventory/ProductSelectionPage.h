#pragma once
// A full page on which the user searches the organisation's products, ticks any number of them
// and confirms. The page closes answering the ticked products as product maps, in the order they
// were ticked (a QVariant holding a Json list); leaving it any other way answers nothing. Ticks
// survive every search: a product ticked before stays ticked whenever it shows again.
//
//     const QList<Json> chosen = co_await ProductSelectionPage::pick(this);
#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "models/Product.h"

class ProductGridModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

class ProductSelectionPage : public QWidget {
    Q_OBJECT
public:
    explicit ProductSelectionPage(QWidget *parent = nullptr);

    // Pushes the page on the opener's navigator and waits: the chosen product maps, or none.
    static QCoro::Task<QList<Json>> pick(QWidget *opener);

    QCoro::Task<void> _loadProducts();
    // Ticks or unticks the product shown in this row.
    void toggleRow(int row);
    void confirm();

    bool isLoading() const { return _loading; }
    const QList<Product> &selection() const { return _selection; }
    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    ProductGridModel *model() const { return m_model; }
    QPushButton *confirmButton() const { return m_confirm; }
    QLabel *selectedLabel() const { return m_selected; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLoading(bool loading);
    void showSelection();

    bool _loading = true;
    QList<Product> _selection;
    quint64 m_generation = 0;

    QLineEdit *m_search;
    QStackedWidget *m_body;
    QListView *m_list;
    ProductGridModel *m_model;
    QLabel *m_selected;
    QPushButton *m_confirm;
};
