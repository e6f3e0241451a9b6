#pragma once
// The receipt print test: the facade's printer status, a basic test (one test receipt) and an
// advanced test (two receipts and the cash drawer), with their results listed line by line.
#include <QDialog>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

class PageTasks;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class ReceiptPrinter;

class ReceiptTestDialog : public QDialog {
    Q_OBJECT
public:
    // The pauses of the advanced test: after the simple receipt, and before the drawer.
    struct Pauses {
        std::chrono::milliseconds afterSimpleReceipt{2000};
        std::chrono::milliseconds beforeDrawer{1000};
    };
    static Pauses &pauses();  // tests shorten them

    explicit ReceiptTestDialog(ReceiptPrinter &printer, QWidget *parent = nullptr);

    QString statusText() const { return m_status; }
    QStringList results() const { return m_results; }
    bool isRunning() const { return m_running; }

    void _runBasicTest();
    void _runAdvancedTest();
    void refreshStatus();
    void clearResults();

private:
    template <typename T>
    void step(const std::function<QCoro::Task<T>()> &make, std::function<void(T)> done);
    void pause(std::chrono::milliseconds wait, std::function<void()> then);
    void start(const QString &errorPrefix);
    void finish();
    void addResult(const QString &line);
    void showResults();

    ReceiptPrinter &m_printer;
    PageTasks *m_tasks;
    QString m_status = QStringLiteral("Ready to test");
    QStringList m_results;
    bool m_running = false;
    QString m_errorPrefix;

    QLabel *m_statusLabel;
    QPushButton *m_basic;
    QPushButton *m_advanced;
    QStackedWidget *m_resultsStack;
    QListWidget *m_list;
};

namespace ReceiptPrintTest {
// Opens the test dialog over the screen and completes when it is closed.
QCoro::Task<void> showTestDialog(QWidget *context);
}
