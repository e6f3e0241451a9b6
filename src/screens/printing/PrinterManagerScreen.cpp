/*
 * Runs the page where receipt printers are scanned and tested and the receipt text is edited. The
 * constructor builds the widgets behind a loading view and starts a session load, whose answer
 * goes through finishLoading to fill the text fields and reveal the page. The flag _native picks
 * the service for a scan, test page or drawer pulse: _nativeService when on, _channel when off.
 * Results become Json entries in _printers, and showPrinters has to follow a change of that list.
 * Slow work runs through _tasks under a kind from Task. Edits stay in the fields and in _config
 * until a save method stores them.
 */
#include "screens/printing/PrinterManagerScreen.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "core/printing/PrinterEntry.h"
#include "core/printing/ReceiptTemplate.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/TitleBar.h"
#include "screens/printing/NativePrinterSetupScreen.h"
#include "screens/printing/PrinterManagerDialogs.h"
#include "screens/printing/PrinterRows.h"
#include "screens/printing/ScanProgress.h"
#include "screens/printing/ReceiptTestDialog.h"
#include "services/NativePrinterService.h"
#include "services/PrinterService.h"
#include "services/ReceiptPrinter.h"

#include <QCheckBox>
#include <QDebug>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kEllipsisVertical = 0xF142;

// The session refresh brings the organisation whose details head the receipt.
QCoro::Task<std::optional<Json>> refreshPrinterManagerSession(QPointer<QObject> origin)
{
    // The temporary StandardOrg lives in the coroutine frame until the awaited call has finished.
    // The origin is held as a QPointer, which turns null if the screen is destroyed in the
    // meantime.
    co_return co_await StandardOrg(origin).loadUserData();
}

// What was stored by "Save Configuration", else the options the manager opens with.
Json storedManagerConfig()
{
    // Text that does not parse, or that parses to something other than an object, such as an
    // array, counts as nothing stored, so _config starts as an object whenever the initial options
    // are one.
    const std::optional<Json> stored = json::parse(printing::managerConfigKey.get().toUtf8());
    return stored && stored->is_object() ? *stored : printing::managerInitialConfig();
}

// Gives the template written by _saveReceiptTemplate, or nothing when it cannot be used whole.
// Both parts must be strings. An empty string passes, so a template saved with a blank footer
// still wins over the one made from the organisation.
std::optional<Json> storedTemplate()
{
    const std::optional<Json> stored = json::parse(printing::receiptTemplateKey.get().toUtf8());
    if (stored && json::at(*stored, "header").is_string() && json::at(*stored, "footer").is_string())
        return stored;
    return std::nullopt;
}

std::vector<Json> entriesOf(const QList<NativePrinterDevice> &printers)
{
    std::vector<Json> entries;
    for (const NativePrinterDevice &printer : printers)
        entries.push_back(printing::entryFromDevice(printer));
    return entries;
}
} // namespace

// Delegates to the constructor below with the shared service instances. Both services are kept as
// references, so whatever is passed there has to outlive the screen.
PrinterManagerScreen::PrinterManagerScreen(QWidget *parent)
    : PrinterManagerScreen(NativePrinterService::instance(), PrinterService::instance(), parent)
{
}

