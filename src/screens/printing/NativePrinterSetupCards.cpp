// The set-up screen's cards, and the screen that forwards to it.
#include "screens/printing/NativePrinterSetupScreen.h"
#include "app/Navigator.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/TitleBar.h"
#include "screens/printing/PrinterRows.h"
#include "screens/printing/PrintingWidgets.h"
#include "screens/printing/ScanProgress.h"

#include <QStackedWidget>
#include <QTimer>

using namespace printingui;

namespace {

// Orange stands for an unknown status and for a value without a case of its own.
QColor setupStatusColour(NativePrinterStatus status)
{
    switch (status) {
    case NativePrinterStatus::available: return Theme::color(Theme::Role::StatusGreen);
    case NativePrinterStatus::connected: return Theme::color(Theme::Role::StatusBlue);
    case NativePrinterStatus::error: return Theme::color(Theme::Role::StatusRed);
    case NativePrinterStatus::unknown: break;
    }
    return Theme::color(Theme::Role::StatusOrange);
}

// Describes one list row from its JSON form. A row that cannot be read as a printer gets the
// default look, with no actions set here.
PrinterRowLook setupRowLook(const Json &row)
{
    PrinterRowLook look;
    const std::optional<NativePrinterDevice> printer = NativePrinterDevice::fromJson(row);
    if (!printer)
        return look;
    switch (printer->type) {
    case NativePrinterType::network: look.icon = Icons::Wifi; break;
    // The Bluetooth and USB glyphs are drawn in the Brands style; the network glyph keeps the
    // style the look starts with.
    case NativePrinterType::bluetooth: look.icon = Icons::Bluetooth; look.iconStyle = Icons::Style::Brands; break;
    case NativePrinterType::usb: look.icon = Icons::Usb; look.iconStyle = Icons::Style::Brands; break;
    }
    look.iconColour = setupStatusColour(printer->status);
    look.title = printer->name;
    look.subtitle = printing::typeName(printer->type).toUpper() + QStringLiteral(" - ") + printer->address;
    if (printer->port)
        look.subtitle += QLatin1Char(':') + QString::number(*printer->port);
    look.status = printing::statusName(printer->status).toUpper();
    look.statusColour = look.iconColour;
    // These labels are also what actionRequested hands back, so buildPrintersCard() compares
    // against the same words; a label changed here alone would leave its button without effect.
    look.actions = {PrinterRowAction{QStringLiteral("Test Print"), Icons::Print, Theme::color(Theme::Role::Info)},
                    PrinterRowAction{QStringLiteral("Remove"), Icons::TrashCan, Theme::color(Theme::Role::Error)}};
    return look;
}

} // namespace

// Builds both states of the card once; showStatus() later only flips between them and fills in the
// printer's name.
QWidget *NativePrinterSetupScreen::buildStatusCard()
{
    _statusCards = new QStackedWidget(this);
    QVBoxLayout *column = nullptr;
    // tintedCard() hands the new card's layout back through column. The variable serves both cards
    // in turn, so the first row must be added before the second call overwrites it.
    QFrame *none = tintedCard(Theme::Role::Warning, column, _statusCards);
    auto *noneRow = new QHBoxLayout;
    auto *warning = new QLabel(none);
    // The darker warning ink: the plain warning orange all but vanishes on its own wash.
    warning->setPixmap(Icons::pixmap(Icons::TriangleExclamation, Icons::Style::Solid, 28, Theme::color(Theme::Role::WarningText)));
    noneRow->addWidget(warning);
    auto *noneTexts = new QVBoxLayout;
    QLabel *noneTitle = plainLabel(QStringLiteral("No Printer Selected"), none);
    QFont bold = noneTitle->font();
    bold.setBold(true);
    noneTitle->setFont(bold);
    noneTexts->addWidget(noneTitle);
    noneTexts->addWidget(mutedLabel(QStringLiteral("Please configure a printer for POS operations"), none));
    noneRow->addLayout(noneTexts, 1);
    column->addLayout(noneRow);

    QFrame *ready = tintedCard(Theme::Role::Success, column, _statusCards);
    auto *readyRow = new QHBoxLayout;
    auto *check = new QLabel(ready);
    check->setPixmap(Icons::pixmap(Icons::CircleCheck, Icons::Style::Solid, 28, Theme::color(Theme::Role::Success)));
    readyRow->addWidget(check);
    auto *readyTexts = new QVBoxLayout;
    QLabel *readyTitle = plainLabel(QStringLiteral("Printer Ready"), ready);
    readyTitle->setFont(bold);
    readyTexts->addWidget(readyTitle);
    // Empty until showStatus() writes the selected printer's name.
    _readyName = mutedLabel(QString(), ready);
    readyTexts->addWidget(_readyName);
    readyRow->addLayout(readyTexts, 1);
    column->addLayout(readyRow);

    // The order matters: showStatus() picks page 0 when no printer is selected and page 1 when one
    // is.
    _statusCards->addWidget(none);
    _statusCards->addWidget(ready);
    // The Maximum policy stops the stack from growing taller than its size hint when the page has
    // height to spare.
    _statusCards->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return _statusCards;
}

