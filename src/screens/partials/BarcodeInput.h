#pragma once
// A scanner input for pages that keep scanning (stock counting, the till): a USB scanner types
// into the field and ends with Enter, which hands the code on and empties the field for the
// next one; the button asks the scanner dialog for one code.
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QToolButton;

class BarcodeInput : public QWidget {
    Q_OBJECT
public:
    explicit BarcodeInput(const QString &hint = tr("Scan or type a barcode"), QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QToolButton *scanButton() const { return m_scan; }

signals:
    void scanned(const QString &code);

private:
    void takeTyped();
    QCoro::Task<void> scanOnce();
    QLineEdit *m_field;
    QToolButton *m_scan;
};
