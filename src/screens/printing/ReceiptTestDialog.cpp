/*
 * Runs the receipt printer's tests one asynchronous step at a time and lists how each one went. A
 * run opens with start(), goes through step() and pause(), whose callbacks launch whatever comes
 * next, and closes with finish(). m_running guards against a second run and, together with
 * m_results, decides which page of the stack is shown. The printer status is asked for separately,
 * under its own task key, so it can be refreshed while a test runs.
 */
#include "screens/printing/ReceiptTestDialog.h"
#include "core/AppError.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "services/ReceiptPrinter.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

namespace {
// Keys under which PageTasks files the work: the steps and pauses of a test share TestRun, while
// status queries have their own.
enum DialogTask { TestRun, StatusQuery };

Json advancedSimpleReceipt()
{
    Json item = Json::object();
    item["name"] = "Test Product";
    item["quantity"] = 1;
    item["price"] = 10.0;
    Json receipt = Json::object();
    receipt["receipt_number"] = "ADV-001";
    receipt["items"] = Json::array({item});
    receipt["total"] = 10.0;
    receipt["payment_method"] = "Cash";
    return receipt;
}

// The total agrees with the lines: 2 x 15.50 + 1 x 25.00 + 3 x 5.99 = 31.00 + 25.00 + 17.97 =
// 73.97. Change it along with the items.
Json advancedComplexReceipt()
{
    auto item = [](const char *name, int quantity, double price) {
        Json line = Json::object();
        line["name"] = name;
        line["quantity"] = quantity;
        line["price"] = price;
        return line;
    };
    Json receipt = Json::object();
    receipt["receipt_number"] = "ADV-002";
    receipt["header"] = "ADVANCED TEST RECEIPT\nMultiple Items\n================";
    receipt["items"] = Json::array({item("Product A", 2, 15.5), item("Product B", 1, 25.0),
                                    item("Product C (Discounted)", 3, 5.99)});
    receipt["total"] = 73.97;
    receipt["payment_method"] = "Card";
    receipt["cashier"] = "Test Cashier";
    receipt["footer"] = "Advanced test completed\nThank you for testing!";
    return receipt;
}

// Red for a failure, green for a pass, orange for a warning, else the text colour.
QColor resultColour(const QString &line)
{
    // The marks written into the result lines decide the colour, and the first match wins. A line
    // without one of the three, such as "Starting basic receipt test...", gets the text colour.
    if (line.contains(QStringLiteral("❌")))
        return Theme::color(Theme::Role::Error);
    if (line.contains(QStringLiteral("✅")))
        return Theme::color(Theme::Role::Success);
    if (line.contains(QStringLiteral("⚠️")))
        return Theme::color(Theme::Role::Warning);
    return Theme::color(Theme::Role::Text);
}
} // namespace

// One set of pauses is shared by all dialogs. The advanced test reads a value when it reaches that
// pause, so a change also reaches a run that hasn't got there yet.
ReceiptTestDialog::Pauses &ReceiptTestDialog::pauses()
{
    static Pauses pauses;
    return pauses;
}

