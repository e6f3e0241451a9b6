#pragma once
// Moves products between two stock locations: a memo, a From and a To location (with a bin where
// the location has bins), products collected with the product picker, each with a quantity, and
// the stock move dialog to post it all as an internal transfer. An accepted transfer opens the
// stock counts.
#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/inventory/ProductDetail.h"
#include "core/Json.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class StockTransferPage : public QWidget {
    Q_OBJECT
public:
    explicit StockTransferPage(QWidget *parent = nullptr);

    QCoro::Task<void> _loadLocations();
    QCoro::Task<void> _addProducts();
    // Adds the picked products (maps as the picker answers them); those already listed are skipped.
    void addItems(const QList<Json> &products);
    void changeQuantity(int item, int delta);
    void removeItem(int item);
    // Checks the form; true when the dialog may open.
    bool validate();
    QCoro::Task<void> _submitTransfer();

    bool isLoading() const { return _loading; }
    const QList<inventory::StockLocation> &stockLocations() const { return _locations; }
    const QList<Json> &items() const { return _items; }
    QLineEdit *memoField() const { return m_memo; }
    QComboBox *locationBox(bool from) const { return from ? m_fromBox : m_toBox; }
    QComboBox *binBox(bool from) const { return from ? m_fromBin : m_toBin; }
    QLabel *errorFor(const QString &field) const;
    QPushButton *submitButton() const { return m_submit; }
    QToolButton *addButton() const { return m_add; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildLocationSection(bool from, QWidget *parent);
    void _buildLineItems();
    void chooseLocation(bool from, int index);
    void showBins(bool from);
    void setLoading(bool loading);
    const inventory::StockLocation *chosen(bool from) const;
    std::optional<QString> chosenBin(bool from) const;

    bool _loading = true;
    QList<inventory::StockLocation> _locations;
    int m_from = -1;
    int m_to = -1;
    std::optional<QString> m_fromBinCode;
    std::optional<QString> m_toBinCode;
    QList<Json> _items;

    QStackedWidget *m_body = nullptr;  // the location sections: 0 waiting, 1 shown
    QLineEdit *m_memo = nullptr;
    QLabel *m_memoError = nullptr;
    QComboBox *m_fromBox = nullptr;
    QComboBox *m_toBox = nullptr;
    QComboBox *m_fromBin = nullptr;
    QComboBox *m_toBin = nullptr;
    QLabel *m_fromError = nullptr;
    QLabel *m_toError = nullptr;
    QWidget *m_itemsHost = nullptr;
    QVBoxLayout *m_itemsLayout = nullptr;
    QPushButton *m_submit = nullptr;
    QToolButton *m_add = nullptr;
};
