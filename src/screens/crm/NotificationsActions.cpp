// What the messages page does with its items: opening, read marks and receipts, archive and
// delete, the minute's check, and composing.
#include "screens/crm/NotificationsPage.h"
#include "screens/crm/InboxDelegate.h"

#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "api/crm/Messages.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "core/crm/Inbox.h"
#include "screens/crm/InboxModel.h"
#include "screens/crm/MessageDetailScreen.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "services/NotificationProvider.h"

#include <QDebug>
#include <QListView>
#include <QMouseEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <memory>

using namespace api::crm;

namespace {
QString kindText(bool messages) { return QLatin1String(messages ? kMessageKind : kNotificationKind); }
}

void NotificationsPage::_openRow(bool messages, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const Json item = _models[messages ? 0 : 1]->rowAt(index.row());
    if (messages)
        _handleMessageTap(item);
    else
        _handleNotificationTap(item);
}

bool NotificationsPage::_optimisticMarkAsReadLocal(const Json &id, const QString &kind)
{
    const bool messages = kind == QLatin1String(kMessageKind);
    if (!(messages ? _messages : _notifications).markRead(id))
        return false;
    int &counter = messages ? _unreadMessages : _unreadNotifications;
    counter = qBound(0, counter - 1, 999999);
    _reportCounts();
    _render();
    return true;
}

void NotificationsPage::_markAsRead(const Json &id, const QString &kind)
{
    // One mark of an item out at a time; the item reads as read once the host has it so, never
    // before: a mark whose answer is lost leaves it as it was, shown as not known yet.
    const api::Write<int> write = markReadWrite(id, kind);
    if (const std::optional<api::Pending> out = write.store().pending(write.decl(), write.record());
        out && out->state == api::Pending::State::Out)
        return;
    // Several marks may be out at once: each is its own kind of task, never dropped by another.
    static int next = 1000;
    _writes->send<int>(
        next++, write,
        [this, id, kind](int) {
            _optimisticMarkAsReadLocal(id, kind);
            _refreshData();
        },
        // Refused: the item stays as it is shown (it is marked only once the host has it so), and
        // its next mark looks first, for the host may have marked it before it refused.
        [this](const std::exception &e) {
            qDebug().noquote() << "Error sending mark_read to backend:" << errorText(e);
            _showErrorSnackBar(QStringLiteral("Failed to mark read on server: ") + errorText(e));
        });
}

void NotificationsPage::_handleMessageTap(const Json &item)
{
    const Json id = json::at(item, "id");
    const QString kind = kindText(true);
    if (inbox::looksUnread(item))
        _markAsRead(id, kind);
    QString title = inbox::senderName(item, _users);
    if (title.isEmpty())
        title = QStringLiteral("Unknown");
    QPointer<NotificationsPage> self(this);
    auto *screen = new MessageDetailScreen(
        item, title, [self, id, kind] { if (self) self->_archiveItem(id, kind); },
        [self, id, kind] { if (self) self->_deleteItem(id, kind); },
        [self, item] { if (self) self->_prepareReply(item); });
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(screen, QStringLiteral("/crm/messaging/detail"));
}

void NotificationsPage::_handleNotificationTap(const Json &item)
{
    const Json id = json::at(item, "id");
    const QString kind = kindText(false);
    if (inbox::looksUnread(item))
        _markAsRead(id, kind);
    QString title = json::str(item, "from_user_name");
    if (title.isEmpty())
        title = json::str(item, "title");
    if (title.isEmpty())
        title = json::str(item, "type");
    if (title.isEmpty())
        title = QStringLiteral("Notification");
    Json shown = Json::object();
    shown["id"] = id;
    shown["datetime"] = json::at(item, "datetime").is_null() ? json::at(item, "created_at") : json::at(item, "datetime");
    shown["message"] = inbox::itemText(item).toStdString();
    shown["description"] = json::str(item, "description").toStdString();
    shown["from_user"] = json::at(item, "from_user");
    shown["from_user_name"] = title.toStdString();
    QPointer<NotificationsPage> self(this);
    auto *screen = new MessageDetailScreen(
        shown, title, [self, id, kind] { if (self) self->_archiveItem(id, kind); },
        [self, id, kind] { if (self) self->_deleteItem(id, kind); },
        [self, shown] { if (self) self->_prepareReply(shown); });
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(screen, QStringLiteral("/crm/messaging/detail"));
    if (!id.is_null())
        _tasks->latest(Receipt, notifyDelivered(id, kind), [] {});
}

