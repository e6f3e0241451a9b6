// The bank account page's statement import: the file picked (again, for an import whose outcome
// is not known and whose file is gone), read on a thread of its own, and sent as one write.
#include "screens/accounting/BankDetailsPage.h"

#include "api/accounting/Banking.h"
#include "core/AppError.h"
#include "core/accounting/StatementImport.h"
#include "platform/FilePicker.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"

#include <QLabel>
#include <QTimer>
#include <atomic>
#include <memory>

void BankDetailsPage::_importStatement()
{
    QCoro::connect(FilePickers::instance().pickFile(this, accounting::statementPickerExtensions()), this,
                   [this](std::optional<QString> picked) {
                       if (picked)
                           importFile(*picked);
                   });
}

void BankDetailsPage::pickAgain()
{
    QCoro::connect(FilePickers::instance().pickFile(this, accounting::statementPickerExtensions()), this,
                   [this](std::optional<QString> picked) {
                       if (picked)
                           importFile(*picked, true);
                   });
}

void BankDetailsPage::importFile(const QString &path, bool again)
{
    // A file read to send an import again whose outcome is not known: its failure is the file's,
    // and says nothing of the import, which may be done.
    const QString failurePrefix = again ? tr("The statement file could not be read: ") : QStringLiteral("Error importing statement: ");
    // A large statement is read on a thread of its own while the page says how far it has come.
    auto percent = std::make_shared<std::atomic<int>>(0);
    disconnect(_readingProgress, nullptr, this, nullptr);
    connect(_readingProgress, &QTimer::timeout, this, [this, percent] {
        _loadingCaption->setText(tr("Reading the statement… %1 %").arg(percent->load(std::memory_order_relaxed)));
    });
    // The body is begun here, where the session is read, and completed where the file is read.
    const QByteArray bodyStart = api::accounting::importBodyStart(accountId());
    if (_tasks->isBusy(ReadFile))
        return;
    // Marked before the reading starts: a file refused at once is told before `exclusive`
    // returns, and its failure must find the page already reading to clear it.
    setLoading(true);
    _loadingCaption->setText(tr("Reading the statement…"));
    _readingProgress->start();
    _tasks->exclusive<accounting::StatementUpload>(
        ReadFile, [path, percent, bodyStart] { return accounting::readStatementUpload(path, percent, bodyStart); },
        [this, again](accounting::StatementUpload read) {
            if (again)
                sendStatementAgain(std::move(read.body), std::move(read.summary));
            else
                sendStatement(std::move(read.body), std::move(read.summary));
        },
        [this, failurePrefix, again](const std::exception &e) {
            setLoading(false);
            MessageBar::show(this, failurePrefix + errorText(e), again ? MessageBar::Kind::Info : MessageBar::Kind::Error);
        });
}

void BankDetailsPage::sendStatement(QByteArray body, Json summary)
{
    _readingProgress->stop();
    _loadingCaption->setText(tr("Sending the statement…"));
    const bool sent = _writes->send<QString>(Import, api::accounting::importWrite(accountId(), std::move(body), std::move(summary)),
                                             imported(), importFailed());
    if (!sent)
        setLoading(false);
}

void BankDetailsPage::sendStatementAgain(QByteArray body, Json summary)
{
    _readingProgress->stop();
    api::Write<QString> write = api::accounting::importWrite(accountId(), std::move(body), std::move(summary));
    const std::optional<api::Pending> pending = write.store().pending(write.decl(), write.record());
    // Only the statement that went out goes again: another file is another import, never this one.
    if (pending && !outcome::sameSent(write.look().content, pending->sent, write.body())) {
        setLoading(false);
        MessageBar::show(this, tr("This file is not the statement that was sent: pick that statement's file, or say it was not imported."),
                         MessageBar::Kind::Info);
        return;
    }
    _loadingCaption->setText(tr("Sending the statement…"));
    _writes->setSendAgainInstead(nullptr);
    if (!_writes->sendAgain<QString>(Import, std::move(write), imported(), importFailed()))
        setLoading(false);
}

std::function<void(QString)> BankDetailsPage::imported()
{
    return [this](QString message) {
        MessageBar::showSuccess(this, message);
        _loadAccountDetails();
    };
}

PageTasks::ErrorHandler BankDetailsPage::importFailed()
{
    return [this](const std::exception &e) {
        setLoading(false);
        MessageBar::showError(this, QStringLiteral("Error importing statement: ") + errorText(e));
    };
}
