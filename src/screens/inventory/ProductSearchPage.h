#pragma once
// The name search over the products the list has loaded: a query field, and as suggestions and
// results the products whose name holds the query, ignoring case, in the loaded order. Choosing
// one closes the search answering its id; going back answers "".
#include <QList>
#include <QWidget>
#include "models/Product.h"

class ProductGridModel;
class QLineEdit;
class QListView;

class ProductSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit ProductSearchPage(QList<Product> products, QWidget *parent = nullptr);

    void setQuery(const QString &query);
    QLineEdit *queryField() const { return m_query; }
    QListView *results() const { return m_results; }
    ProductGridModel *model() const { return m_model; }

private:
    void close(const QString &answer);

    QLineEdit *m_query;
    QListView *m_results;
    ProductGridModel *m_model;
};