void NotificationsPage::_archiveItem(const Json &id, const QString &kind) { _removeItem(id, kind, true); }

void NotificationsPage::_deleteItem(const Json &id, const QString &kind) { _removeItem(id, kind, false); }

void NotificationsPage::_removeItem(const Json &id, const QString &kind, bool archive)
{
    const api::Write<api::Nothing> write = archive ? archiveWrite(id, kind) : deleteWrite(id, kind);
    // One removal of an item out at a time.
    if (const std::optional<api::Pending> out = write.store().pending(write.decl(), write.record());
        out && out->state == api::Pending::State::Out)
        return;
    // Each removal is its own task: a second one never drops the first one's answer.
    static int next = 2000;
    // The item goes once the host has removed it, never before: one whose answer is lost stays
    // listed, its check shown, until the look decides it. Without an answer the routine reads the
    // inbox again: an item found still listed may be archived or deleted again, one not known yet
    // is looked for on the next press.
    _writes->send<api::Nothing>(
        next++, write,
        [this, id, kind, archive](api::Nothing) {
            const bool messages = kind == QLatin1String(kMessageKind);
            inbox::Items &items = messages ? _messages : _notifications;
            items.remove(id);
            (messages ? _unreadMessages : _unreadNotifications) = inbox::countUnread(items);
            _reportCounts();
            _render();
            MessageBar::show(this, archive ? QStringLiteral("Item archived") : QStringLiteral("Item deleted"));
        },
        // Refused: the item stays listed as it was (it goes only once the host has removed it), and
        // its next removal looks first, for the host may have removed it before it refused.
        [this, archive](const std::exception &e) {
            _showErrorSnackBar((archive ? QStringLiteral("Error archiving item: ") : QStringLiteral("Error deleting item: "))
                               + errorText(e));
        });
}

namespace {
const api::WriteDecl *const kItemWrites[] = {&api::declared::markRead, &api::declared::archiveMessage, &api::declared::deleteMessage};
}

void NotificationsPage::_itemWriteChanged(const QString &declId, const QString &record)
{
    for (const api::WriteDecl *decl : kItemWrites) {
        if (declId != QLatin1String(decl->id))
            continue;
        const QString key = declId + QLatin1Char('/') + record;
        const std::optional<api::Pending> pending = api::PendingWrites::instance().pending(*decl, record);
        // Decided: found done, the item's own outcome updates it; found not done, or said so by the
        // user, it is still listed as it is shown, its actions offered again. The minute's check
        // brings what another page decided.
        if (pending && pending->state != api::Pending::State::Out)
            _unknownItemWrites.insert(key);
        else if (!pending && _unknownItemWrites.remove(key))
            _render();
    }
}

void NotificationsPage::_showUnresolvedItemWrites()
{
    const auto each = [this](const api::WriteDecl &decl, const std::function<void(const Json &id, const QString &kind)> &show) {
        for (const QString &record : api::PendingWrites::instance().records(decl))
            if (const std::optional<api::Pending> pending = api::PendingWrites::instance().pending(decl, record)) {
                _unknownItemWrites.insert(QLatin1String(decl.id) + QLatin1Char('/') + record);
                show(json::at(pending->sent, "id"), json::str(pending->sent, "type"));
            }
    };
    each(api::declared::markRead, [this](const Json &id, const QString &kind) {
        _writes->showIfUnresolved<int>(MarkRead, markReadWrite(id, kind), [this](int) { _refreshData(); });
    });
    for (const bool archive : {true, false})
        each(archive ? api::declared::archiveMessage : api::declared::deleteMessage, [this, archive](const Json &id, const QString &kind) {
            _writes->showIfUnresolved<api::Nothing>(Remove, archive ? archiveWrite(id, kind) : deleteWrite(id, kind), [this, archive](api::Nothing) {
                MessageBar::show(this, archive ? QStringLiteral("Item archived") : QStringLiteral("Item deleted"));
            });
        });
}

