/*
 * Builds two dialogs: one turns a hand-typed printer into a JSON record, the other draws a sample
 * receipt from texts handed to it. In the first, the chosen connection sets the address label, and
 * submitting checks both fields before it fills the record and accepts, so the caller should read
 * the record only after acceptance. The second does all its work in the constructor, where a small
 * helper adds each text to the paper and to a list of lines in the same step, keeping both in one
 * order. Storing the printer is left to the caller.
 */
#include "screens/printing/PrinterManagerDialogs.h"
#include "core/printing/PrinterEntry.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/Icons.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/printing/PrintingWidgets.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr char32_t kBusiness = 0xF1AD;  // a building

// Matches the exact texts offered in the connection box; whatever is not "Bluetooth" or "WiFi",
// which here means "USB", gets the USB wording. A new connection type needs a case here too.
const char *addressLabelFor(const QString &connection)
{
    if (connection == QLatin1String("Bluetooth"))
        return "MAC Address";
    if (connection == QLatin1String("WiFi"))
        return "IP Address";
    return "USB Port (e.g., USB001)";
}
} // namespace

AddPrinterDialog::AddPrinterDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Printer Manually"));
    setAccessibleName(windowTitle());
    setMinimumWidth(360);
    auto *column = new QVBoxLayout(this);
    outlineFields(this);

    m_name = printingui::labelledField(column, plainLabel(QStringLiteral("Printer Name"), this), QString(), this);
    m_nameError = errorLabel(this);
    column->addWidget(m_nameError);

    QLabel *connectionLabel = plainLabel(QStringLiteral("Connection Type"), this);
    m_connection = new ChoiceBox(this);
    m_connection->addItems({QStringLiteral("USB"), QStringLiteral("Bluetooth"), QStringLiteral("WiFi")});
    m_connection->setAccessibleName(connectionLabel->text());
    connectionLabel->setBuddy(m_connection);
    column->addWidget(connectionLabel);
    column->addWidget(m_connection);

    // Created empty because its text depends on the connection; showConnection() fills it at the
    // end of the constructor.
    m_addressLabel = plainLabel(QString(), this);
    m_address = printingui::labelledField(column, m_addressLabel, QString(), this);
    m_addressError = errorLabel(this);
    column->addWidget(m_addressError);

    printingui::addDialogButtons(this, column, QStringLiteral("Add"), [this] { submit(); });

    // Connected only now, when the address label and field that showConnection() uses exist.
    // Adding the items has already selected "USB" without the slot hearing of it, hence the direct
    // call for the first label.
    connect(m_connection, &QComboBox::currentIndexChanged, this, &AddPrinterDialog::showConnection);
    showConnection();
}

QString AddPrinterDialog::addressLabel() const { return m_addressLabel->text(); }

// Keeps the visible label and the name read by assistive tools the same. An address already typed
// stays when the connection changes.
void AddPrinterDialog::showConnection()
{
    m_addressLabel->setText(QLatin1String(addressLabelFor(m_connection->currentText())));
    m_address->setAccessibleName(m_addressLabel->text());
}

void AddPrinterDialog::submit()
{
    // Both checks run before either result is tested, so that two empty fields are both reported
    // at once. Joining the calls with && would skip the second after the first fails.
    const bool named = printingui::requireText(m_name, m_nameError, QStringLiteral("Please enter printer name"));
    const bool addressed = printingui::requireText(m_address, m_addressError, QStringLiteral("Please enter address"));
    if (!named || !addressed)
        return;
    // Reached only with both fields filled; a failed attempt leaves the dialog open and the record
    // untouched.
    m_record = Json::object();
    // The id is stored as text because the printer list reads and compares ids as strings.
    m_record["id"] = json::from(QString::number(QDateTime::currentMSecsSinceEpoch()));
    m_record["name"] = json::from(m_name->text());
    // "WiFi" becomes "wifi", one of the forms the printer list matches to pick an icon.
    m_record["type"] = json::from(m_connection->currentText().toLower());
    m_record["address"] = json::from(m_address->text());
    // This status gives the row its blue colour; the list offers test actions only for
    // "Connected".
    m_record["pos_status"] = "Available";
    m_record["esc_pos"] = printing::defaultPrinterSettings();
    m_record["model"] = "";
    accept();
}

namespace {
// One line of the paper: a centred text, or two texts at its ends.
class PaperColumn {
public:
    // Keeps a reference to the caller's list, so the helper must not outlive it. The preview's
    // constructor uses it as a local variable.
    PaperColumn(QVBoxLayout *column, QWidget *paper, QStringList &lines) : m_column(column), m_paper(paper), m_lines(lines) {}

