// The composer under the tabs of the messages page, with the recipient selector and the chips
// of the chosen recipients.
#include "screens/crm/NotificationsPage.h"
#include "screens/partials/MarkAfterText.h"
#include "screens/partials/MessageBar.h"

#include "screens/partials/FlowLayout.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PlainWidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {
// Enter sends; Shift+Enter starts a new line.
class SendOnEnter : public QObject {
public:
    // The field is the parent of the filter, so the filter lives as long as the field and its
    // creator need not keep a pointer.
    SendOnEnter(QPlainTextEdit *field, std::function<void()> send) : QObject(field), m_send(std::move(send))
    {
        // An event filter sees the key before the field does, which is what lets Enter be taken
        // away before it becomes a line break.
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. Shift is the only
        // modifier looked at, so Ctrl+Enter sends too.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            m_send();
            // The key is swallowed even when _sendMessage turns the text down, as it does for an
            // empty one, so plain Enter adds no line in either case.
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_send;
};

// A recipient is known by type and id together: user 7 and partner 7 are two different entries.
// The name is not compared, since the same person may be listed under another one.
bool hasEntry(const QList<Json> &entries, const char *type, const Json &id)
{
    for (const Json &e : entries)
        if (json::str(e, "type") == QLatin1String(type) && json::at(e, "id") == id)
            return true;
    return false;
}
} // namespace

// Builds the selector hidden and with empty lists; _renderRecipients fills them. Ticks reach
// _selectedRecipients through _toggleRecipient as they are made.
QWidget *NotificationsPage::_buildRecipientSelector()
{
    _selector = new QFrame(this);
    _selector->setObjectName(QStringLiteral("recipientSelector"));
    _selector->setFixedHeight(250);
    makeCard(static_cast<QFrame *>(_selector));
    _selector->setObjectName(QStringLiteral("recipientSelector"));
    auto *layout = new QVBoxLayout(_selector);
    layout->setContentsMargins(12, 8, 12, 8);
    auto *header = new QHBoxLayout;
    header->addWidget(plainLabel(translate(QStringLiteral("notifications.select_recipients")), _selector), 1);
    auto *cancel = new QPushButton(translate(QStringLiteral("common.cancel")), _selector);
    cancel->setObjectName(QStringLiteral("cancelRecipients"));
    cancel->setAccessibleName(cancel->text());
    cancel->setFlat(true);
    // Cancel drops the whole selection, including recipients chosen before the selector was
    // opened. The clearing comes first because _showRecipientSelector redraws ticks and chips from
    // what is left.
    connect(cancel, &QPushButton::clicked, this, [this] {
        _selectedRecipients.clear();
        _showRecipientSelector(false);
    });
    header->addWidget(cancel);
    auto *done = new QPushButton(translate(QStringLiteral("common.done")), _selector);
    done->setObjectName(QStringLiteral("doneRecipients"));
    done->setAccessibleName(done->text());
    done->setFlat(true);
    // Nothing has to be taken over here: each tick has already changed the selection, so Done only
    // hides the selector.
    connect(done, &QPushButton::clicked, this, [this] { _showRecipientSelector(false); });
    header->addWidget(done);
    layout->addLayout(header);
    layout->addWidget(divider(_selector));

    auto *tabs = new QTabWidget(_selector);
    tabs->setDocumentMode(true);
    _userList = new QListWidget(tabs);
    _userList->setObjectName(QStringLiteral("recipientUsers"));
    _userList->setAccessibleName(translate(QStringLiteral("notifications.users")));
    _partnerList = new QListWidget(tabs);
    _partnerList->setObjectName(QStringLiteral("recipientPartners"));
    _partnerList->setAccessibleName(translate(QStringLiteral("notifications.partners")));
    tabs->addTab(_userList, translate(QStringLiteral("notifications.users")));
    tabs->addTab(_partnerList, translate(QStringLiteral("notifications.partners")));
    for (QListWidget *list : {_userList, _partnerList}) {
        const QString type = list == _userList ? QStringLiteral("user") : QStringLiteral("partner");
        // The row is passed on as an index into _users or _partners, so both lists must keep the
        // order of their source. The signal also fires when code changes an item, which is why
        // _renderRecipients blocks it.
        connect(list, &QListWidget::itemChanged, this, [this, list, type](QListWidgetItem *item) {
            _toggleRecipient(type, list->row(item), item->checkState() == Qt::Checked);
        });
    }
    layout->addWidget(tabs, 1);
    _selector->hide();
    return _selector;
}

