#pragma once
// Where a manager looks after receipt printers: one printer list, from the host's printer channel
// or (with "Use Native Printers:") from the network printers; scanning, adding by hand, a test
// page and a drawer pulse on a listed printer; the receipt header and footer with a sample
// preview; the printer and customer display options; the network printer set-up and the print
// test. Only printers that exist are listed. The header, footer and options are kept in the
// preferences when saved. No route: the point of sale's configuration opens it.
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>
#include "core/Json.h"
#include "core/printing/NativePrinterDevice.h"
#include "screens/partials/OfflineNote.h"

class ChoiceBox;
class NativePrinterService;
class PageTasks;
class PrinterRows;
class PrinterService;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ScanProgress;

class PrinterManagerScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrinterManagerScreen(QWidget *parent = nullptr);
    // Tests hand services of their own.
    PrinterManagerScreen(NativePrinterService &native, PrinterService &channel, QWidget *parent = nullptr);

    bool isLoading() const { return _loading; }
    bool isNative() const { return _native; }
    const QList<Json> &printers() const { return _printers; }
    const Json &selectedEntry() const { return _selectedEntry; }
    const Json &config() const { return _config; }
    const Json &organisation() const { return _organisation; }
    QString headerText() const;
    QString footerText() const;

    PrinterRows *printerRows() const { return _rows; }
    ScanProgress *scanProgress() const { return _scanProgress; }
    // The control of an option by its key ("paper_size", "pole_display_enabled", ...).
    QWidget *optionControl(const QString &key) const { return _controls.value(key); }
    QPlainTextEdit *headerField() const { return _header; }
    QPlainTextEdit *footerField() const { return _footer; }
    QCheckBox *nativeSwitch() const { return _nativeSwitch; }
    QWidget *nativeReadyBadge() const { return _nativeReady; }

    void _loadPrinterConfig();
    void _scanForPrinters();
    void _loadLocalPrinters();
    void _testPrint(const Json &entry);
    void _testCashDrawer(const Json &entry);
    void _addPrinterManually();
    void _openLocalPrinterSetup();
    void _saveReceiptTemplate();
    void _previewReceipt();
    void _savePrinterConfig();
    void _runPrintTest();
    void setNative(bool on);
    void setConfig(const QString &key, const Json &value);

private:
    enum Task { Load, Scan, TestPrint, Drawer };

    QWidget *buildPlatformCard();
    // The row of the printer a test page is going to shows it busy; an empty id shows none.
    void showTesting(const QString &id);
    QWidget *buildTemplateCard();
    QWidget *buildConfigCard();
    QWidget *buildPrintersCard();
    void addSwitch(QVBoxLayout *column, const QString &key, const QString &title, const QString &subtitle, bool fallback);
    void addChoice(QVBoxLayout *column, const QString &key, const QString &label,
                   const QList<QPair<QString, QString>> &choices, const QString &fallback);
    void showConfig();
    // The organisation could not be loaded: the page works on what this machine kept.
    void showOffline();
    void showPrinters();
    void showNativeReady();
    void finishLoading(const Json &organisation);
    void reportPrint(bool printed, const Json &entry);
    // The first of the network printers with that id.
    std::optional<NativePrinterDevice> nativePrinter(const QString &id) const;

    NativePrinterService &_nativeService;
    PrinterService &_channel;
    PageTasks *_tasks;
    bool _loading = true;
    bool _native = false;
    QList<Json> _printers;
    Json _selectedEntry = Json::object();
    Json _config;
    Json _organisation = Json::object();

    QStackedWidget *_body;
    OfflineNote *m_offline;
    QPlainTextEdit *_header;
    QPlainTextEdit *_footer;
    QCheckBox *_nativeSwitch;
    QWidget *_nativeReady;
    QStackedWidget *_printersBody = nullptr;
    PrinterRows *_rows = nullptr;
    // The printer a test page is going to: its row says so until the print system has answered,
    // which for a printer that cannot be reached takes a while.
    QString _testingId;
    ScanProgress *_scanProgress = nullptr;
    // The option controls by key, and the rows shown only while another option is on.
    QHash<QString, QWidget *> _controls;
    QList<QPair<QWidget *, QString>> _dependentRows;
};
