#pragma once
// Network receipt printers: find them on the local network, add one by hand, choose the one the
// point of sale prints on, print a test page, pulse the drawer, remove printers, and set the
// paper, cut, drawer and encoding. Every change is stored at once through the network printer
// service; there is no save button. No route: other screens open it directly.
#include <QList>
#include <QWidget>
#include <optional>
#include "core/Json.h"
#include "core/printing/NativePrinterDevice.h"

class ChoiceBox;
class NativePrinterService;
class PageTasks;
class PrinterRows;
class QCheckBox;
class QLabel;
class ScanProgress;
class QPushButton;
class QStackedWidget;
struct ManualPrinter;

class NativePrinterSetupScreen : public QWidget {
    Q_OBJECT
public:
    explicit NativePrinterSetupScreen(QWidget *parent = nullptr);
    // Tests hand a service of their own.
    explicit NativePrinterSetupScreen(NativePrinterService &service, QWidget *parent = nullptr);

    const QList<NativePrinterDevice> &printers() const { return _printers; }
    const std::optional<NativePrinterDevice> &selectedPrinter() const { return _selectedPrinter; }
    const Json &config() const { return _config; }
    bool isScanning() const;
    QString scanStatus() const;
    QString statusTitle() const;

    PrinterRows *printerRows() const { return _rows; }
    QPushButton *scanButton() const { return _scan; }
    QPushButton *addButton() const { return _add; }
    ChoiceBox *paperSizeBox() const { return _paperSize; }
    QCheckBox *autoCutSwitch() const { return _autoCut; }
    QCheckBox *partialCutSwitch() const { return _partialCut; }
    QWidget *partialCutRow() const { return _partialCutRow; }
    QCheckBox *drawerSwitch() const { return _drawer; }
    QPushButton *drawerTestButton() const { return _drawerTest; }
    ChoiceBox *encodingBox() const { return _encoding; }
    QPushButton *clearButton() const { return _clear; }

    void _loadData();
    void _scanForPrinters();
    void _selectPrinter(const NativePrinterDevice &printer);
    void _testPrinter(const NativePrinterDevice &printer);
    void _testCashDrawer();
    void _removePrinter(const NativePrinterDevice &printer);
    void _addManualPrinter();
    void _updateConfig(const QString &key, const Json &value);
    void _clearPrinterPreferences();

private:
    enum Task { Scan, TestPrint, Drawer, Add };

    QWidget *buildStatusCard();
    QWidget *buildDiscoveryCard();
    QWidget *buildPrintersCard();
    QWidget *buildConfigCard();
    QWidget *buildAdvancedCard();
    void showPrinters();
    void showConfig();
    void showStatus();
    void showScanning();
    void addPrinter(const ManualPrinter &printer);
    std::optional<NativePrinterDevice> printerOf(const Json &row) const;

    NativePrinterService &_service;
    PageTasks *_tasks;
    QList<NativePrinterDevice> _printers;
    std::optional<NativePrinterDevice> _selectedPrinter;
    Json _config = Json::object();
    QString _scanStatus;

    QStackedWidget *_statusCards;
    QLabel *_readyName;
    QPushButton *_scan;
    QPushButton *_add;
    QWidget *_scanIndicator;
    QLabel *_scanStatusLabel;
    ScanProgress *_scanProgress = nullptr;
    QLabel *_printersHeading;
    QStackedWidget *_printersBody;
    PrinterRows *_rows;
    ChoiceBox *_paperSize;
    QCheckBox *_autoCut;
    QWidget *_partialCutRow;
    QCheckBox *_partialCut;
    QCheckBox *_drawer;
    QPushButton *_drawerTest;
    ChoiceBox *_encoding;
    QPushButton *_clear;
};

// Shows "Redirecting..." and replaces itself by the set-up screen once it is first shown, so
// that going back from the set-up screen returns to the screen before this one.
class LocalPrinterManagerScreen : public QWidget {
    Q_OBJECT
public:
    explicit LocalPrinterManagerScreen(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool _forwarded = false;
};
