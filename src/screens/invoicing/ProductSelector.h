#pragma once
// The searchable product list a document editor shows when the user adds a line. It loads the
// organisation's available products, filters them at once as the user types, asks the host only
// when nothing loaded matches, and falls back to the list cached for the same search when the
// host cannot be reached. A tapped product opens the quantity dialog; the line entered there goes
// to the caller with the product, and `finished` tells the host to close what holds the picker.
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "models/Product.h"

class PictureCache;
class PageTasks;
class QLineEdit;
class QListView;
class QStackedWidget;
class RecordTableModel;

class ProductSelector : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const Product &product, const Json &line)>;
    static constexpr std::chrono::milliseconds searchDelay{500};

    // `taxes` as the chart-of-accounts read gives them; `invoiceType` chooses the side (selling
    // when none is given).
    ProductSelector(Callback onProductSelected, QString currency, Json taxes,
                    std::optional<QString> invoiceType = std::nullopt, QWidget *parent = nullptr);

    QLineEdit *searchBox() const { return m_search; }
    QListView *view() const { return m_view; }
    bool isLoading() const { return _isLoading; }
    const QList<Product> &products() const { return _products; }
    // The products the list shows for the search text.
    int shownCount() const;
    // Opens the quantity dialog for the product in this row of the list.
    QCoro::Task<void> choose(int row);

signals:
    void finished();

private:
    void _loadProducts(const QString &searchText = {});
    void _onSearchChanged(const QString &text);
    void _loadCachedProducts(const QString &searchText);
    void setLoading(bool loading);
    void showMatches();

    Callback m_onProductSelected;
    QString m_currency;
    Json m_taxes;
    std::optional<QString> m_type;
    bool m_buys;
    QList<Product> _products;
    bool _isLoading = true;
    QString _searchQuery;
    QTimer _debounce;
    PageTasks *m_tasks;
    QLineEdit *m_search;
    QStackedWidget *m_stack;
    QListView *m_view;
    RecordTableModel *m_model;
    PictureCache *m_pictureCache = nullptr;
    bool m_choosing = false;
};
