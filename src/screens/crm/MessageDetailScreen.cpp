/*
 * Shows one message with its title, time and text, and offers to archive, delete or answer it. The
 * work itself is done by callbacks given at construction; the page runs the matching one and then
 * removes itself through the Navigator. Archive and reply act at once, while delete first waits
 * for an answer in a dialog. The item is read during construction and not kept, so the page does
 * not follow later changes to it.
 */
#include "screens/crm/MessageDetailScreen.h"

#include "app/Navigator.h"
#include "core/Dates.h"
#include "core/crm/Inbox.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/TitleBar.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace {
QToolButton *barButton(char32_t icon, const QString &name, const QString &objectName, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(Icons::icon(icon));
    b->setAutoRaise(true);
    b->setToolTip(name);
    b->setAccessibleName(name);
    return b;
}
} // namespace

MessageDetailScreen::MessageDetailScreen(Json item, QString title, Action archive, Action remove, Action reply,
                                         QWidget *parent)
    : QWidget(parent), m_archive(std::move(archive)), m_delete(std::move(remove)), m_reply(std::move(reply))
{
    setObjectName(QStringLiteral("MessageDetailScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const TitleBar top = makeTitleBar(this, title);
    QFrame *bar = top.bar;
    QHBoxLayout *barLayout = top.row;
    top.title->setObjectName(QStringLiteral("detailAppBarTitle"));
    auto *archiveButton = barButton(Icons::BoxArchive, QStringLiteral("Archive"), QStringLiteral("archiveButton"), bar);
    connect(archiveButton, &QToolButton::clicked, this, &MessageDetailScreen::archive);
    barLayout->addWidget(archiveButton);
    auto *deleteButton = barButton(Icons::TrashCan, QStringLiteral("Delete"), QStringLiteral("deleteButton"), bar);
    connect(deleteButton, &QToolButton::clicked, this, &MessageDetailScreen::askToDelete);
    barLayout->addWidget(deleteButton);
    layout->addWidget(bar);

    auto *body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    bodyLayout->setSpacing(12);
    auto *first = new QHBoxLayout;
    auto *name = plainLabel(title, body);
    name->setObjectName(QStringLiteral("detailTitle"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    first->addWidget(name, 1);
    // Taken once, so the date and the clock time shown side by side come from the same moment.
    const QDateTime when = inbox::itemTime(item, QDateTime::currentDateTime());
    auto *time = plainLabel(dates::formatSkeleton(when, QStringLiteral("yMMMd")) + u' '
                                + dates::formatSkeleton(when, QStringLiteral("jm")),
                            body);
    time->setObjectName(QStringLiteral("detailTime"));
    time->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    first->addWidget(time);
    bodyLayout->addLayout(first);
    auto *text = new QPlainTextEdit(body);
    text->setObjectName(QStringLiteral("detailText"));
    text->setAccessibleName(QStringLiteral("Message"));
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    // Set as plain text, so markup in a message appears as typed and is not rendered.
    text->setPlainText(inbox::itemText(item));
    bodyLayout->addWidget(text, 1);
    auto *replyButton = new QPushButton(Icons::icon(Icons::Reply), QStringLiteral("Reply"), body);
    replyButton->setObjectName(QStringLiteral("replyButton"));
    replyButton->setAccessibleName(QStringLiteral("Reply"));
    connect(replyButton, &QPushButton::clicked, this, &MessageDetailScreen::reply);
    bodyLayout->addWidget(replyButton, 0, Qt::AlignRight);
    layout->addWidget(body, 1);
}

void MessageDetailScreen::close()
{
    // Without a Navigator around it the page stays where it is.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this);
}

void MessageDetailScreen::archive()
{
    if (m_archive)
        m_archive();
    // Comes after the callback because leaving the page may destroy it together with the stored
    // callbacks. With no callback set, the button still closes the page.
    close();
}

void MessageDetailScreen::reply()
{
    if (m_reply)
        m_reply();
    close();
}

void MessageDetailScreen::askToDelete()
{
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("confirmDeleteDialog"));
    box->setWindowTitle(QStringLiteral("Confirm Delete"));
    box->setText(QStringLiteral("This action will permanently delete the message. Proceed?"));
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    QPushButton *confirm = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    confirm->setAccessibleName(QStringLiteral("Delete"));
    confirm->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    // Shared between the click handler and the later continuation, as both outlive this function.
    // It starts false, so Cancel, or closing the box another way, deletes nothing.
    auto confirmed = std::make_shared<bool>(false);
    connect(confirm, &QPushButton::clicked, this, [confirmed] { *confirmed = true; });
    // The box is made anew for each question and frees itself once closed, so boxes do not pile up
    // under the page.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once instead of blocking, which is why the rest of the work waits in the
    // continuation below.
    box->open();
    // The page may be gone by the time the question is answered, so the continuation reaches it
    // through a guarded pointer and not through `this`.
    QPointer<MessageDetailScreen> self(this);
    QCoro::connect(dialogResult(box), this, [self, confirmed](int) {
        // The dialog's own result number is ignored; the flag alone decides. The page pointer is
        // tested first, since everything after it uses the page.
        if (!self || !*confirmed)
            return;
        if (self->m_delete)
            self->m_delete();
        self->close();
    });
}