void NotificationsPage::_pollUnreadMessages()
{
    _tasks->latest<InboxReply>(
        Poll, loadInbox(true),
        [this](InboxReply reply) {
            if (reply.status != 200)
                return;
            const int unreadMessagesBefore = _unreadMessages;
            const int unreadNotificationsBefore = _unreadNotifications;
            _replaceLists(std::move(reply.inbox));
            const int m = _unreadMessages;
            const int n = _unreadNotifications;
            const bool messagesGrew = m > unreadMessagesBefore;
            const bool notificationsGrew = n > unreadNotificationsBefore;
            const auto receipts = [this](const inbox::Items &items, const QString &kind) {
                for (const Json &item : items)
                    if (inbox::countsAsUnread(item) && !json::at(item, "id").is_null())
                        _tasks->latest(Receipt, notifyDelivered(json::at(item, "id"), kind), [] {});
            };
            if (messagesGrew)
                receipts(_messages, kindText(true));
            if (notificationsGrew)
                receipts(_notifications, kindText(false));
            if (messagesGrew || notificationsGrew)
                NotificationProvider::instance().showNotification(
                    QStringLiteral("You have %1 unread items").arg(m + n));
            NotificationProvider::instance().updateUnreadCounts(m, n);
        },
        [](const std::exception &e) { qDebug().noquote() << "Polling error:" << errorText(e); });
}

void NotificationsPage::_sendMessage(const QString &text)
{
    // A message still out, or not known yet, is not sent again (Enter works while the button is hidden).
    if (text.isEmpty() || _isSending || _writes->isUnresolvedHere(api::declared::sendMessage))
        return;
    const bool sent = _writes->send<api::Nothing>(
        Send, messageWrite(text, _selectedRecipients), _messageSent(text),
        // The message stays as typed, with its recipients, to be sent again.
        [this](const std::exception &e) { _showErrorSnackBar(QStringLiteral("Error sending message: ") + errorText(e)); });
    if (sent)
        _offerSend();
}

std::function<void(api::Nothing)> NotificationsPage::_messageSent(QString text)
{
    return [this, text](api::Nothing) {
        // A message found for an earlier press never takes what has been typed since.
        if (_messageController->toPlainText() == text) {
            _messageController->clear();
            _selectedRecipients.clear();
            _showRecipientSelector(false);
        }
        _refreshData();
        _lists[0]->scrollToTop();
    };
}

QString NotificationsPage::takeUpWithheldText()
{
    return tr("Send or clear the message you are writing, then open the earlier one.");
}

void NotificationsPage::_takeUpDraft(const QString &draft)
{
    const std::optional<api::Pending> pending = api::PendingWrites::instance().pending(api::declared::sendMessage, api::draftKey(draft));
    if (!pending)
        return;
    // What is typed is never replaced: a message typed and not sent (or typed since this composer's
    // own message went) is sent or cleared first.
    const QString typed = _messageController->toPlainText();
    const std::optional<api::Pending> own =
        api::PendingWrites::instance().pending(api::declared::sendMessage, api::draftKey(_writes->draft()));
    if (!typed.trimmed().isEmpty() && (!own || api::crm::messageDraftOf(own->sent).text != typed)) {
        MessageBar::show(this, takeUpWithheldText(), MessageBar::Kind::Plain);
        return;
    }
    _writes->adoptDraft(draft);
    _drafts->setOwnDraft(draft);
    const api::crm::MessageDraft sent = api::crm::messageDraftOf(pending->sent);
    _selectedRecipients.clear();
    for (const Json &recipient : sent.recipients) {
        const bool user = json::str(recipient, "type") == QLatin1String("user");
        QString name;
        for (const Json &known : user ? _users : _partners)
            if (json::at(known, "id") == json::at(recipient, "id"))
                name = json::str(known, user ? "username" : "partnername");
        Json entry = recipient;
        entry["name"] = (name.isEmpty() ? QStringLiteral("Unknown") : name).toStdString();
        _selectedRecipients << entry;
    }
    _messageController->setPlainText(sent.text);
    _renderRecipients();
    _writes->showIfUnresolved<api::Nothing>(Send, messageWrite(sent.text, _selectedRecipients), _messageSent(sent.text));
    _offerSend();
}

void NotificationsPage::_offerSend()
{
    if (!_sendButton)
        return;
    _isSending = _tasks->isBusy(Send);
    const bool withheld = _isSending || _writes->isUnresolvedHere(api::declared::sendMessage);
    _sendBusy->setVisible(_isSending);
    _sendButton->setVisible(!_isSending);
    _sendButton->setEnabled(!withheld);
    // Nothing is typed into a message while it is on its way: what is sent is what was typed.
    _messageController->setReadOnly(_isSending);
}

