#pragma once
// The bill as the cashier previews it before printing: the organisation, the table and the
// moment, one row per cart line with its amount, and the total. Painted rather than built from a
// widget per line, and only the rows in sight are drawn, so a long order stays cheap.
#include <QWidget>
#include "core/restaurant/RestaurantDocuments.h"

class BillPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit BillPreviewView(QWidget *parent = nullptr);

    void setPreview(pos::BillPreview preview);
    const pos::BillPreview &preview() const { return m_preview; }
    // Every line the preview shows, top to bottom, amounts after a tab; also what a screen
    // reader is given as the preview's description.
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {160, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Metrics {
        int header;  // the organisation, the divider and the table lines
        int row;     // one cart line
        int footer;  // the divider and the total
    };
    Metrics metrics() const;

    pos::BillPreview m_preview;
};

// The dialog "Bill Preview": the same preview in a 350 × 500 box and "Close".
void openBillPreviewDialog(QWidget *parent, const pos::BillPreview &preview);
