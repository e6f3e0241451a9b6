#pragma once
// What a printer screen shows while it scans the network, which can take minutes on a busy
// subnet: a bar of the addresses tried, how many printers answered, and "Cancel Scan", which ends
// the scan before its next ten addresses and keeps the printers it found.
#include <QWidget>
#include <memory>
#include "core/printing/PrinterDiscovery.h"

class QLabel;
class QProgressBar;
class QPushButton;

class ScanProgress : public QWidget {
    Q_OBJECT
public:
    explicit ScanProgress(QWidget *parent = nullptr);
    // A screen that goes away stops its scan: nobody is left to see what it finds.
    ~ScanProgress() override;

    // Shows itself for a new scan and gives the state the scan reports to and reads its stop from.
    std::shared_ptr<printing::DiscoveryScan> begin();
    // The scan ended: hidden again.
    void end();

    QProgressBar *bar() const { return m_bar; }
    QLabel *countText() const { return m_count; }
    QPushButton *stopButton() const { return m_stop; }

private:
    void showScan();

    std::shared_ptr<printing::DiscoveryScan> m_scan;
    QProgressBar *m_bar;
    QLabel *m_count;
    QPushButton *m_stop;
};
