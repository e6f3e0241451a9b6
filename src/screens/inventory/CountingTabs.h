#pragma once
// The three counting tabs of the stock counts page. Each shows its products and asks the page,
// by signal, to look a code up, to pick products or to submit; the page owns the requests, the
// saved states and the stock move dialog.
#include <QWidget>
#include "screens/inventory/CountModels.h"

class BarcodeInput;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

// Scan Item: the scanned products with their quantities, and the barcode input.
class ScanItemTab : public QWidget {
    Q_OBJECT
public:
    explicit ScanItemTab(QWidget *parent = nullptr);

    ScanTallyModel *model() const { return m_model; }
    // One more of the product; the list scrolls to its end.
    void addScanned(const Json &product);
    void clearScanned();
    void focusBarcode();
    BarcodeInput *barcodeInput() const { return m_barcode; }
    QTableView *view() const { return m_view; }
    QPushButton *submitButton() const { return m_submit; }
    QLabel *countLabel() const { return m_count; }

signals:
    void codeEntered(const QString &code);
    void submitRequested();

private:
    void refresh();

    ScanTallyModel *m_model;
    QStackedWidget *m_state;
    QTableView *m_view;
    QWidget *m_footer;
    QLabel *m_count;
    QPushButton *m_submit;
    BarcodeInput *m_barcode;
};

// Select Products and Full Count: products with a Count each. The selective count picks its
// products; the full count lists every product matching its search.
class CountSheetTab : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Selective, Full };
    explicit CountSheetTab(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    CountSheetModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *selectButton() const { return m_select; }   // selective only
    QLineEdit *searchField() const { return m_search; }      // full only
    QLabel *countLabel() const { return m_count; }
    // The list changed from outside (a load, a pick, a resume).
    void refresh();

signals:
    void selectRequested();
    void searchChanged(const QString &text);
    void submitRequested();

private:
    Kind m_kind;
    CountSheetModel *m_model;
    QPushButton *m_select = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_state;
    QTableView *m_view;
    QWidget *m_footer;
    QLabel *m_count;
    QPushButton *m_submit;
};
