/*
 * Offers a text, and a file when one is given, in a modal dialog that can copy the text, mail it
 * or save a copy of the file. The buttons lead to finishWith, which records the answer and closes;
 * a failed mail launch or save shows a message and leaves the dialog open for another try.
 * shareThroughDialog creates the dialog, opens it and suspends until its result arrives, then
 * turns Accepted into true and anything else into false.
 */
#include "screens/partials/ShareDialog.h"

#include "platform/FilePicker.h"
#include "platform/UrlLauncher.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {
QUrl shareMailLink(const QString &subject, const QString &text)
{
    // Percent-encoded whole, so no character of the text can start another parameter.
    const QString query = QStringLiteral("subject=") + QString::fromUtf8(QUrl::toPercentEncoding(subject))
        + QStringLiteral("&body=") + QString::fromUtf8(QUrl::toPercentEncoding(text));
    // The query is already encoded, so strict parsing takes it as built and corrects nothing. A
    // subject of "A&B" becomes "subject=A%26B&body=...", which keeps the ampersand inside the
    // subject.
    return QUrl(QStringLiteral("mailto:?") + query, QUrl::StrictMode);
}
} // namespace

ShareDialog::ShareDialog(QString subject, QString text, std::optional<QString> filePath, QWidget *parent)
    : QDialog(parent), m_subject(std::move(subject)), m_text(std::move(text)), m_file(std::move(filePath))
{
    setObjectName(QStringLiteral("shareDialog"));
    setWindowTitle(m_subject.isEmpty() ? tr("Share") : m_subject);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    if (m_file)
        layout->addWidget(plainLabel(QFileInfo(*m_file).fileName(), this));
    auto *preview = new QPlainTextEdit(m_text, this);
    preview->setObjectName(QStringLiteral("shareText"));
    preview->setAccessibleName(tr("Text to share"));
    preview->setReadOnly(true);
    preview->setTabChangesFocus(true);
    preview->setMaximumHeight(140);
    layout->addWidget(preview);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](char32_t glyph, const QString &label, const char *name) {
        auto *b = new QPushButton(Icons::icon(glyph), label, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(label);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one, such as the copy button, and close the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_copy = button(Icons::Link, tr("Copy text"), "copyTextButton");
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_text);
        finishWith(true);
    });
    if (m_file) {
        // Made only with a file, so saveCopy, which is reached from this button alone, can
        // dereference m_file without checking it.
        m_save = button(Icons::FloppyDisk, tr("Save file"), "saveFileButton");
        connect(m_save, &QPushButton::clicked, this, [this] { saveCopy(); });
    }
    m_mail = button(Icons::Envelope, tr("Email"), "mailButton");
    connect(m_mail, &QPushButton::clicked, this, [this] {
        if (Urls::instance().launch(shareMailLink(m_subject, m_text)))
            finishWith(true);
        else
            MessageBar::show(this, tr("No mail program could be opened"));
    });
    auto *close = button(Icons::Xmark, tr("Close"), "closeShareButton");
    connect(close, &QPushButton::clicked, this, [this] { finishWith(false); });
    layout->addLayout(buttons);
}

void ShareDialog::finishWith(bool shared)
{
    // Set before done(), because done() emits the finished signals and a slot on them may read
    // shared().
    m_shared = shared;
    QDialog::done(shared ? QDialog::Accepted : QDialog::Rejected);
}

QCoro::Task<void> ShareDialog::saveCopy()
{
    // The dialog can be destroyed while the coroutine waits for the picker; the guarded pointer
    // turns null then, where `this` would dangle.
    QPointer<ShareDialog> self(this);
    const std::optional<QString> target =
        co_await FilePickers::instance().pickSaveTarget(this, QFileInfo(*m_file).fileName());
    // No member may be touched before this check. An empty target means no place was picked, and
    // the dialog stays open as it was.
    if (!self || !target)
        co_return;
    QFile::remove(*target);  // the picker already asked before replacing
    if (!QFile::copy(*m_file, *target)) {
        MessageBar::show(this, tr("The file could not be saved"));
        co_return;
    }
    finishWith(true);
}

QCoro::Task<bool> shareThroughDialog(QWidget *parent, QString subject, QString text, std::optional<QString> filePath)
{
    auto *dialog = new ShareDialog(std::move(subject), std::move(text), std::move(filePath), parent);
    // The dialog frees itself once closed, so the answer is taken from the awaited result and not
    // read from the dialog afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_return co_await dialogResult(dialog) == QDialog::Accepted;
}