// Lays out the scan controls. Their changing parts, which are the button text, the spinner and the
// status line, are driven by showScanning().
QWidget *NativePrinterSetupScreen::buildDiscoveryCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = headedCard(QStringLiteral("Printer Discovery"), column, this);
    auto *buttons = new QHBoxLayout;
    _scanIndicator = new LoadingIndicator(Theme::color(Theme::Role::Primary), 20, frame);
    // Hidden at first because no scan is running when the card is built; showScanning() shows it
    // for as long as one is.
    _scanIndicator->hide();
    buttons->addWidget(_scanIndicator);
    _scan = new QPushButton(Icons::icon(Icons::MagnifyingGlass), QStringLiteral("Scan Network"), frame);
    _add = new QPushButton(Icons::icon(Icons::Plus), QStringLiteral("Add Manual"), frame);
    connect(_scan, &QPushButton::clicked, this, &NativePrinterSetupScreen::_scanForPrinters);
    connect(_add, &QPushButton::clicked, this, &NativePrinterSetupScreen::_addManualPrinter);
    buttons->addWidget(_scan);
    buttons->addWidget(_add);
    buttons->addStretch();
    column->addLayout(buttons);
    _scanStatusLabel = plainLabel(QString(), frame);
    _scanStatusLabel->setWordWrap(true);
    _scanStatusLabel->setStyleSheet(QStringLiteral("color: %1; font-style: italic;").arg(Theme::css(Theme::Role::Link)));
    // An empty status line would still take up room in the column, so it stays hidden until there
    // is text.
    _scanStatusLabel->hide();
    column->addWidget(_scanStatusLabel);
    // _scanForPrinters() calls begin() on this when a scan starts and end() when the result
    // arrives.
    _scanProgress = new ScanProgress(frame);
    column->addWidget(_scanProgress);
    return frame;
}

QWidget *NativePrinterSetupScreen::buildPrintersCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = headedCard(QString(), column, this);
    // The heading is a separate label because it carries the number of printers, which
    // showPrinters() rewrites each time the list changes.
    _printersHeading = cardHeading(QString(), frame);
    column->addWidget(_printersHeading);

    _printersBody = new QStackedWidget(frame);
    QVBoxLayout *emptyColumn = nullptr;
    QWidget *empty = noPrinters(emptyColumn, _printersBody);
    QLabel *hint = mutedLabel(QStringLiteral("Use \"Scan Network\" or \"Add Manual\" to find printers"), empty);
    hint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(hint);
    _rows = new PrinterRows(setupRowLook, _printersBody);
    // Rows carry JSON, so the device is rebuilt from it before use; a row that cannot be read is
    // ignored.
    connect(_rows, &PrinterRows::selectRequested, this, [this](const Json &row) {
        if (const auto printer = printerOf(row))
            _selectPrinter(*printer);
    });
    connect(_rows, &PrinterRows::actionRequested, this, [this](const QString &action, const Json &row) {
        const auto printer = printerOf(row);
        if (!printer)
            return;
        // The action arrives as the label set in setupRowLook(), and an unknown label does
        // nothing.
        if (action == QLatin1String("Test Print"))
            _testPrinter(*printer);
        else if (action == QLatin1String("Remove"))
            _removePrinter(*printer);
    });
    // Page 0 is the empty notice and page 1 the list; showPrinters() chooses between them by these
    // numbers.
    _printersBody->addWidget(empty);
    _printersBody->addWidget(_rows);
    column->addWidget(_printersBody);
    return frame;
}