    // An empty text still adds a label and a list entry, so an empty header gives an empty first
    // line.
    QLabel *centred(const QString &text, int pointSize, bool bold = false, const QColor &colour = Qt::black)
    {
        QLabel *label = styled(text, pointSize, bold, colour);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        m_column->addWidget(label);
        m_lines << text;
        return label;
    }
    // Two labels but one list entry: "Subtotal:" and "R 40.50" are recorded as "Subtotal: | R
    // 40.50".
    void ends(const QString &left, const QString &right, int pointSize = 10, bool bold = false)
    {
        auto *row = new QHBoxLayout;
        row->addWidget(styled(left, pointSize, bold, Qt::black));
        row->addStretch();
        row->addWidget(styled(right, pointSize, bold, Qt::black));
        m_column->addLayout(row);
        m_lines << left + QStringLiteral(" | ") + right;
    }
    // Spacing is not recorded in the list of lines.
    void gap(int height = 8) { m_column->addSpacing(height); }

private:
    QLabel *styled(const QString &text, int pointSize, bool bold, const QColor &colour)
    {
        QLabel *label = plainLabel(text, m_paper);
        QFont font = label->font();
        font.setPointSize(pointSize);
        font.setBold(bold);
        label->setFont(font);
        // Paper is white in either theme.
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
        return label;
    }
    QVBoxLayout *m_column;
    QWidget *m_paper;
    QStringList &m_lines;
};
} // namespace

ReceiptPreviewDialog::ReceiptPreviewDialog(const QString &header, const QString &footer, const Json &organisation,
                                           const QDateTime &now, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Receipt Preview"));
    setAccessibleName(windowTitle());
    // Leaves 40 pixels beside the 350 pixel paper for margins and a scroll bar.
    resize(390, 620);
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    auto *holderColumn = new QVBoxLayout(holder);
    auto *paper = new QFrame(holder);
    // The style below selects by this name, which keeps the border off the labels inside the
    // paper.
    paper->setObjectName(QStringLiteral("paper"));
    paper->setFixedWidth(350);
    paper->setStyleSheet(QStringLiteral("#paper { background: white; border: 1px solid #9e9e9e; border-radius: 8px; }"));
    auto *column = new QVBoxLayout(paper);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(2);
    PaperColumn line(column, paper, m_lines);

    // The logo is a picture, so it adds nothing to the recorded lines; with no address for it, the
    // paper starts at the header.
    const QString logo = json::str(organisation, "logo_url");
    if (!logo.isEmpty()) {
        auto *image = new NetworkImage(QSize(180, 60), paper);
        const QPixmap business = Icons::pixmap(kBusiness, Icons::Style::Solid, 60, QColor(0x9e, 0x9e, 0x9e));
        image->load(logo, business, business);
        image->setAlignment(Qt::AlignCenter);
        column->addWidget(image, 0, Qt::AlignHCenter);
        line.gap(4);
    }
    const QString rule(32, QLatin1Char('='));
    const QString dashes(32, QLatin1Char('-'));
    line.centred(header, 11, true);
    line.gap();
    line.centred(rule, 10);
    line.centred(QStringLiteral("SAMPLE RECEIPT"), 12, true);
    line.centred(QStringLiteral("Date: ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm")), 10);
    line.centred(QStringLiteral("Receipt #: POS-123456"), 10);
    line.centred(rule, 10);
    line.gap();
    // The amounts from here on are fixed texts and have to be changed together: 25.00 + 15.50 =
    // 40.50, 15% of that is 6.075, shown as 6.08, which makes 46.58, and 50.00 received leaves
    // 3.42.
    line.ends(QStringLiteral("Product 1"), QStringLiteral("1 x R 25.00"));
    line.gap(4);
    line.ends(QStringLiteral("Product 2"), QStringLiteral("1 x R 15.50"));
    line.gap();
    line.centred(dashes, 10);
    line.ends(QStringLiteral("Subtotal:"), QStringLiteral("R 40.50"));
    if (const Json &tax = json::at(organisation, "tax"); tax.is_boolean() && tax.get<bool>())
        line.ends(QStringLiteral("VAT (15%):"), QStringLiteral("R 6.08"));
    line.centred(dashes, 10);
    line.ends(QStringLiteral("TOTAL"), QStringLiteral("R 46.58"), 12, true);
    line.gap();
    line.centred(dashes, 10);
    line.ends(QStringLiteral("Cash Received:"), QStringLiteral("R 50.00"));
    line.ends(QStringLiteral("Change:"), QStringLiteral("R 3.42"));
    line.gap();
    line.centred(footer, 10);
    line.gap(4);
    if (const QString vat = json::str(organisation, "taxnumber"); !vat.isEmpty())
        line.centred(QStringLiteral("VAT #: ") + vat, 9, false, QColor(0x75, 0x75, 0x75));

    holderColumn->addWidget(paper, 0, Qt::AlignHCenter);
    // Keeps the paper at the top when the dialog is taller than the receipt.
    holderColumn->addStretch();
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    // The button box's own rejected signal is not connected, so this connection is what closes the
    // dialog.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}