void NotificationsPage::_prepareReply(const Json &item)
{
    const Json user = inbox::sender(item, _users);
    _selectedRecipients.clear();
    if (!user.is_null()) {
        QString name = json::str(user, "username");
        if (name.isEmpty())
            name = json::str(user, "email");
        if (name.isEmpty())
            name = QStringLiteral("Unknown");
        Json entry = Json::object();
        entry["id"] = json::at(user, "id");
        entry["name"] = name.toStdString();
        entry["type"] = "user";
        _selectedRecipients << entry;
    }
    _messageController->setPlainText(inbox::replyText(item));
    _messageController->moveCursor(QTextCursor::End);
    _renderRecipients();
    QPointer<QPlainTextEdit> field(_messageController);
    QTimer::singleShot(120, this, [field] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

bool NotificationsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < 2; ++i) {
            QListView *list = _lists[i];
            if (!list || watched != list->viewport())
                continue;
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QModelIndex index = list->indexAt(at);
            auto *delegate = qobject_cast<InboxDelegate *>(list->itemDelegate());
            if (index.isValid() && delegate && delegate->menuButtonRect(index, list->visualRect(index), list->layoutDirection()).contains(at)) {
                _rowMenu(i == 0, at);
                return true;
            }
        }
    return QWidget::eventFilter(watched, event);
}

bool NotificationsPage::itemChangeUnresolved(const Json &id, bool messages) const
{
    const QString kind = kindText(messages);
    for (const api::Write<api::Nothing> &write : {archiveWrite(id, kind), deleteWrite(id, kind)})
        if (write.store().pending(write.decl(), write.record()))
            return true;
    const api::Write<int> read = markReadWrite(id, kind);
    return read.store().pending(read.decl(), read.record()).has_value();
}

void NotificationsPage::_rowMenu(bool messages, const QPoint &at)
{
    QListView *list = _lists[messages ? 0 : 1];
    const QModelIndex index = list->indexAt(at);
    if (!index.isValid())
        return;
    const Json item = _models[messages ? 0 : 1]->rowAt(index.row());
    const Json id = json::at(item, "id");
    // An item whose change is not known yet offers none: its check is shown instead.
    const bool unresolved = itemChangeUnresolved(id, messages);
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (messages) {
        menu->addAction(translate(QStringLiteral("notifications.reply")), this, [this, item] { _showMessageActions(item); });
        if (!unresolved) {
            menu->addAction(translate(QStringLiteral("notifications.archive")), this,
                            [this, id] { _archiveItem(id, kindText(true)); });
            menu->addAction(translate(QStringLiteral("notifications.delete")), this,
                            [this, id] { _deleteItem(id, kindText(true)); });
        }
    } else if (!unresolved) {
        menu->addAction(translate(QStringLiteral("notifications.archive")), this,
                        [this, id] { _archiveItem(id, kindText(false)); });
    }
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(list->viewport()->mapToGlobal(at));
}

void NotificationsPage::_showMessageActions(const Json &item)
{
    const Json id = json::at(item, "id");
    auto *sheet = new QMenu(this);
    sheet->setObjectName(QStringLiteral("messageActions"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // While a change of the item is not known yet, only the reply is offered.
    const bool unresolved = itemChangeUnresolved(id, true);
    if (inbox::looksUnread(item) && !unresolved)
        sheet->addAction(translate(QStringLiteral("notifications.mark_read")), this,
                         [this, id] { _markAsRead(id, kindText(true)); });
    sheet->addAction(translate(QStringLiteral("notifications.reply")), this, [this, item] { _prepareReply(item); });
    if (unresolved) {
        sheet->popup(mapToGlobal(QPoint(width() / 2 - 100, height() / 2)));
        return;
    }
    sheet->addAction(translate(QStringLiteral("notifications.archive")), this,
                     [this, id] { _archiveItem(id, kindText(true)); });
    sheet->addAction(translate(QStringLiteral("notifications.delete")), this, [this, id] {
        auto *box = new QMessageBox(this);
        box->setObjectName(QStringLiteral("confirmDeleteDialog"));
        box->setWindowTitle(translate(QStringLiteral("notifications.confirm_delete")));
        box->setText(translate(QStringLiteral("notifications.delete_warning")));
        box->addButton(translate(QStringLiteral("common.cancel")), QMessageBox::RejectRole);
        QPushButton *confirm = box->addButton(translate(QStringLiteral("common.delete")), QMessageBox::DestructiveRole);
        confirm->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
        auto confirmed = std::make_shared<bool>(false);
        connect(confirm, &QPushButton::clicked, this, [confirmed] { *confirmed = true; });
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        QCoro::connect(dialogResult(box), this, [this, id, confirmed](int) {
            if (*confirmed)
                _deleteItem(id, kindText(true));
        });
    });
    sheet->popup(mapToGlobal(QPoint(width() / 2 - 100, height() / 2)));
}
