#pragma once
// "Add Printer Manually" for network printers' set-up: a name, the connection kind, the address
// (labelled by the kind), a port for network printers and an optional model. The two required
// fields are checked on "Add Printer" only; texts are taken as typed (spaces count as filled).
#include <QDialog>
#include <optional>
#include "core/printing/NativePrinterDevice.h"

class ChoiceBox;
class QLabel;
class QLineEdit;

struct ManualPrinter {
    QString name;
    QString address;
    NativePrinterType type = NativePrinterType::network;
    std::optional<int> port;       // network printers only: the text as a number, 9100 when not one
    std::optional<QString> model;  // nothing when left empty
};

class AddNativePrinterDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddNativePrinterDialog(QWidget *parent = nullptr);
    // What was entered; valid once the dialog is accepted.
    ManualPrinter printer() const;

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *portField() const { return m_port; }
    QLineEdit *modelField() const { return m_model; }
    ChoiceBox *typeBox() const { return m_type; }
    QString addressLabel() const;

    void submit();

private:
    NativePrinterType chosenType() const;
    void showType();

    QLineEdit *m_name;
    QLabel *m_nameError;
    ChoiceBox *m_type;
    QLabel *m_addressLabel;
    QLineEdit *m_address;
    QLabel *m_addressError;
    QLabel *m_portLabel;
    QLineEdit *m_port;
    QLineEdit *m_model;
};
