/*
 * Runs the printer set-up page: finding, adding, choosing, testing and removing printers, and
 * editing the print settings. The screen keeps its own copies of the service's printers, selection
 * and configuration, and the show methods paint the cards from those copies. An action changes the
 * service, updates the copies and then calls the show methods concerned. Scans, test prints,
 * drawer tests and manual adding go through PageTasks under separate kinds, with their results
 * handled in callbacks. The cards must exist before _loadData() first paints them.
 */
#include "screens/printing/NativePrinterSetupScreen.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/printing/PrinterConfigStore.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/TitleBar.h"
#include "screens/printing/AddNativePrinterDialog.h"
#include "screens/printing/PrinterRows.h"
#include "screens/printing/ScanProgress.h"
#include "screens/printing/PrintingWidgets.h"
#include "services/NativePrinterService.h"

#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

using namespace printingui;

namespace {

// A question with "Cancel" and a red confirming button; it deletes itself once closed.
QMessageBox *confirmation(QWidget *parent, const QString &title, const QString &question, const QString &confirm,
                          QPushButton *&confirmButton)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, title, question, QMessageBox::NoButton, parent);
    // Printer names end up in the question, and plain text keeps markup in a name from being
    // interpreted.
    box->setTextFormat(Qt::PlainText);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Handed back so that the caller can attach the work to this button's click; the box is opened
    // without blocking and returns no answer.
    confirmButton = box->addButton(confirm, QMessageBox::AcceptRole);
    fill(confirmButton, Theme::Role::ErrorFill);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace

NativePrinterSetupScreen::NativePrinterSetupScreen(QWidget *parent)
    : NativePrinterSetupScreen(NativePrinterService::instance(), parent)
{
}

