/*
 * Asks for a PIN on a keypad and gives back the user it matches. showPinAuthDialog opens the
 * dialog and awaits its end; inside, handleKeypadInput gathers digits in m_pin, authenticate
 * compares them with the users, and finishAttempt, a fixed time later, either accepts or clears
 * the digits for another try. refresh draws the whole state from m_pin, m_busy, m_error and the
 * throttle, so whatever changes these while the dialog stays open must call it afterwards. The
 * wait after wrong PINs comes from the shared pos::PinThrottle, not from the dialog.
 */
#include "screens/pos/till/PosPinAuthDialog.h"
#include "core/Http.h"
#include "core/pos/Authorisation.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

using namespace std::chrono_literals;

namespace {
// These two strings identify their keys in handleKeypadInput as well as in the keypad. C is also
// the text on its button, while backspace shows an icon.
const QString kClear = QStringLiteral("C");
const QString kBackspace = QStringLiteral("⌫");
// Every attempt takes this long, matched or not.
constexpr std::chrono::milliseconds kAttemptTime = 500ms;

// Gives the spoken name of a key; digits are their own names. keyButton relies on it too, as it
// finds a button by this name.
QString keyName(const QString &key)
{
    if (key == kClear)
        return QObject::tr("Clear");
    if (key == kBackspace)
        return QObject::tr("Backspace");
    return key;
}
} // namespace

PosPinAuthDialog::PosPinAuthDialog(const QString &title, const QString &subtitle, QList<pos::PosUser> users,
                                   QWidget *parent)
    : QDialog(parent), m_users(std::move(users))
{
    setObjectName(QStringLiteral("PosPinAuthDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setMinimumWidth(320);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(Icons::ShieldHalved, Icons::Style::Solid, 40, Theme::color(Theme::Role::PrimaryText)));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto *heading = plainLabel(title, this);
    heading->setObjectName(QStringLiteral("pinTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);

    auto *detail = plainLabel(subtitle, this);
    detail->setObjectName(QStringLiteral("pinSubtitle"));
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    detail->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    layout->addWidget(detail);

    m_dots = plainLabel(QString(), this);
    m_dots->setObjectName(QStringLiteral("pinDots"));
    m_dots->setAlignment(Qt::AlignCenter);
    QFont dotsFont = m_dots->font();
    dotsFont.setPointSizeF(dotsFont.pointSizeF() * 1.6);
    m_dots->setFont(dotsFont);
    layout->addWidget(m_dots);

    m_errorLabel = errorLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("pinError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_errorLabel);
    m_waitLabel = plainLabel(QString(), this);
    m_waitLabel->setObjectName(QStringLiteral("pinWait"));
    m_waitLabel->setAlignment(Qt::AlignCenter);
    m_waitLabel->setWordWrap(true);
    m_waitLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::WarningText)));
    m_waitLabel->hide();
    layout->addWidget(m_waitLabel);

    auto *keypad = new QGridLayout;
    keypad->setSpacing(8);
    const QStringList keys{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                           QStringLiteral("9"), kClear, QStringLiteral("0"), kBackspace};
    // The two function keys stand apart from the digits.
    const QString functionStyle =
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 4px; }"
                       " QPushButton:focus { border: 2px solid %4; } QPushButton:disabled { color: %5; }")
            .arg(Theme::css(Theme::Role::ErrorSurface), Theme::css(Theme::Role::Text), Theme::css(Theme::Role::Border),
                 Theme::css(Theme::Role::Primary), Theme::css(Theme::Role::MutedText));
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys.at(i);
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("pinKey_") + keyName(key));
        button->setAccessibleName(keyName(key));
        // In a dialog, push buttons are auto-default, and a focused one would take Enter as its
        // own press. With this off, Enter reaches Authenticate even after a keypad button was
        // clicked.
        button->setAutoDefault(false);
        button->setMinimumSize(64, 48);
        if (key == kBackspace) {
            button->setIcon(Icons::icon(Icons::DeleteLeft));
            button->setToolTip(keyName(key));
        } else {
            button->setText(key);
        }
        if (key == kClear || key == kBackspace)
            button->setStyleSheet(functionStyle);
        connect(button, &QPushButton::clicked, this, [this, key] { handleKeypadInput(key); });
        // The list fills the grid three to a row: C, index 9, starts row 3 and 0, index 10, stands
        // in its middle column.
        keypad->addWidget(button, i / 3, i % 3);
        m_keys << button;
    }
    layout->addLayout(keypad);

    auto *actions = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("pinCancel"));
    m_cancel->setAccessibleName(m_cancel->text());
    m_cancel->setAutoDefault(false);
    m_authenticate = new QPushButton(tr("Authenticate"), this);
    m_authenticate->setObjectName(QStringLiteral("pinAuthenticate"));
    m_authenticate->setAccessibleName(m_authenticate->text());
    m_authenticate->setDefault(true);
    m_authenticate->setMinimumWidth(m_authenticate->sizeHint().width());  // as wide while it shows the busy mark
    // While an attempt runs the button shows a small busy indicator instead of its text.
    auto *busyLayout = new QHBoxLayout(m_authenticate);
    busyLayout->setContentsMargins(0, 0, 0, 0);
    m_busyIndicator = new LoadingIndicator(Theme::color(Theme::Role::Primary), 20, m_authenticate);
    busyLayout->addWidget(m_busyIndicator, 0, Qt::AlignCenter);
    m_busyIndicator->hide();
    actions->addStretch();
    actions->addWidget(m_cancel);
    actions->addWidget(m_authenticate);
    layout->addLayout(actions);
    // A message stands above the keypad and its buttons, never over a key.
    for (QWidget *kept : m_keys)
        MessageBar::keepClear(kept);
    MessageBar::keepClear(m_cancel);
    MessageBar::keepClear(m_authenticate);

    // Runs once when the wait is over; refresh then hides the wait message and enables
    // Authenticate again if enough digits are entered.
    m_throttleEnd.setSingleShot(true);
    connect(&m_throttleEnd, &QTimer::timeout, this, &PosPinAuthDialog::refresh);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_authenticate, &QPushButton::clicked, this, &PosPinAuthDialog::authenticate);
    // Draws the empty circles, and shows at once a wait that is still running from an earlier
    // dialog.
    refresh();
}

