#pragma once
// The printer manager's dialogs: adding a printer by hand, and the sample receipt preview.
#include <QDateTime>
#include <QDialog>
#include "core/Json.h"

class ChoiceBox;
class QLabel;
class QLineEdit;

// "Add Printer Manually": a name, the connection ("USB", "Bluetooth", "WiFi") and the address
// labelled by it. Both fields are checked on "Add" only. Accepted, record() is the new printer:
// "id" the moment in milliseconds, "name", "type" in lower case, "address", "pos_status"
// "Available", "esc_pos" the default settings, "model" empty.
class AddPrinterDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddPrinterDialog(QWidget *parent = nullptr);
    Json record() const { return m_record; }

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *addressField() const { return m_address; }
    ChoiceBox *connectionBox() const { return m_connection; }
    QString addressLabel() const;
    void submit();

private:
    void showConnection();

    QLineEdit *m_name;
    QLabel *m_nameError;
    ChoiceBox *m_connection;
    QLabel *m_addressLabel;
    QLineEdit *m_address;
    QLabel *m_addressError;
    Json m_record;
};

// A sample receipt on paper, with the header and footer being edited and, from the
// organisation, its logo, the VAT line (when "tax" is exactly true) and its VAT number.
class ReceiptPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReceiptPreviewDialog(const QString &header, const QString &footer, const Json &organisation, const QDateTime &now,
                         QWidget *parent = nullptr);
    // The texts on the paper, top to bottom; two texts on one line are joined by " | ".
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};