PrinterManagerScreen::PrinterManagerScreen(NativePrinterService &native, PrinterService &channel, QWidget *parent)
    : QWidget(parent), _nativeService(native), _channel(channel), _tasks(new PageTasks(this)),
      _native(printing::useNativePrinters.get()), _config(storedManagerConfig())
{
    setObjectName(QStringLiteral("PrinterManagerScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TitleBar bar = makeTitleBar(this, QStringLiteral("Printer Manager"));
    auto *menuButton = new QToolButton(bar.bar);
    menuButton->setIcon(Icons::icon(kEllipsisVertical));
    menuButton->setAccessibleName(QStringLiteral("More options"));
    menuButton->setToolTip(QStringLiteral("More options"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setFocusPolicy(Qt::StrongFocus);
    auto *menu = new QMenu(menuButton);
    // The navigator is looked up when the entry is picked, not while the page is being built,
    // since the screen may not have its place in the widget tree yet.
    menu->addAction(Icons::icon(Icons::Print), QStringLiteral("Local Printers"), this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new LocalPrinterManagerScreen, QStringLiteral("local-printer-manager"));
    });
    menuButton->setMenu(menu);
    bar.row->addWidget(menuButton);
    layout->addWidget(bar.bar);

    // The order of the pages matters: index 0 is the loading view and index 1 the scrolled
    // content, and the load callbacks reveal the content with setCurrentIndex(1).
    _body = new QStackedWidget(this);
    auto *loading = loadingView(_body);
    _body->addWidget(loading);
    auto *scroll = new QScrollArea(_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // The receipt template and the printers come from this machine when the host cannot be
    // reached; the page says so.
    m_offline = new OfflineNote(content);
    connect(m_offline, &OfflineNote::retryRequested, this, &PrinterManagerScreen::_loadPrinterConfig);
    column->addWidget(m_offline);
    column->addWidget(buildPlatformCard());
    column->addWidget(buildTemplateCard());
    column->addWidget(buildConfigCard());
    column->addWidget(buildPrintersCard());
    column->addStretch();
    scroll->setWidget(content);
    _body->addWidget(scroll);
    layout->addWidget(_body, 1);

    // A test page's row is busy until its task ends, whichever way it ends.
    connect(_tasks, &PageTasks::busyChanged, this, [this](int kind, bool busy) {
        // Just the end of a test page is handled here. The start is marked by _testPrint itself,
        // and other kinds of task leave the row mark alone.
        if (kind == TestPrint && !busy)
            showTesting(QString());
    });

    // The network printers' state first, then the organisation.
    _nativeService.initialize();
    // This comes last because its callbacks write to the header and footer fields, the offline
    // note and _body, which must exist by then.
    _loadPrinterConfig();
}

QString PrinterManagerScreen::headerText() const { return _header->toPlainText(); }
QString PrinterManagerScreen::footerText() const { return _footer->toPlainText(); }

// Loads the session, at construction and again when the offline note asks for a retry. An empty
// reply is not an error here: the note is shown and finishLoading still runs with an empty
// organisation, so a stored template and the network printers appear without the host.
void PrinterManagerScreen::_loadPrinterConfig()
{
    _tasks->latest<std::optional<Json>>(
        Load, refreshPrinterManagerSession(this),
        [this](std::optional<Json> reply) {
            if (!reply)
                showOffline();
            else
                m_offline->hide();
            // Without a reply this is a null value. It is replaced by an empty object in the call
            // below, as is anything else that is not an object, so finishLoading can rely on
            // getting one.
            const Json organisation = reply ? json::at(*reply, "organisation") : Json();
            // The organisation's details are its own: the log names what arrived, not the values.
            QStringList keys;
            // The object test sits in the loop condition because key() has a meaning only for the
            // members of an object.
            for (auto it = organisation.begin(); organisation.is_object() && it != organisation.end(); ++it)
                keys << json::qstr(it.key());
            qDebug().noquote() << "Org Data: fields" << keys.join(QStringLiteral(", "));
            finishLoading(organisation.is_object() ? organisation : Json::object());
        },
        [this](const std::exception &e) {
            qDebug().noquote() << "Error loading the organisation:" << errorText(e);
            showOffline();
            _loading = false;
            _body->setCurrentIndex(1);
        });
}

void PrinterManagerScreen::showOffline()
{
    m_offline->showText(QStringLiteral("Offline: the organisation's details could not be loaded. The receipt template and the printers "
                                  "kept on this machine are shown."));
}

// Puts a load's answer on the page. The fields are filled before the stack switches, so the
// content is not seen half empty. With _native off the printer list is left alone, and a scan or
// an entry added by hand fills it.
void PrinterManagerScreen::finishLoading(const Json &organisation)
{
    _organisation = organisation;
    // A template saved before wins over the one made from the organisation.
    if (const std::optional<Json> saved = storedTemplate()) {
        _header->setPlainText(json::str(*saved, "header"));
        _footer->setPlainText(json::str(*saved, "footer"));
    } else {
        _header->setPlainText(printing::templateHeader(organisation));
        _footer->setPlainText(printing::templateFooter(organisation));
    }
    if (_native)
        _loadLocalPrinters();
    _loading = false;
    _body->setCurrentIndex(1);
    showNativeReady();
}

void PrinterManagerScreen::setNative(bool on)
{
    // The choice is stored at once, while the template and the options wait for their own save
    // methods. The constructor reads it back to start in the same mode.
    _native = on;
    setCheckedQuietly(_nativeSwitch, on);
    printing::useNativePrinters.set(on);
    // Turning it off keeps the list as it is.
    if (on)
        _loadLocalPrinters();
}

// Replaces the list with what the network printer service already knows. It starts no scan, so it
// can run on each load, on switching over and on the return from the set-up screen.
void PrinterManagerScreen::_loadLocalPrinters()
{
    const std::vector<Json> entries = entriesOf(_nativeService.getDiscoveredPrinters());
    _printers = QList<Json>(entries.begin(), entries.end());
    showPrinters();
    showNativeReady();
}

// Starts a scan with the service that _native selects. A finished scan replaces the list instead
// of adding to it, while a failed one leaves the earlier entries in place.
void PrinterManagerScreen::_scanForPrinters()
{
    if (_native) {
        // Tested before begin(), so that a second press during a scan does not start the progress
        // display afresh for a scan that is already running.
        if (_tasks->isBusy(Scan))
            return;
        MessageBar::show(this, QStringLiteral("Scanning for local printers..."));
        const auto progress = [](const QString &text) { qDebug().noquote() << "Native printer scan: " + text; };
        // The scan shows how far it got and can be stopped: it may take minutes.
        std::shared_ptr<printing::DiscoveryScan> scan = _scanProgress->begin();
        _tasks->exclusive<QList<NativePrinterDevice>>(
            Scan, [this, progress, scan] { return _nativeService.discoverNetworkPrinters(progress, scan); },
            [this, scan](QList<NativePrinterDevice> found) {
                // The progress display is ended on success and on failure alike, since otherwise
                // it would stay up after the scan is over.
                _scanProgress->end();
                const std::vector<Json> entries = entriesOf(found);
                _printers = QList<Json>(entries.begin(), entries.end());
                showPrinters();
                showNativeReady();
                // A stopped scan arrives here too, with the printers found so far. The shared scan
                // object is still held by this callback, so its flag can be read. Stopped after
                // two finds, the message is "Scan cancelled. Found 2 native printer(s)".
                MessageBar::show(this, (scan->stopped ? QStringLiteral("Scan cancelled. ") : QString())
                                           + QStringLiteral("Found %1 native printer(s)").arg(found.size()));
            },
            [this](const std::exception &e) {
                _scanProgress->end();
                MessageBar::showError(this, QStringLiteral("Local scan failed: ") + errorText(e));
            });
        return;
    }
    MessageBar::show(this, QStringLiteral("Scanning for printers..."));
    _tasks->exclusive<QList<Json>>(
        Scan, [this] { return _channel.scanPrinters(); },
        [this](QList<Json> found) {
            // Taken once before the loop, so that the entries of one scan carry the same time.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            _printers.clear();
            for (const Json &printer : found)
                _printers << printing::entryFromChannel(printer, now);
            showPrinters();
            // Only what the host listed is counted.
            MessageBar::show(this, QStringLiteral("Found %1 printer(s)").arg(_printers.size()));
        },
        [this](const std::exception &e) { MessageBar::show(this, QStringLiteral("Scan failed: ") + errorText(e)); });
}

// Leads from a row's entry back to the device that the network printer service works with. It
// looks in the service's current list, not in _printers, so a row can be listed here and still
// give nothing.
std::optional<NativePrinterDevice> PrinterManagerScreen::nativePrinter(const QString &id) const
{
    for (const NativePrinterDevice &printer : _nativeService.getDiscoveredPrinters())
        if (printer.id == id)
            return printer;
    return std::nullopt;
}

void PrinterManagerScreen::_testPrint(const Json &entry)
{
    const QString id = json::str(entry, "id");
    // One test page runs at a time, whichever printer it is for. The check precedes showTesting,
    // because otherwise a press on a second row would move the busy mark away from the printer
    // still being tested.
    if (_tasks->isBusy(TestPrint))
        return;
    // Busy at once, before the print system is asked: marked before the task starts, since an
    // answer that comes at once ends it before `exclusive` returns.
    showTesting(id);
    if (_native) {
        const std::optional<NativePrinterDevice> printer = nativePrinter(id);
        if (!printer) {
            MessageBar::showError(this, QStringLiteral("Print test failed: Printer not found"));
            return;
        }
        // The device is copied into the task's function, as the local optional ends with this
        // method.
        _tasks->exclusive<bool>(TestPrint, [this, p = *printer] { return _nativeService.testPrinter(p); },
                                [this, entry](bool printed) { reportPrint(printed, entry); });
        return;
    }
    _tasks->exclusive<bool>(TestPrint, [this, id] { return _channel.testPrint(id); },
                            [this, entry](bool printed) { reportPrint(printed, entry); });
}

void PrinterManagerScreen::showTesting(const QString &id)
{
    _testingId = id;
    // A repaint is enough, because PrinterRows asks for a row's look again whenever it paints. The
    // pointer is null until the list has been created.
    if (_rows)
        _rows->viewport()->update();
}

void PrinterManagerScreen::reportPrint(bool printed, const Json &entry)
{
    if (printed)
        MessageBar::showSuccess(this, QStringLiteral("Test print sent to ") + json::str(entry, "name"));
    else
        MessageBar::showError(this, QStringLiteral("Test print failed"));
}

void PrinterManagerScreen::_testCashDrawer(const Json &entry)
{
    const QString id = json::str(entry, "id");
    // Shared by both services. A false answer means the call ended without an exception but the
    // drawer did not open.
    const auto report = [this](bool opened) {
        if (opened)
            MessageBar::showSuccess(this, QStringLiteral("Cash drawer opened"));
        else
            MessageBar::showError(this, QStringLiteral("Cash drawer failed to open"));
    };
    if (_native) {
        const std::optional<NativePrinterDevice> printer = nativePrinter(id);
        if (!printer) {
            MessageBar::showError(this, QStringLiteral("Cash drawer test failed: Printer not found"));
            return;
        }
        _tasks->exclusive<bool>(Drawer, [this, p = *printer] { return _nativeService.openCashDrawer(p); }, report);
        return;
    }
    _tasks->exclusive<bool>(Drawer, [this, id] { return _channel.openCashDrawer(id); }, report);
}

void PrinterManagerScreen::_addPrinterManually()
{
    auto *dialog = new AddPrinterDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the entry is added from the signal. Reading the dialog here is
    // still valid: closing deletes it through deleteLater, after this handler has run.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        _printers << printing::entryFromChannel(dialog->record(), QDateTime::currentMSecsSinceEpoch());
        showPrinters();
    });
    dialog->open();
}

void PrinterManagerScreen::_openLocalPrinterSetup()
{
    // Looked up before the set-up screen is created, as that screen has no parent yet and would be
    // left without an owner if there were nowhere to push it.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto *setup = new NativePrinterSetupScreen(_nativeService);
    // Back from the set-up screen, the list shows what it changed.
    connect(setup, &QObject::destroyed, this, [this] {
        showNativeReady();
        if (_native)
            _loadLocalPrinters();
    });
    navigator->push(setup, QStringLiteral("native-printer-setup"));
}

// Stores the two fields under the names and as the strings that storedTemplate looks for. The
// write happens at once and a failure is reported at once. Just the success message waits half a
// second, and it is dropped if the screen is gone by then.
void PrinterManagerScreen::_saveReceiptTemplate()
{
    Json saved = Json::object();
    saved["header"] = json::from(headerText());
    saved["footer"] = json::from(footerText());
    if (!printing::receiptTemplateKey.set(QString::fromUtf8(json::dump(saved)))) {
        MessageBar::showError(this, QStringLiteral("Failed to save template"));
        return;
    }
    QTimer::singleShot(500, this, [this] { MessageBar::showSuccess(this, QStringLiteral("Receipt template saved")); });
}

// Writes the whole of _config, not single options. storedManagerConfig reads it back the next time
// the screen is constructed.
void PrinterManagerScreen::_savePrinterConfig()
{
    if (printing::managerConfigKey.set(QString::fromUtf8(json::dump(_config))))
        MessageBar::showSuccess(this, QStringLiteral("Printer configuration saved"));
    else
        MessageBar::showError(this, QStringLiteral("Failed to save configuration"));
}

// Shows the text as it stands in the fields, saved or not. The organisation is an empty object
// until a load has delivered one.
void PrinterManagerScreen::_previewReceipt()
{
    auto *dialog = new ReceiptPreviewDialog(headerText(), footerText(), _organisation, QDateTime::currentDateTime(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PrinterManagerScreen::_runPrintTest()
{
    // The dialog belongs to this screen and closes with it.
    ReceiptPrintTest::showTestDialog(this);
}