QWidget *NotificationsPage::_buildMessageInput()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("composer"));
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Base);
    auto *column = new QVBoxLayout(band);
    column->setContentsMargins(12, 8, 12, 8);
    _chips = new QWidget(band);
    _chips->setObjectName(QStringLiteral("recipientChips"));
    // The layout installs itself on _chips, and _renderRecipients finds it again through
    // _chips->layout().
    new FlowLayout(6, 4, _chips);
    _chips->hide();
    column->addWidget(_chips);
    auto *row = new QHBoxLayout;
    _messageController = new QPlainTextEdit(band);
    _messageController->setObjectName(QStringLiteral("messageInput"));
    _messageController->setPlaceholderText(translate(QStringLiteral("notifications.message_hint")));
    _messageController->setAccessibleName(_messageController->placeholderText());
    _messageController->setTabChangesFocus(true);
    // Room for three lines plus 16 pixels for padding and border: a line spacing of 18 gives 70.
    // The height is fixed, so longer text scrolls inside the field.
    _messageController->setFixedHeight(QFontMetrics(_messageController->font()).lineSpacing() * 3 + 16);
    _messageController->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 16px; padding: 4px 10px; }")
                                          .arg(palette().color(QPalette::AlternateBase).name(), Theme::css(Theme::Role::Outline)));
    // Enter and the button make the same call, so the checks in _sendMessage hold for both.
    new SendOnEnter(_messageController, [this] { _sendMessage(_messageController->toPlainText()); });
    row->addWidget(_messageController, 1);
    _sendButton = new QPushButton(Icons::icon(Icons::PaperPlane, Icons::Style::Solid, Theme::color(Theme::Role::PrimaryText)),
                                  QString(), band);
    _sendButton->setObjectName(QStringLiteral("sendButton"));
    _sendButton->setAccessibleName(QStringLiteral("Send"));
    _sendButton->setToolTip(QStringLiteral("Send"));
    _sendButton->setFlat(true);
    connect(_sendButton, &QPushButton::clicked, this, [this] { _sendMessage(_messageController->toPlainText()); });
    row->addWidget(_sendButton);
    // Takes the place of the button while a message is on its way; _offerSend switches the two.
    _sendBusy = new LoadingIndicator(palette().color(QPalette::Highlight), 24, band);
    _sendBusy->setObjectName(QStringLiteral("sending"));
    _sendBusy->hide();
    row->addWidget(_sendBusy);
    column->addLayout(row);
    // A message stands above the composer, never over the input and Send.
    MessageBar::keepClear(band);
    return band;
}

// Redraws on hiding as well as on showing, since callers such as Cancel clear the selection just
// before and count on ticks and chips following.
void NotificationsPage::_showRecipientSelector(bool shown)
{
    _selector->setVisible(shown);
    _renderRecipients();
    _render();
}

void NotificationsPage::_toggleRecipient(const QString &type, int index, bool on)
{
    const bool user = type == QLatin1String("user");
    const QList<Json> &source = user ? _users : _partners;
    // A row outside the source list is ignored rather than read.
    if (index < 0 || index >= source.size())
        return;
    const Json &entry = source.at(index);
    const Json id = json::at(entry, "id");
    if (on) {
        // Ticking someone already chosen, for instance by a reply, adds no second chip.
        if (hasEntry(_selectedRecipients, user ? "user" : "partner", id))
            return;
        QString name = user ? json::str(entry, "username") : json::str(entry, "partnername");
        if (!user && name.isEmpty())
            name = json::str(entry, "display_name");
        if (name.isEmpty())
            name = QStringLiteral("Unknown");
        // Holds the same three fields as the entry _prepareReply makes, so chips and sending treat
        // both alike.
        Json chosen = Json::object();
        chosen["id"] = id;
        chosen["name"] = name.toStdString();
        chosen["type"] = type.toStdString();
        _selectedRecipients << chosen;
    } else {
        // Matches without the name: a reply may have stored an email as the name, and unticking
        // that user must still remove the entry. If nothing matches, nothing changes.
        _selectedRecipients.removeIf([&](const Json &e) { return json::str(e, "type") == type && json::at(e, "id") == id; });
    }
    _renderRecipients();
}

// Rebuilds both lists and the chips from _selectedRecipients, so it must run after each change to
// the selection. The selector and the composer have to be built first.
void NotificationsPage::_renderRecipients()
{
    // The ticks follow the selection.
    const auto fill = [this](QListWidget *list, const QList<Json> &rows, bool users) {
        // Without this, setting a tick below would emit itemChanged, call _toggleRecipient and
        // come back here in the middle of the rebuild.
        const QSignalBlocker quiet(list);
        list->clear();
        // One item per row, in source order and with none skipped, keeps item row 3 equal to index
        // 3 in _toggleRecipient.
        for (const Json &row : rows) {
            QString title = users ? json::str(row, "username") : json::str(row, "partnername");
            if (!users && title.isEmpty())
                title = json::str(row, "display_name");
            if (title.isEmpty())
                title = QStringLiteral("Unknown");
            const QString email = json::str(row, "email");
            auto *item = new QListWidgetItem(email.isEmpty() ? title : title + QStringLiteral("\n") + email, list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(hasEntry(_selectedRecipients, users ? "user" : "partner", json::at(row, "id")) ? Qt::Checked
                                                                                                             : Qt::Unchecked);
        }
    };
    fill(_userList, _users, true);
    fill(_partnerList, _partners, false);

    QLayout *flow = _chips->layout();
    while (QLayoutItem *item = flow->takeAt(0)) {
        // A chip may be the one whose click got us here: it goes once the click is over.
        if (QWidget *chip = item->widget()) {
            // Hidden at once because deleteLater waits for the event loop; until then the old chip
            // would still show beside the new ones.
            chip->hide();
            chip->deleteLater();
        }
        // takeAt hands over the layout item, which is freed here; the chip widget is not freed
        // with it.
        delete item;
    }
    for (int i = 0; i < _selectedRecipients.size(); ++i) {
        const QString name = json::str(_selectedRecipients.at(i), "name");
        auto *chip = new QToolButton(_chips);
        chip->setObjectName(QStringLiteral("recipientChip"));
        chip->setText(name);
        chip->setIcon(Icons::icon(Icons::Xmark));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        markAfterText(chip);
        chip->setAccessibleName(QStringLiteral("Remove ") + name);
        // The click handler keeps a copy of the entry, not its position, which would shift once
        // another chip is removed.
        const Json entry = _selectedRecipients.at(i);
        connect(chip, &QToolButton::clicked, this, [this, entry] {
            _selectedRecipients.removeOne(entry);
            // Redrawing also unticks the removed recipient in its list.
            _renderRecipients();
        });
        flow->addWidget(chip);
    }
    // With nobody chosen the strip is hidden and takes no room above the input.
    _chips->setVisible(!_selectedRecipients.isEmpty());
}
