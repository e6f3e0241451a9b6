#pragma once
// The dialog that turns a picked product into one document line: description, quantity, unit,
// unit price and tax, with the line's subtotal, tax and total as they are typed. Its result is the
// line map (line()), or nothing when it is cancelled. Document editors of every kind use it.
#include <QDialog>
#include <optional>
#include "api/inventory/ProductEditing.h"
#include "core/Json.h"
#include "core/Money.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class QuantityDialog : public QDialog {
    Q_OBJECT
public:
    // `product` with the keys of Product::toMap; `taxes` as the chart-of-accounts read gives them.
    QuantityDialog(const Json &product, const QString &currency, const Json &taxes,
                   std::optional<QString> invoiceType = std::nullopt, QWidget *parent = nullptr);

    // The line entered, once "Add" accepted the dialog.
    const std::optional<Json> &line() const { return m_line; }
    const std::optional<Json> &selectedTax() const { return _selectedTax; }
    QString selectedUom() const { return _selectedUom; }

    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *priceField() const { return m_price; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QComboBox *unitChoice() const { return m_unit; }
    QComboBox *taxChoice() const { return m_tax; }
    QToolButton *restoreButton() const { return m_restore; }
    QPushButton *addButton() const { return m_add; }
    QLabel *totalLabel() const { return m_totalAmount; }
    QLabel *taxAmountLabel() const { return m_taxAmount; }

private:
    void _loadUOM();
    void recompute();
    void submit();

    bool m_buys;
    QString m_currency;
    Json m_taxes;
    Money _originalPrice;
    std::optional<Json> _selectedTax;
    QString _selectedUom;
    QString m_productUom;
    std::optional<Json> m_line;

    QPlainTextEdit *m_description;
    QLineEdit *m_quantity;
    QComboBox *m_unit;
    QLineEdit *m_price;
    QToolButton *m_restore;
    QComboBox *m_tax;
    QLabel *m_subtotalAmount;
    QLabel *m_taxTitle;
    QLabel *m_taxAmount;
    QLabel *m_totalAmount;
    QPushButton *m_add;
};