// Each control writes its setting through _updateConfig(), which ends by redrawing the card with
// showConfig(). The row helpers create the controls and hand them back through the member passed
// in, so every connection has to follow its row.
QWidget *NativePrinterSetupScreen::buildConfigCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = headedCard(QStringLiteral("Printer Configuration"), column, this);
    column->addWidget(choiceRow(QStringLiteral("Paper Size"), {{"58mm", "58mm"}, {"80mm", "80mm"}}, _paperSize, frame));
    // activated fires only when the user picks an entry, so showConfig() can set the box without
    // writing the value back.
    connect(_paperSize, &QComboBox::activated, this, [this](int index) {
        const QString size = _paperSize->itemData(index).toString();
        _updateConfig(QStringLiteral("paper_size"), json::from(size));
        // The width goes with the size and must be stored with it: "58mm" stores 32, and the other
        // choice, "80mm", stores 48.
        _updateConfig(QStringLiteral("paper_width"), size == QLatin1String("58mm") ? 32 : 48);
    });
    column->addWidget(switchRow(QStringLiteral("Auto Cut Paper"), QStringLiteral("Automatically cut paper after printing"),
                                _autoCut, frame));
    onToggled(_autoCut, this, [this](bool on) { _updateConfig(QStringLiteral("auto_cut"), on); });
    // The row is kept in a member because showConfig() hides it as a whole, caption included,
    // while auto cut is off.
    _partialCutRow = switchRow(QStringLiteral("Partial Cut"), QStringLiteral("Leave paper connected with partial cut"),
                               _partialCut, frame);
    column->addWidget(_partialCutRow);
    onToggled(_partialCut, this, [this](bool on) { _updateConfig(QStringLiteral("partial_cut"), on); });
    column->addWidget(switchRow(QStringLiteral("Cash Drawer Control"), QStringLiteral("Enable cash drawer opening"), _drawer, frame));
    onToggled(_drawer, this, [this](bool on) { _updateConfig(QStringLiteral("cash_drawer_kick"), on); });
    // Visible only while drawer control is on; showConfig() sees to that after each change.
    _drawerTest = new QPushButton(QStringLiteral("Test Cash Drawer"), frame);
    connect(_drawerTest, &QPushButton::clicked, this, &NativePrinterSetupScreen::_testCashDrawer);
    column->addWidget(_drawerTest);
    column->addWidget(choiceRow(QStringLiteral("Character Encoding"), {{"utf8", "utf8"}, {"ascii", "ascii"}, {"latin1", "latin1"}},
                                _encoding, frame));
    connect(_encoding, &QComboBox::activated, this, [this](int index) {
        _updateConfig(QStringLiteral("character_encoding"), json::from(_encoding->itemData(index).toString()));
    });
    return frame;
}

// The button removes nothing by itself: _clearPrinterPreferences() asks for confirmation first.
QWidget *NativePrinterSetupScreen::buildAdvancedCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = tintedCard(Theme::Role::Error, column, this);
    QLabel *heading = plainLabel(QStringLiteral("Advanced Options"), frame);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    _clear = new QPushButton(QStringLiteral("Clear All Printer Settings"), frame);
    fill(_clear, Theme::Role::ErrorFill);
    connect(_clear, &QPushButton::clicked, this, &NativePrinterSetupScreen::_clearPrinterPreferences);
    column->addWidget(_clear);
    return frame;
}

// A stand-by page that holds only a notice and a spinner; the move to the set-up screen starts in
// showEvent().
LocalPrinterManagerScreen::LocalPrinterManagerScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LocalPrinterManagerScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleBar(this, QStringLiteral("Redirecting...")).bar);
    layout->addStretch();
    layout->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 40, this), 0, Qt::AlignHCenter);
    QLabel *text = plainLabel(QStringLiteral("Redirecting to Native Printer Setup..."), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    QLabel *note = printingui::mutedLabel(QStringLiteral("This screen has been replaced with the new Native Printer Setup."), this);
    note->setAlignment(Qt::AlignCenter);
    QFont small = note->font();
    // Sized relative to the font in use: 10 points become 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    layout->addWidget(note);
    layout->addStretch();
}

// A widget can be shown more than once, for example after being hidden, so _forwarded lets only
// the first show start the move.
void LocalPrinterManagerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_forwarded)
        return;
    _forwarded = true;
    // Put off until control is back in the event loop, because replacing the page here would take
    // it away while its own show event is still being handled. With this as context, the call is
    // dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // By the time the timer fires the user may have moved on; replacing then would swap out a
        // different page.
        if (Navigator *navigator = Navigator::of(this); navigator && navigator->currentPage() == this)
            navigator->replace(new NativePrinterSetupScreen, QStringLiteral("native-printer-setup"));
    });
}
