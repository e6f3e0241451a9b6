#pragma once
// The product editor's "Traceability" tab: where the stock lies (totals, then per location and
// bin) and how it moved. Both lists switch between a table (windows 600 px wide and more) and a
// tree of expandable entries (narrower windows). A move opens its details in a dialog.
#include <QList>
#include <QWidget>
#include "api/inventory/ProductDetail.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QTreeView;

class ProductStockTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 600;

    explicit ProductStockTab(QWidget *parent = nullptr);

    void setData(const inventory::StockSummary &stocks, const QList<inventory::StockMove> &moves,
                 const QList<inventory::StockLocation> &locations, const QString &currency);
    bool isWide() const { return m_wide; }

    // A move's ends by the loaded locations; "Virtual" in the list, "Unknown" in the details.
    QString originName(const inventory::StockMove &move, const QString &unmatched) const;
    QString destinationName(const inventory::StockMove &move, const QString &unmatched) const;
    // The money form of a value: the currency, a space and the value ("0" when absent).
    QString money(const QString &value) const;

    QStandardItemModel *locationModel() const { return m_locationRows; }
    QStandardItemModel *moveModel() const { return m_moveRows; }
    QPushButton *updateQuantityButton() const { return m_update; }

    void showMoveDetails(int row);

signals:
    void updateQuantityRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void layOut();

    inventory::StockSummary m_stocks;
    QList<inventory::StockMove> m_moves;
    QList<inventory::StockLocation> m_locations;
    QString m_currency;
    bool m_wide = true;

    QPushButton *m_update = nullptr;
    QLabel *m_values[3] = {nullptr, nullptr, nullptr};
    QWidget *m_valueCards = nullptr;
    QStandardItemModel *m_locationRows = nullptr;
    QStandardItemModel *m_locationTree = nullptr;
    QStandardItemModel *m_moveRows = nullptr;
    QStandardItemModel *m_moveTree = nullptr;
    QStackedWidget *m_locationViews = nullptr;
    QStackedWidget *m_moveViews = nullptr;
    QTableView *m_locationTable = nullptr;
    QTreeView *m_locationTreeView = nullptr;
    QTableView *m_moveTable = nullptr;
    QTreeView *m_moveTreeView = nullptr;
};
