/*
 * Shows the progress of one network scan through a state object shared with whoever runs it.
 * begin() creates that state and hands it out; the scan updates its counters and calls moved,
 * which redraws the bar and the text. The stop flag travels the other way, set by the button or
 * the destructor for the scan to read. end() lets go of the state and hides the widget.
 */
#include "screens/printing/ScanProgress.h"

#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ScanProgress::ScanProgress(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scanProgress"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("scanBar"));
    m_bar->setAccessibleName(QStringLiteral("Addresses scanned"));
    m_bar->setTextVisible(false);
    row->addWidget(m_bar, 1);
    m_stop = new QPushButton(Icons::icon(Icons::Stop), QStringLiteral("Cancel Scan"), this);
    m_stop->setObjectName(QStringLiteral("cancelScan"));
    m_stop->setAccessibleName(m_stop->text());
    row->addWidget(m_stop);
    column->addLayout(row);
    m_count = plainLabel(QString(), this);
    m_count->setObjectName(QStringLiteral("scanCount"));
    m_count->setWordWrap(true);
    column->addWidget(m_count);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // The click just raises the flag. The button stays disabled until the next begin()
        // restores it.
        if (!m_scan)
            return;
        m_scan->stop = true;
        m_stop->setEnabled(false);
        m_stop->setText(QStringLiteral("Cancelling..."));
    });
    hide();
}

ScanProgress::~ScanProgress()
{
    if (m_scan)
        m_scan->stop = true;
}

std::shared_ptr<printing::DiscoveryScan> ScanProgress::begin()
{
    m_scan = std::make_shared<printing::DiscoveryScan>();
    // The scan may outlive the screen: it reports only while this is there.
    QPointer<ScanProgress> self(this);
    m_scan->moved = [self] {
        if (self)
            self->showScan();
    };
    m_stop->setEnabled(true);
    m_stop->setText(QStringLiteral("Cancel Scan"));
    showScan();
    show();
    return m_scan;
}

// The scan may still hold the state, so its callback is removed first: a late report would
// otherwise reach showScan() when m_scan is null.
void ScanProgress::end()
{
    if (m_scan)
        m_scan->moved = nullptr;
    m_scan.reset();
    hide();
}

// Needs a current scan, as m_scan is dereferenced unchecked.
void ScanProgress::showScan()
{
    const printing::DiscoveryScan &scan = *m_scan;
    // Until the subnet is known the bar only says the scan is busy.
    m_bar->setRange(0, scan.total);
    m_bar->setValue(scan.scanned);
    const QString text = scan.total == 0
        ? QStringLiteral("Looking for the network...")
        : QStringLiteral("Scanned %1 of %2 addresses, %3 printer(s) found").arg(scan.scanned).arg(scan.total).arg(scan.found);
    m_count->setText(text);
    // The bar draws no text of its own, so a screen reader gets the count from here.
    m_bar->setAccessibleDescription(text);
}
