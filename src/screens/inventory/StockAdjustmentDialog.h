#pragma once
// Sets a product's quantity at one stock location, bin by bin where the location has bins. The
// dialog is accepted once the API host has taken the adjustment; "Cancel" rejects it. A failure
// keeps the dialog open with everything typed.
#include <QDialog>
#include <QList>
#include <QPair>
#include <functional>
#include <optional>
#include "api/Writes.h"
#include <qcoro/qcorotask.h>
#include "api/inventory/ProductDetail.h"
#include "models/Product.h"

class CheckedWrites;
class ChoiceBox;
class PageTasks;
class LoadingIndicator;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class StockAdjustmentDialog : public QDialog {
    Q_OBJECT
public:
    // `asRead`: the product as the opener read it ("/inventory/getproducts"), which an adjustment
    // is judged against when its answer is lost; empty when the opener has none.
    explicit StockAdjustmentDialog(Product product, QWidget *parent = nullptr, Json asRead = Json::object());

    bool isLoading() const { return _isLoading; }
    const QList<inventory::StockLocation> &locations() const { return _locations; }
    const inventory::StockLocation *selectedLocation() const;
    void selectLocation(int index);
    // The quantity fields of the selected location, by bin id ("main" for a location without bins).
    QList<QPair<QString, QLineEdit *>> quantityFields() const { return _binControllers; }
    QPushButton *updateButton() const { return m_update; }

    void _submitAdjustment();

private:
    std::function<void(api::Nothing)> adjusted();
    void offerUpdate();
    enum Request { Adjust = 1 };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    bool m_sending = false;  // an adjustment is out or being told: the form waits
    QCoro::Task<void> _loadLocations();
    void _initializeBinControllers();
    void setLoading(bool loading);

    Product m_product;
    Json m_asRead = Json::object();
    bool _isLoading = true;
    QList<inventory::StockLocation> _locations;
    int _selected = -1;
    QList<QPair<QString, QLineEdit *>> _binControllers;

    QStackedWidget *m_states = nullptr;
    ChoiceBox *m_location = nullptr;
    QWidget *m_fieldsHost = nullptr;
    QVBoxLayout *m_fields = nullptr;
    QPushButton *m_update = nullptr;
};
