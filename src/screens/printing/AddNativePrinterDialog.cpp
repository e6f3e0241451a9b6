/*
 * Collects the details of a printer typed in by hand and turns them into a ManualPrinter. The
 * chosen connection kind steers the form: showType() relabels the address and shows or hides the
 * port whenever it changes. submit() accepts the dialog only when the name and address are filled,
 * and printer() then reads the fields, replacing an unusable port by the default.
 */
#include "screens/printing/AddNativePrinterDialog.h"
#include "core/Json.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/printing/PrintingWidgets.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace printingui;

namespace {
struct AddressForm {
    const char *label;
    const char *hint;
};

// Network leaves the switch and takes the final return, as would a kind without a case of its own.
// The texts are literals, so the pointers stay valid.
AddressForm addressFormFor(NativePrinterType type)
{
    switch (type) {
    case NativePrinterType::bluetooth: return {"MAC Address *", "00:11:22:33:44:55"};
    case NativePrinterType::usb: return {"Device Path *", "/dev/usb/lp0"};
    case NativePrinterType::network: break;
    }
    return {"IP Address *", "192.168.1.100"};
}

} // namespace

AddNativePrinterDialog::AddNativePrinterDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Printer Manually"));
    setAccessibleName(windowTitle());
    setMinimumWidth(400);
    auto *column = new QVBoxLayout(this);
    outlineFields(this);

    m_name = labelledField(column, plainLabel(QStringLiteral("Printer Name *"), this), QString(), this);
    m_nameError = errorLabel(this);
    column->addWidget(m_nameError);

    QLabel *typeLabel = plainLabel(QStringLiteral("Connection Type"), this);
    m_type = new ChoiceBox(this);
    // The capitals are for display; the item data keeps the plain name, which chosenType() turns
    // back into the enum.
    for (NativePrinterType type : {NativePrinterType::network, NativePrinterType::bluetooth, NativePrinterType::usb})
        m_type->addItem(printing::typeName(type).toUpper(), printing::typeName(type));
    m_type->setAccessibleName(typeLabel->text());
    typeLabel->setBuddy(m_type);
    column->addWidget(typeLabel);
    column->addWidget(m_type);

    m_addressLabel = plainLabel(QString(), this);
    m_address = labelledField(column, m_addressLabel, QString(), this);
    m_addressError = errorLabel(this);
    column->addWidget(m_addressError);

    m_portLabel = plainLabel(QStringLiteral("Port"), this);
    m_port = labelledField(column, m_portLabel, QStringLiteral("9100"), this);
    m_port->setText(QStringLiteral("9100"));
    m_port->setInputMethodHints(Qt::ImhDigitsOnly);

    m_model = labelledField(column, plainLabel(QStringLiteral("Model (Optional)"), this), QStringLiteral("ESC/POS Printer"), this);

    addDialogButtons(this, column, QStringLiteral("Add Printer"), [this] { submit(); });

    // Connected only after the box is filled and the fields exist: adding the first item already
    // changes the index, and showType() touches the address and port widgets. The direct call then
    // sets up the initial kind.
    connect(m_type, &QComboBox::currentIndexChanged, this, &AddNativePrinterDialog::showType);
    showType();
}

NativePrinterType AddNativePrinterDialog::chosenType() const
{
    return printing::typeFromName(m_type->currentData().toString()).value_or(NativePrinterType::network);
}

QString AddNativePrinterDialog::addressLabel() const { return m_addressLabel->text(); }

void AddNativePrinterDialog::showType()
{
    // The address typed so far stays; only its label and hint follow the kind.
    const AddressForm form = addressFormFor(chosenType());
    m_addressLabel->setText(QLatin1String(form.label));
    m_address->setAccessibleName(m_addressLabel->text());
    m_address->setPlaceholderText(QLatin1String(form.hint));
    // Hiding the port keeps its text, so switching to USB and back loses nothing.
    const bool network = chosenType() == NativePrinterType::network;
    m_portLabel->setVisible(network);
    m_port->setVisible(network);
}

void AddNativePrinterDialog::submit()
{
    // Both checks run before their results are joined, so an empty name does not keep the address
    // from being checked.
    const bool named = requireText(m_name, m_nameError, QStringLiteral("Please enter printer name"));
    const bool addressed = requireText(m_address, m_addressError, QStringLiteral("Please enter address"));
    if (named && addressed)
        accept();
}

ManualPrinter AddNativePrinterDialog::printer() const
{
    ManualPrinter printer;
    printer.name = m_name->text();
    printer.address = m_address->text();
    printer.type = chosenType();
    if (printer.type == NativePrinterType::network) {
        const std::optional<qint64> port = json::parseWholeNumber(m_port->text());
        // The range is tested on the 64-bit value before it is narrowed: "9200" gives 9200, while
        // "0", "70000" or text that is no number gives 9100. Other kinds leave the port unset.
        printer.port = port && *port > 0 && *port <= 65535 ? int(*port) : 9100;
    }
    if (!m_model->text().isEmpty())
        printer.model = m_model->text();
    return printer;
}