// QDialog would reject on Escape. Accepting the event here and stopping keeps the dialog open,
// while other keys, such as Enter for the default button, still go to QDialog.
void PosPinAuthDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

PosPinAuthDialog::~PosPinAuthDialog()
{
    // The typed digits go with the dialog.
    m_pin.fill(u'0');
}

// Takes the same strings as handleKeypadInput, so "C" finds the button named Clear. Gives null for
// a string that has no key.
QPushButton *PosPinAuthDialog::keyButton(const QString &key) const
{
    for (QPushButton *button : m_keys)
        if (button->accessibleName() == keyName(key))
            return button;
    return nullptr;
}

// Any key takes away the last error message. Backspace on an empty PIN does nothing, and a digit
// beyond maximumDigits is dropped. During an attempt all input is ignored, because the digits have
// already been compared and finishAttempt will clear them.
void PosPinAuthDialog::handleKeypadInput(const QString &key)
{
    if (m_busy)
        return;
    m_error.clear();
    if (key == kClear)
        m_pin.clear();
    else if (key == kBackspace)
        m_pin.chop(1);
    else if (key.size() == 1 && key.at(0).isDigit() && m_pin.size() < maximumDigits)
        m_pin += key;
    refresh();
}

void PosPinAuthDialog::authenticate()
{
    // Repeats the conditions under which refresh enables the button, so the rule holds however
    // this method is reached.
    if (m_busy || m_pin.size() < minimumDigits || pos::PinThrottle::shared().wait().count() > 0)
        return;
    m_busy = true;
    m_error.clear();
    // The comparison is made at once, but its outcome is held back until the timer ends. m_busy is
    // already set, so this refresh locks the keypad and shows the busy mark meanwhile.
    const std::optional<int> match = pos::matchPin(m_users, m_pin);
    refresh();
    QTimer::singleShot(Timeouts::scale(kAttemptTime), this, [this, match] { finishAttempt(match); });
}

void PosPinAuthDialog::finishAttempt(std::optional<int> match)
{
    m_busy = false;
    m_pin.clear();
    if (match) {
        pos::PinThrottle::shared().recordSuccess();
        // match is an index into m_users, which does not change while an attempt runs. The user
        // must be stored before accept, since accept ends the wait in showPinAuthDialog, which
        // then reads it.
        m_matched = m_users.at(*match);
        accept();
        return;
    }
    // Recorded before refresh, so that a wait this failure brings on is shown straight away.
    pos::PinThrottle::shared().recordFailure();
    m_error = tr("Invalid PIN. Please try again.");
    refresh();
}

void PosPinAuthDialog::refresh()
{
    QStringList dots;
    // With two digits entered, the first two circles are filled and the rest, up to maximumDigits,
    // are empty; the digits themselves are never drawn.
    for (int i = 0; i < maximumDigits; ++i)
        dots << (i < m_pin.size() ? QStringLiteral("●") : QStringLiteral("○"));
    m_dots->setText(dots.join(u' '));
    // A screen reader gets the number of digits instead of a row of circle characters.
    m_dots->setAccessibleName(tr("%n digit(s) entered", nullptr, int(m_pin.size())));
    m_dots->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::PrimaryText)));

    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());

    const auto wait = pos::PinThrottle::shared().wait();
    const bool throttled = wait.count() > 0;
    if (throttled) {
        // Rounds milliseconds up to whole seconds: 4000 gives 4, 4001 gives 5, and a last 1 ms
        // still shows 1 instead of 0.
        const qint64 seconds = (wait.count() + 999) / 1000;
        m_waitLabel->setText(tr("Too many wrong PINs. Try again in %n s.", nullptr, int(seconds)));
        // Starting a running timer sets it anew with the time that remains, so refreshing at each
        // key press neither adds timers nor lengthens the wait.
        m_throttleEnd.start(wait);
    }
    m_waitLabel->setVisible(throttled);

    // The keys stay usable during a wait, so the next PIN can be entered in advance; only
    // Authenticate is held back.
    for (QPushButton *key : m_keys)
        key->setEnabled(!m_busy);
    m_authenticate->setEnabled(!m_busy && !throttled && m_pin.size() >= minimumDigits);
    m_authenticate->setText(m_busy ? QString() : tr("Authenticate"));
    m_busyIndicator->setVisible(m_busy);
}

// The strings and the users are taken by value because a coroutine outlives the caller's
// temporaries once it suspends. parent is used only before that point.
QCoro::Task<std::optional<pos::PosUser>> showPinAuthDialog(QWidget *parent, QString title, QString subtitle,
                                                           QList<pos::PosUser> users)
{
    // The parent window owns the dialog and may destroy it during the wait. The QPointer is then
    // null, and the answer is no user.
    QPointer<PosPinAuthDialog> dialog =
        new PosPinAuthDialog(title, subtitle, std::move(users), parent ? parent->window() : nullptr);
    // open returns at once, unlike exec, so it starts no nested event loop; the waiting is done by
    // co_await.
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    // Copied out before the dialog is given up for deletion. It is returned only after an accepted
    // dialog; cancelling gives no user.
    std::optional<pos::PosUser> matched = dialog->matchedUser();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return matched;
}
