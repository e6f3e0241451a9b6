#pragma once
// One line of the invoice editor's line items: a wide row above 700 pixels, a narrow column at or
// below. The fields belong to the line for as long as it is shown: they start from the line's
// values and, once the user has typed in one, keep what was typed whatever the line later holds,
// so a refresh never takes a text from under the user's fingers.
#include <QFrame>
#include "core/Json.h"
#include "core/invoicing/InvoiceLine.h"
#include "screens/partials/DecimalField.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

class InvoiceLineRow : public QFrame {
    Q_OBJECT
public:
    enum class Field { Description, Quantity, Price, Discount };
    static constexpr int wideFrom = 701;

    // With a price rule the price field is rewritten by it as the user types, before the edit is
    // reported, so the value sent is the value shown.
    InvoiceLineRow(quint64 key, QWidget *parent = nullptr, inventory::DecimalRule priceRule = nullptr);

    quint64 key() const { return m_key; }
    // The quotation editor's words: the quantity captioned "Qty" (wide) or "Quantity" (narrow),
    // its unit written after the value.
    void setQuotationWords(bool on) { m_quotationWords = on; }
    bool isWide() const { return m_wide; }
    // Shows the line's figures and texts; fields the user has not typed in follow the line.
    void fill(const invoicing::InvoiceLine &line, bool editable, const QString &currency, bool first);

    QLineEdit *field(Field which) const;
    QToolButton *resendButton() const { return m_resend; }
    QToolButton *removeButton() const { return m_remove; }
    QToolButton *expandButton() const { return m_expand; }
    bool isExpanded() const { return m_expanded; }

signals:
    // A field's text as the user changed it.
    void edited(InvoiceLineRow *row, InvoiceLineRow::Field field, const QString &text);
    void resendRequested(InvoiceLineRow *row);
    void removeRequested(InvoiceLineRow *row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void captionQuantity();
    QWidget *captioned(QLabel *caption, QWidget *field);

    quint64 m_key;
    bool m_wide = false;
    bool m_laidOut = false;
    bool m_editable = false;
    bool m_expanded = false;
    bool m_quotationWords = false;
    QString m_unit;
    bool m_touched[4] = {false, false, false, false};
    QFrame *m_divider;
    QLabel *m_name;
    QLabel *m_summary;      // narrow: "2 unit @ ZAR 10.0"
    QLabel *m_description;  // the description as text, when not editable
    QLabel *m_quantityText;
    QLabel *m_priceText;
    QLabel *m_subtotal;
    QLabel *m_discount;
    QLabel *m_tax;
    QLabel *m_captions[4];
    QLineEdit *m_fields[4];
    QToolButton *m_expand;
    QToolButton *m_resend;
    QToolButton *m_remove;
};