// The printer is kept by reference and has to outlive the dialog. The task holder is the dialog's
// child and goes away with it.
ReceiptTestDialog::ReceiptTestDialog(ReceiptPrinter &printer, QWidget *parent)
    : QDialog(parent), m_printer(printer), m_tasks(new PageTasks(this))
{
    setWindowTitle(QStringLiteral("Receipt Print Test"));
    setAccessibleName(windowTitle());
    resize(440, 560);
    auto *column = new QVBoxLayout(this);

    auto *statusBox = new QFrame(this);
    // The name ties the style sheet to this frame, so the labels inside don't take on its
    // background.
    statusBox->setObjectName(QStringLiteral("statusBox"));
    statusBox->setStyleSheet(QStringLiteral("#statusBox { background: %1; border-radius: 6px; }").arg(Theme::css(Theme::Role::InfoSurface)));
    auto *statusRow = new QHBoxLayout(statusBox);
    auto *info = new QLabel(statusBox);
    info->setPixmap(Icons::pixmap(Icons::CircleInfo, Icons::Style::Solid, 18, Theme::color(Theme::Role::Info)));
    statusRow->addWidget(info);
    m_statusLabel = plainLabel(QString(), statusBox);
    m_statusLabel->setWordWrap(true);
    statusRow->addWidget(m_statusLabel, 1);
    auto *refresh = new QToolButton(statusBox);
    refresh->setIcon(Icons::icon(Icons::RotateRight));
    refresh->setToolTip(QStringLiteral("Refresh Status"));
    refresh->setAccessibleName(QStringLiteral("Refresh Status"));
    refresh->setFocusPolicy(Qt::StrongFocus);
    connect(refresh, &QToolButton::clicked, this, &ReceiptTestDialog::refreshStatus);
    statusRow->addWidget(refresh);
    column->addWidget(statusBox);

    auto *buttons = new QHBoxLayout;
    m_basic = new QPushButton(Icons::icon(Icons::Print), QStringLiteral("Basic Test"), this);
    m_basic->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 6px 12px; } QPushButton:focus { border: 2px solid palette(text); }")
                               .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
    m_advanced = new QPushButton(QStringLiteral("Advanced Test"), this);
    m_advanced->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 6px 12px; } QPushButton:focus { border: 2px solid palette(text); }")
                                  .arg(Theme::css(Theme::Role::InfoFill), Theme::css(Theme::Role::OnPrimary)));
    connect(m_basic, &QPushButton::clicked, this, &ReceiptTestDialog::_runBasicTest);
    connect(m_advanced, &QPushButton::clicked, this, &ReceiptTestDialog::_runAdvancedTest);
    buttons->addWidget(m_basic);
    buttons->addWidget(m_advanced);
    column->addLayout(buttons);

    QLabel *heading = plainLabel(QStringLiteral("Test Results:"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);

    m_resultsStack = new QStackedWidget(this);
    auto *running = new QWidget(m_resultsStack);
    auto *runningColumn = new QVBoxLayout(running);
    runningColumn->addStretch();
    runningColumn->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 36, running), 0, Qt::AlignHCenter);
    runningColumn->addWidget(plainLabel(QStringLiteral("Running test..."), running), 0, Qt::AlignHCenter);
    runningColumn->addStretch();
    QLabel *empty = plainLabel(QStringLiteral("No tests run yet.\nClick a test button to start."), m_resultsStack);
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    m_list = new QListWidget(m_resultsStack);
    m_list->setAccessibleName(QStringLiteral("Test Results"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(12);
    m_list->setFont(mono);
    // The order of these three calls fixes the page numbers showResults() uses: 0 running, 1
    // nothing run yet, 2 the list.
    m_resultsStack->addWidget(running);
    m_resultsStack->addWidget(empty);
    m_resultsStack->addWidget(m_list);
    // A stacked widget starts on the first page added, which here is the running one, so the empty
    // page has to be chosen.
    m_resultsStack->setCurrentIndex(1);
    column->addWidget(m_resultsStack, 1);

    auto *actions = new QDialogButtonBox(this);
    QPushButton *clear = actions->addButton(QStringLiteral("Clear Results"), QDialogButtonBox::ResetRole);
    QPushButton *close = actions->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    connect(clear, &QPushButton::clicked, this, &ReceiptTestDialog::clearResults);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(actions);

    // Shows the initial text until the first query answers. The query comes last because its
    // callback writes to the label made above.
    m_statusLabel->setText(QStringLiteral("Status: ") + m_status);
    refreshStatus();
}

// The member and the label change together, so statusText() gives what the dialog shows after the
// prefix.
void ReceiptTestDialog::refreshStatus()
{
    m_tasks->latest<QString>(StatusQuery, m_printer.getPrinterStatus(), [this](QString status) {
        m_status = status;
        m_statusLabel->setText(QStringLiteral("Status: ") + status);
    });
}

// Runs one stage of a test. An exception adds a line with the running test's prefix and ends the
// run; since later stages are launched from done, none of them starts after that.
template <typename T>
void ReceiptTestDialog::step(const std::function<QCoro::Task<T>()> &make, std::function<void(T)> done)
{
    m_tasks->exclusive<T>(TestRun, make, std::move(done), [this](const std::exception &e) {
        addResult(m_errorPrefix + errorText(e));
        finish();
    });
}

// Waits under the same key as the steps, so a pause counts as part of the run. If the wait itself
// fails, the run ends without a line of its own.
void ReceiptTestDialog::pause(std::chrono::milliseconds wait, std::function<void()> then)
{
    m_tasks->exclusive(TestRun, [wait]() -> QCoro::Task<void> { return QCoro::sleepFor(wait); }, std::move(then),
                       [this](const std::exception &) { finish(); });
}

// Opens a run: drops the previous lines, keeps the prefix for step() to use on an exception, and
// locks both test buttons. m_running has to be set before showResults(), which picks the running
// page by it.
void ReceiptTestDialog::start(const QString &errorPrefix)
{
    m_running = true;
    m_errorPrefix = errorPrefix;
    m_results.clear();
    m_list->clear();
    m_basic->setEnabled(false);
    m_advanced->setEnabled(false);
    showResults();
}

// Every way out of a run has to come through here, or the buttons stay disabled and the running
// page stays up. The flag is cleared first so that showResults() can move on to the list.
void ReceiptTestDialog::finish()
{
    m_running = false;
    m_basic->setEnabled(true);
    m_advanced->setEnabled(true);
    showResults();
}

// Keeps m_results and the visible list in step. The item appends itself to the list it is
// constructed with. During a run the running page stays in front, so the lines come into view when
// finish() is called.
void ReceiptTestDialog::addResult(const QString &line)
{
    m_results << line;
    auto *item = new QListWidgetItem(line, m_list);
    item->setForeground(resultColour(line));
    showResults();
}

// Running outranks the lines already gathered: a run with one line shows page 0, an idle dialog
// without lines page 1, and an idle dialog with three lines page 2.
void ReceiptTestDialog::showResults()
{
    m_resultsStack->setCurrentIndex(m_running ? 0 : m_results.isEmpty() ? 1 : 2);
}

// Leaves m_running alone, so clearing during a run removes the lines so far, and the stages still
// to come add theirs to the emptied list.
void ReceiptTestDialog::clearResults()
{
    m_results.clear();
    m_list->clear();
    showResults();
}

// Ends in one of three lines: passed, failed when testPrint() gives false, or the error prefix
// with the exception's text, added by step(). The guard covers direct calls, which a disabled
// button doesn't stop.
void ReceiptTestDialog::_runBasicTest()
{
    if (m_running)
        return;
    start(QStringLiteral("❌ Basic test ERROR: "));
    addResult(QStringLiteral("Starting basic receipt test..."));
    step<bool>([this] { return m_printer.testPrint(); }, [this](bool passed) {
        addResult(passed ? QStringLiteral("✅ Basic test PASSED") : QStringLiteral("❌ Basic test FAILED"));
        finish();
    });
}

// Goes through the simple receipt, a pause, the complex receipt, a pause and the cash drawer, each
// launched from the callback of the one before so that they can't overlap. A stage that gives
// false is listed and the run goes on; one that throws ends it. With the default pauses of 2000
// and 1000 ms a full run takes at least three seconds.
void ReceiptTestDialog::_runAdvancedTest()
{
    if (m_running)
        return;
    start(QStringLiteral("❌ Advanced test ERROR: "));
    addResult(QStringLiteral("Starting advanced receipt test..."));
    step<bool>([this] { return m_printer.printReceipt(advancedSimpleReceipt()); }, [this](bool simple) {
        addResult(simple ? QStringLiteral("✅ Simple receipt test PASSED") : QStringLiteral("❌ Simple receipt test FAILED"));
        pause(pauses().afterSimpleReceipt, [this] {
            step<bool>([this] { return m_printer.printReceipt(advancedComplexReceipt()); }, [this](bool complex) {
                addResult(complex ? QStringLiteral("✅ Complex receipt test PASSED")
                                  : QStringLiteral("❌ Complex receipt test FAILED"));
                pause(pauses().beforeDrawer, [this] {
                    addResult(QStringLiteral("Testing cash drawer..."));
                    step<bool>([this] { return m_printer.openCashDrawer(); }, [this](bool opened) {
                        // A drawer that doesn't open counts as a warning, so its line is orange
                        // rather than red, and the closing line follows either way.
                        addResult(opened ? QStringLiteral("✅ Cash drawer test PASSED")
                                         : QStringLiteral("⚠️ Cash drawer not available or failed"));
                        addResult(QStringLiteral("🎉 Advanced testing completed!"));
                        finish();
                    });
                });
            });
        });
    });
}

// open() returns at once, so the wait for closing is done by the co_await. The dialog deletes
// itself when closed, or goes with its parent, and the QPointer turns null in either case. The
// result is dropped: closing is what matters here.
QCoro::Task<void> ReceiptPrintTest::showTestDialog(QWidget *context)
{
    QPointer<ReceiptTestDialog> dialog = new ReceiptTestDialog(ReceiptPrinter::instance(), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await dialogResult(dialog.data());
}
