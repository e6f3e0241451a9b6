#pragma once
// The pieces of the stock-by-location page: the warehouse overview (figures, warehouses with
// their locations, the location dialog) and the painting of one stock card.
#include <QWidget>
#include <optional>
#include "api/inventory/ProductDetail.h"
#include "core/Json.h"
#include "screens/partials/list/CardDelegate.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// A push button named by its text.
QPushButton *stockButton(const QString &text, const char *objectName, QWidget *parent);
// A bold figure of a summary, centred.
QLabel *stockFigure(const char *objectName, QWidget *parent);

// One card of the stock list: name and sku, three columns of figures, then where it lies.
void paintStockCard(const CardDelegate::Card &c, const std::optional<QString> &format);
// The stock card's figures, caption and value: on hand, forecast, cost and sale per unit and in total.
std::vector<CardDelegate::Figure> stockFigures(const Json &row, const std::optional<QString> &format);
// The stock card's height inside its padding at a content width (its figures stack when narrow).
int stockCardHeight(const QFont &font, int contentWidth);

// The warehouses with their locations below them: Enter, a double click or "View Stock" asks for
// the stock held there; "Edit Location" shows a location's details.
class WarehouseOverview : public QWidget {
    Q_OBJECT
public:
    explicit WarehouseOverview(QWidget *parent = nullptr);
    void showWarehouses(const Json &warehouses, const QList<inventory::StockLocation> &locations);
    QTreeWidget *tree() const { return m_tree; }

signals:
    void warehouseChosen(int warehouse);
    void locationChosen(const inventory::StockLocation &location);

private:
    void activate(QTreeWidgetItem *item);
    void editLocation(const inventory::StockLocation &location);

    Json m_warehouses = Json::array();
    QList<inventory::StockLocation> m_locations;
    QLabel *m_warehouseCount;
    QLabel *m_locationCount;
    QLabel *m_binCount;
    QStackedWidget *m_state;
    QTreeWidget *m_tree;
    QPushButton *m_view;
    QPushButton *m_edit;
};