NativePrinterSetupScreen::NativePrinterSetupScreen(NativePrinterService &service, QWidget *parent)
    : QWidget(parent), _service(service), _tasks(new PageTasks(this))
{
    setObjectName(QStringLiteral("NativePrinterSetupScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleBar(this, QStringLiteral("Native Printer Setup")).bar);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(buildStatusCard());
    column->addWidget(buildDiscoveryCard());
    column->addWidget(buildPrintersCard());
    column->addWidget(buildConfigCard());
    column->addWidget(buildAdvancedCard());
    column->addStretch();
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    // The scan button and spinner follow the task's busy state; changes of the other kinds leave
    // them alone.
    connect(_tasks, &PageTasks::busyChanged, this, [this](int kind) {
        if (kind == Scan)
            showScanning();
    });
    _loadData();
}

std::optional<NativePrinterDevice> NativePrinterSetupScreen::printerOf(const Json &row) const
{
    return NativePrinterDevice::fromJson(row);
}

bool NativePrinterSetupScreen::isScanning() const { return _tasks->isBusy(Scan); }
QString NativePrinterSetupScreen::scanStatus() const { return _scanStatus; }
// Repeats the titles of the two status cards, so the wording must be kept equal to that in
// buildStatusCard().
QString NativePrinterSetupScreen::statusTitle() const
{
    return _selectedPrinter ? QStringLiteral("Printer Ready") : QStringLiteral("No Printer Selected");
}

// Also run after the settings are cleared. All three copies are taken before anything is painted,
// because showPrinters() reads the selection as well as the list.
void NativePrinterSetupScreen::_loadData()
{
    _service.initialize();
    _printers = _service.getDiscoveredPrinters();
    _selectedPrinter = _service.selectedPrinter();
    _config = _service.getConfig();
    showPrinters();
    showConfig();
    showStatus();
}

void NativePrinterSetupScreen::showPrinters()
{
    _printersHeading->setText(QStringLiteral("Discovered Printers (%1)").arg(_printers.size()));
    std::vector<Json> rows;
    rows.reserve(size_t(_printers.size()));
    for (const NativePrinterDevice &printer : _printers)
        rows.push_back(printer.toJson());
    _rows->setPrinters(std::move(rows));
    // An empty id stands for no selection. It is set again here because the rows have just been
    // replaced.
    _rows->setSelectedId(_selectedPrinter ? _selectedPrinter->id : QString());
    _printersBody->setCurrentIndex(_printers.isEmpty() ? 0 : 1);
    // A stacked widget asks for the room of its largest page, so the height is fixed to the page
    // on show. The list's height is read after its rows are set.
    _printersBody->setFixedHeight(_printers.isEmpty() ? _printersBody->widget(0)->sizeHint().height()
                                                      : _rows->height());
}

void NativePrinterSetupScreen::showConfig()
{
    // A key the stored configuration lacks shows its fallback.
    const auto flag = [this](const char *key, bool fallback) {
        // Only a real JSON boolean counts: a stored 1 or "true" gives the fallback, just like a
        // missing key.
        const Json &value = json::at(_config, key);
        return value.is_boolean() ? value.get<bool>() : fallback;
    };
    chooseValue(_paperSize, json::str(_config, "paper_size"), QStringLiteral("80mm"));
    // Set quietly, since an ordinary toggle would call _updateConfig(), which comes back to this
    // method.
    setCheckedQuietly(_autoCut, flag("auto_cut", true));
    setCheckedQuietly(_partialCut, flag("partial_cut", false));
    // Read from the switch, so it has to follow the line that sets it; the drawer test button
    // below depends on its switch in the same way.
    _partialCutRow->setVisible(_autoCut->isChecked());
    setCheckedQuietly(_drawer, flag("cash_drawer_kick", true));
    _drawerTest->setVisible(_drawer->isChecked());
    chooseValue(_encoding, json::str(_config, "character_encoding"), QStringLiteral("utf8"));
}

void NativePrinterSetupScreen::showStatus()
{
    _statusCards->setCurrentIndex(_selectedPrinter ? 1 : 0);
    _readyName->setText(_selectedPrinter ? _selectedPrinter->name : QString());
    _rows->setSelectedId(_selectedPrinter ? _selectedPrinter->id : QString());
}

// The status text is shown whenever it is not empty, so the result of a scan stays readable after
// the button is free again.
void NativePrinterSetupScreen::showScanning()
{
    const bool scanning = isScanning();
    _scan->setEnabled(!scanning);
    _scan->setText(scanning ? QStringLiteral("Scanning...") : QStringLiteral("Scan Network"));
    _scanIndicator->setVisible(scanning);
    _scanStatusLabel->setText(_scanStatus);
    _scanStatusLabel->setVisible(!_scanStatus.isEmpty());
}

// Changes the screen's copy and sends the service only the one key, for example {"auto_cut":
// false}. The redraw then updates what depends on it, here hiding the partial cut row.
void NativePrinterSetupScreen::_updateConfig(const QString &key, const Json &value)
{
    _config[key.toStdString()] = value;
    Json change = Json::object();
    change[key.toStdString()] = value;
    _service.updateConfig(change);
    showConfig();
}

void NativePrinterSetupScreen::_scanForPrinters()
{
    // Progress reaches the screen only while it is open; the scan itself runs on without it.
    QPointer<NativePrinterSetupScreen> screen(this);
    // The callback holds a guarded pointer, which turns null when the screen is destroyed, so late
    // progress is dropped.
    const auto progress = [screen](const QString &text) {
        if (!screen)
            return;
        screen->_scanStatus = text;
        screen->showScanning();
    };
    // Must come before begin(), or a second request would restart the progress display of the scan
    // already running.
    if (isScanning())
        return;
    _scanStatus = QStringLiteral("Starting network scan...");
    // The scan shows how far it got and can be stopped: it may take minutes.
    std::shared_ptr<printing::DiscoveryScan> scan = _scanProgress->begin();
    // The scan object is shared by the progress display, the search and the result handler, which
    // reads stopped from it to choose the closing message.
    _tasks->exclusive<QList<NativePrinterDevice>>(
        Scan, [this, progress, scan] { return _service.discoverNetworkPrinters(progress, scan); },
        [this, scan](QList<NativePrinterDevice> found) {
            _scanProgress->end();
            // The list becomes exactly what the search returned, also after a cancelled scan.
            _printers = found;
            _scanStatus = (scan->stopped ? QStringLiteral("Scan cancelled. Found %1 printer(s)")
                                         : QStringLiteral("Scan complete. Found %1 printer(s)"))
                              .arg(found.size());
            showPrinters();
            showScanning();
            // The first printer found is selected only when there is no selection yet; an existing
            // choice is left as it is.
            if (!found.isEmpty() && !_selectedPrinter)
                _selectPrinter(found.first());
        });
    // Shows the starting message at once, without waiting for the first progress report.
    showScanning();
}

// The list itself is unchanged, so showStatus() is enough: it switches the card and moves the mark
// in the rows.
void NativePrinterSetupScreen::_selectPrinter(const NativePrinterDevice &printer)
{
    _selectedPrinter = printer;
    _service.setSelectedPrinter(printer);
    showStatus();
    MessageBar::show(this, QStringLiteral("Selected printer: ") + printer.name);
}

void NativePrinterSetupScreen::_testPrinter(const NativePrinterDevice &printer)
{
    // The printer is captured by value, because the caller's object may be gone before the test
    // ends.
    _tasks->exclusive<bool>(TestPrint, [this, printer] { return _service.testPrinter(printer); }, [this](bool printed) {
        if (printed)
            MessageBar::showSuccess(this, QStringLiteral("Test print successful!"));
        else
            MessageBar::showError(this, QStringLiteral("Test print failed"));
    });
}

void NativePrinterSetupScreen::_testCashDrawer()
{
    if (!_selectedPrinter) {
        MessageBar::show(this, QStringLiteral("Please select a printer first"));
        return;
    }
    // A copy, so choosing another printer or removing this one meanwhile does not change which
    // drawer is opened.
    const NativePrinterDevice printer = *_selectedPrinter;
    _tasks->exclusive<bool>(Drawer, [this, printer] { return _service.openCashDrawer(printer); }, [this](bool opened) {
        if (opened)
            MessageBar::showSuccess(this, QStringLiteral("Cash drawer opened!"));
        else
            MessageBar::showError(this, QStringLiteral("Cash drawer failed to open"));
    });
}

void NativePrinterSetupScreen::_removePrinter(const NativePrinterDevice &printer)
{
    QPushButton *remove = nullptr;
    QMessageBox *box = confirmation(this, QStringLiteral("Remove Printer"),
                                    QStringLiteral("Are you sure you want to remove \"%1\"?").arg(printer.name),
                                    QStringLiteral("Remove"), remove);
    // The click comes after this method has returned, so the handler keeps its own copy of the
    // printer.
    connect(remove, &QPushButton::clicked, this, [this, printer] {
        _service.removePrinter(printer.id);
        _printers = _service.getDiscoveredPrinters();
        // The selection is cleared only if it was this printer, and before showPrinters(), which
        // marks the selected row.
        if (_selectedPrinter && _selectedPrinter->id == printer.id)
            _selectedPrinter.reset();
        showPrinters();
        showStatus();
        MessageBar::show(this, QStringLiteral("Removed printer: ") + printer.name);
    });
    box->open();
}

void NativePrinterSetupScreen::_addManualPrinter()
{
    auto *dialog = new AddNativePrinterDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The fields are read while accepted is being handled, when the dialog still exists; it is
    // deleted only after closing.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { addPrinter(dialog->printer()); });
    dialog->open();
}

// On success the list is fetched again but the selection stays as it was. If the service throws,
// only the error is shown and the list on screen is not touched.
void NativePrinterSetupScreen::addPrinter(const ManualPrinter &printer)
{
    // A network printer is sent a test page first, which may take up to the connection limit.
    _tasks->exclusive<NativePrinterDevice>(
        Add,
        [this, printer] { return _service.addManualPrinter(printer.name, printer.address, printer.type, printer.port, printer.model); },
        [this](NativePrinterDevice added) {
            _printers = _service.getDiscoveredPrinters();
            showPrinters();
            MessageBar::show(this, QStringLiteral("Added printer: ") + added.name);
        },
        [this](const std::exception &e) { MessageBar::showError(this, QStringLiteral("Error adding printer: ") + errorText(e)); });
}

void NativePrinterSetupScreen::_clearPrinterPreferences()
{
    QPushButton *clear = nullptr;
    QMessageBox *box = confirmation(
        this, QStringLiteral("Clear Printer Settings"),
        QStringLiteral("This will remove all discovered printers and reset configuration to defaults. Are you sure?"),
        QStringLiteral("Clear All"), clear);
    connect(clear, &QPushButton::clicked, this, [this] {
        // The stored keys go first; _loadData() then initialises the service again and repaints
        // every card from what it reports.
        printing::configKey.remove();
        printing::selectedKey.remove();
        printing::discoveredKey.remove();
        _loadData();
        MessageBar::showSuccess(this, QStringLiteral("All printer settings cleared"));
    });
    box->open();
}
