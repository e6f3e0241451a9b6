// The sections of the user editor: the avatar pictures, the profile form, another member's card
// and the permissions.
#include "screens/organisation/EditUserPage.h"
#include "screens/organisation/UserRows.h"

#include "screens/partials/FieldIcons.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/FlowLayout.h"
#include "screens/partials/Icons.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/PlainWidgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <functional>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// Opens the time zone dialog on a click, Enter or Space anywhere on the read-only field.
class OpenOnActivation : public QObject {
public:
    // The field is also the parent, so Qt deletes this filter together with the field and the
    // caller keeps no pointer. What `open` captures must live at least as long as the field.
    OpenOnActivation(QWidget *field, std::function<void()> open) : QObject(field), m_open(std::move(open))
    {
        field->installEventFilter(this);
    }

protected:
    // Returning true swallows the event, so the line edit does not see an activating release or
    // key. Everything else returns false and is handled as usual: Tab still moves the focus on,
    // and a right click still reaches the field.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_open();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Qt reports the main Return key and the keypad's Enter as different keys, so both are
            // tested.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                m_open();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_open;
};

// Draws the placeholder used when there is no picture to show: a square in the button colour is
// cut by the same `UserRows::round` as real pictures, then the glyph is painted at half size in
// the middle. For size 100 the glyph is 50 wide and starts at (100 - 50) / 2 = 25; for 56 it is 28
// wide and starts at 14.
QPixmap personIcon(int size, const QPalette &pal)
{
    QPixmap blank(size, size);
    blank.fill(pal.color(QPalette::Button));
    QPixmap out = UserRows::round(blank, size);
    QPainter p(&out);
    const int icon = size / 2;
    p.drawPixmap(QRect((size - icon) / 2, (size - icon) / 2, icon, icon),
                 Icons::pixmap(Icons::User, Icons::Style::Solid, icon, pal.color(QPalette::ButtonText)));
    return out;
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    // The size is relative to the label's own font, so a 10 point font gives a 12 point title.
    bold.setPointSize(bold.pointSize() + 2);
    label->setFont(bold);
    return label;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    return label;
}

QPushButton *button(char32_t icon, const QString &text, const QString &name, QWidget *parent)
{
    // An icon of 0 means a button with text alone; the callers below pass 0 for "Remove", "Remove
    // Avatar" and "Reset".
    auto *b = icon ? new QPushButton(Icons::icon(icon), text, parent) : new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}
} // namespace

// Builds the large preview but leaves it empty; `_renderAvatars` fills it. That method uses
// `_preview`, `_sectionAvatar` and `_removeAvatar` without a null check, so this section and the
// avatar section must both be built before it first runs.
QWidget *EditUserPage::_buildImageSection()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("imageSection"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *holder = new QWidget(frame);
    holder->setFixedSize(100, 100);
    // The holder has no layout: the preview and the badge are placed by hand so that they can
    // overlap. The preview is created first and therefore lies beneath the badge.
    _preview = new QLabel(holder);
    _preview->setObjectName(QStringLiteral("avatarPreview"));
    _preview->setGeometry(0, 0, 100, 100);
    auto *badge = new QToolButton(holder);
    badge->setObjectName(QStringLiteral("pencilBadge"));
    badge->setIcon(Icons::icon(Icons::Pen, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    badge->setAccessibleName(QStringLiteral("Change picture"));
    badge->setToolTip(QStringLiteral("Change picture"));
    // The radius is half of the badge's 28 pixels, which makes it a circle.
    badge->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 14px; }").arg(Theme::css(Theme::Role::Primary)));
    // 72 + 28 = 100, so the badge ends exactly at the holder's bottom right corner. Changing the
    // holder's size means changing this too.
    badge->setGeometry(72, 72, 28, 28);
    // Pictures can be changed on one's own profile alone. For another member the controls stay
    // visible but disabled, here and in the avatar section.
    badge->setEnabled(_own);
    connect(badge, &QToolButton::clicked, this, &EditUserPage::_pickImage);
    layout->addWidget(holder, 0, Qt::AlignHCenter);

    auto *row = new QHBoxLayout;
    auto *change = button(Icons::Images, QStringLiteral("Change"), QStringLiteral("changeImage"), frame);
    change->setEnabled(_own);
    connect(change, &QPushButton::clicked, this, &EditUserPage::_pickImage);
    row->addWidget(change);
    auto *remove = button(0, QStringLiteral("Remove"), QStringLiteral("removeImage"), frame);
    remove->setFlat(true);
    remove->setEnabled(_own);
    // The disabled state needs its own rule, since the plain colour rule would otherwise keep the
    // text in the error colour on a disabled button.
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: %2; }")
                              .arg(Theme::css(Theme::Role::Error), Theme::css(Theme::Role::MutedText)));
    // Drops the picked file and nothing else. The preview then falls back to the stored picture,
    // and `_avatarSectionUrl` is left as it was.
    connect(remove, &QPushButton::clicked, this, [this] {
        _pickedFile.reset();
        _renderAvatars();
    });
    row->addWidget(remove);
    layout->addLayout(row);
    return frame;
}

QWidget *EditUserPage::_buildAvatarSection()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("avatarSection"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    _sectionAvatar = new QLabel(frame);
    _sectionAvatar->setObjectName(QStringLiteral("sectionAvatar"));
    _sectionAvatar->setFixedSize(96, 96);
    layout->addWidget(_sectionAvatar, 0, Qt::AlignHCenter);
    auto *select = button(Icons::Image, QStringLiteral("Select Avatar"), QStringLiteral("selectAvatar"), frame);
    select->setEnabled(_own);
    connect(select, &QPushButton::clicked, this, &EditUserPage::_pickImage);
    layout->addWidget(select);
    // Kept as a member because `_renderAvatars` shows or hides it along with the section's
    // address.
    _removeAvatar = button(0, QStringLiteral("Remove Avatar"), QStringLiteral("removeAvatar"), frame);
    _removeAvatar->setFlat(true);
    _removeAvatar->setEnabled(_own);
    _removeAvatar->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: %2; }")
                                     .arg(Theme::css(Theme::Role::Error), Theme::css(Theme::Role::MutedText)));
    // Clearing the address turns this section to the person icon and hides the button. The large
    // preview does not look at this address, so it keeps its picture.
    connect(_removeAvatar, &QPushButton::clicked, this, [this] {
        _avatarSectionUrl.clear();
        _renderAvatars();
    });
    layout->addWidget(_removeAvatar);
    return frame;
}

// Redraws every avatar on the page from the current state: the picked file, the stored image's
// loading state and the section's address. It keeps no state of its own, so a handler changes one
// of these first and then calls it.
void EditUserPage::_renderAvatars()
{
    const QPalette pal = palette();
    const bool storedLoaded = _stored->state() == NetworkImage::State::Loaded;
    // A failure counts only when the draft has an address; without one the person icon is shown
    // rather than the image glyph.
    const bool storedFailed = !_draft.avatarUrl.isEmpty() && _stored->state() == NetworkImage::State::Failed;
    // Picks the stored picture in this order: the loaded image, the glyph for a failed load, then
    // the person icon, which also covers a load still under way. The captures are by reference,
    // which works because the lambda is used only within this call.
    const auto stored = [&](int size) {
        if (storedLoaded)
            return UserRows::round(_stored->pixmap(), size);
        if (storedFailed)
            return Icons::pixmap(Icons::Image, Icons::Style::Solid, size / 2, Theme::color(Theme::Role::MutedText));
        return personIcon(size, pal);
    };
    QPixmap preview;
    // A freshly picked file goes before the stored picture, but in the large preview alone. If the
    // result is a null pixmap, the next step falls back to `stored(100)`.
    if (_pickedFile)
        preview = UserRows::round(QPixmap(*_pickedFile), 100);
    _preview->setPixmap(preview.isNull() ? stored(100) : preview);
    _preview->setAlignment(Qt::AlignCenter);

    // The avatar section follows its own address, which "Remove Avatar" clears.
    _sectionAvatar->setPixmap(_avatarSectionUrl.isEmpty() ? personIcon(96, pal) : stored(96));
    _sectionAvatar->setAlignment(Qt::AlignCenter);
    _removeAvatar->setVisible(!_avatarSectionUrl.isEmpty());
    // `_otherAvatar` is created only by `_buildOtherUserCard`, so it is null on a page built
    // without that card.
    if (_otherAvatar)
        _otherAvatar->setPixmap(_avatarSectionUrl.isEmpty() ? personIcon(56, pal) : stored(56));
    _relayout();
}

// Adds a caption and a line edit to `into`, one after the other, and returns the edit. The caller
// stores it, names it and sets its limits. `parent` owns both widgets while `into` only places
// them, so the two must belong together. An icon of 0 leaves the field undecorated.
QLineEdit *EditUserPage::_field(const QString &label, char32_t icon, QWidget *parent, QBoxLayout *into)
{
    auto *caption = plainLabel(label, parent);
    into->addWidget(caption);
    auto *edit = new QLineEdit(parent);
    edit->setAccessibleName(label);
    if (icon)
        decorateField(edit, Icons::icon(icon, Icons::Style::Solid, palette().color(QPalette::PlaceholderText)));
    caption->setBuddy(edit);
    into->addWidget(edit);
    return edit;
}

// Creates the form's inputs and connects them, without filling in the user's values. The language
// box and the notification switches write to `_draft` as they change; the text fields have no such
// connection here, so their text has to be read from the widgets.
QWidget *EditUserPage::_buildProfileForm()
{
    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("profileForm"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *names = new QHBoxLayout;
    names->setSpacing(12);
    auto *firstColumn = new QVBoxLayout;
    _firstName = _field(QStringLiteral("First name"), Icons::User, form, firstColumn);
    _firstName->setObjectName(QStringLiteral("firstName"));
    _firstNameError = errorLabel(form);
    // The message is fixed once here, so a check of the names has only to show or hide the label.
    _firstNameError->setText(QStringLiteral("Required"));
    firstColumn->addWidget(_firstNameError);
    auto *lastColumn = new QVBoxLayout;
    _lastName = _field(QStringLiteral("Last name"), 0, form, lastColumn);
    _lastName->setObjectName(QStringLiteral("lastName"));
    _lastNameError = errorLabel(form);
    _lastNameError->setText(QStringLiteral("Required"));
    lastColumn->addWidget(_lastNameError);
    // `textEdited` fires for the user's typing and not for `setText`, so filling the field from
    // code leaves the message alone. The first edit hides it without checking whether the name is
    // still empty.
    connect(_firstName, &QLineEdit::textEdited, _firstNameError, &QWidget::hide);
    connect(_lastName, &QLineEdit::textEdited, _lastNameError, &QWidget::hide);
    names->addLayout(firstColumn, 1);
    names->addLayout(lastColumn, 1);
    layout->addLayout(names);

    _phone = _field(QStringLiteral("Phone"), Icons::Phone, form, layout);
    _phone->setObjectName(QStringLiteral("phone"));

    auto *signatureCaption = plainLabel(QStringLiteral("Email signature"), form);
    layout->addWidget(signatureCaption);
    _emailSignature = new QPlainTextEdit(form);
    _emailSignature->setObjectName(QStringLiteral("emailSignature"));
    _emailSignature->setAccessibleName(QStringLiteral("Email signature"));
    // Tab moves on to the next field instead of putting a tab character into the signature.
    _emailSignature->setTabChangesFocus(true);
    // Room for three lines of text, the frame above and below, and 12 pixels to spare. With a line
    // spacing of 16 and a frame of 1 this gives 48 + 2 + 12 = 62.
    _emailSignature->setFixedHeight(QFontMetrics(_emailSignature->font()).lineSpacing() * 3
                                    + 2 * _emailSignature->frameWidth() + 12);
    signatureCaption->setBuddy(_emailSignature);
    layout->addWidget(_emailSignature);
    layout->addWidget(note(QStringLiteral("Shown at bottom of emails"), form));

    _smsSignature = _field(QStringLiteral("SMS signature"), 0, form, layout);
    _smsSignature->setObjectName(QStringLiteral("smsSignature"));
    // The limit also cuts text set from code. It counts UTF-16 units, as `text.size()` does in the
    // counter, so an emoji outside the basic plane takes two of the 15. The two notes below repeat
    // the number and must change with it.
    _smsSignature->setMaxLength(15);
    auto *smsNotes = new QHBoxLayout;
    smsNotes->addWidget(note(QStringLiteral("Max 15 characters"), form), 1);
    auto *counter = note(QStringLiteral("0/15"), form);
    counter->setObjectName(QStringLiteral("smsCounter"));
    // `textChanged` rather than `textEdited`, so the counter is also right after the field is
    // filled from code.
    connect(_smsSignature, &QLineEdit::textChanged, counter,
            [counter](const QString &text) { counter->setText(QStringLiteral("%1/15").arg(text.size())); });
    smsNotes->addWidget(counter);
    layout->addLayout(smsNotes);

    QFrame *preferences = card(form);
    preferences->setObjectName(QStringLiteral("preferencesCard"));
    outlineFields(preferences);
    auto *prefLayout = new QVBoxLayout(preferences);
    prefLayout->setContentsMargins(16, 16, 16, 16);
    auto *header = new QHBoxLayout;
    header->addWidget(sectionTitle(QStringLiteral("Preferences"), preferences), 1);
    auto *reset = button(0, QStringLiteral("Reset"), QStringLiteral("resetPreferences"), preferences);
    reset->setFlat(true);
    connect(reset, &QPushButton::clicked, this, &EditUserPage::_reset);
    header->addWidget(reset);
    prefLayout->addLayout(header);

    _timeZone = _field(QStringLiteral("Time zone"), Icons::Globe, preferences, prefLayout);
    _timeZone->setObjectName(QStringLiteral("timeZone"));
    _timeZone->setPlaceholderText(QStringLiteral("Select time zone"));
    // The value cannot be typed; clicks and keys open the search instead.
    _timeZone->setReadOnly(true);
    _timeZone->setCursor(Qt::PointingHandCursor);
    QAction *search = fieldButton(_timeZone, Icons::icon(Icons::MagnifyingGlass), QLineEdit::TrailingPosition,
                                  QStringLiteral("Search time zones"));
    connect(search, &QAction::triggered, this, &EditUserPage::_showTimezoneSearch);
    // The search icon has its own action, connected above; this filter covers the rest of the
    // field. It is not stored because the field owns it.
    new OpenOnActivation(_timeZone, [this] { _showTimezoneSearch(); });

    auto *languageCaption = plainLabel(QStringLiteral("Language"), preferences);
    prefLayout->addWidget(languageCaption);
    _language = new ChoiceBox(preferences);
    _language->setObjectName(QStringLiteral("language"));
    _language->setAccessibleName(QStringLiteral("Language"));
    // The label is what the user reads, and the value travels as item data. Handlers read the
    // data, so labels can be reworded without changing what the draft holds.
    for (const Choice &c : languages())
        _language->addItem(QLatin1String(c.label), QLatin1String(c.value));
    languageCaption->setBuddy(_language);
    // `activated` fires only when the user chooses, so selecting an item from code does not write
    // back to the draft.
    connect(_language, &QComboBox::activated, this, [this](int index) {
        _draft.language = _language->itemData(index).toString();
    });
    prefLayout->addWidget(_language);

    prefLayout->addWidget(sectionTitle(QStringLiteral("Notifications"), preferences));
    // Each key serves three ends: the draft's key, the object name and, reshaped, the visible
    // text. A key such as `new_message` would read "NEW MESSAGE".
    for (const char *key : api::organisation::kNotificationKeys) {
        const QString name = QString::fromLatin1(key);
        auto *toggle = new QCheckBox(name.toUpper().replace(u'_', u' '), preferences);
        toggle->setObjectName(name);
        toggle->setAccessibleName(toggle->text());
        // Unlike `activated`, `toggled` also fires when code changes the switch, so setting one
        // from code writes to the draft as well. `name` is captured by value because it ends with
        // the loop pass.
        connect(toggle, &QCheckBox::toggled, this, [this, name](bool on) { _draft.setNotification(name, on); });
        // The list follows the order of `kNotificationKeys`. It is appended to and not cleared
        // here, so the form is meant to be built once per page.
        _switches << toggle;
        prefLayout->addWidget(toggle);
    }
    layout->addWidget(preferences);
    return form;
}

// Name and email are read from `_user` once, at build time, and do not follow later changes.
// Creating `_otherAvatar` here is what makes `_renderAvatars` draw the small picture.
QWidget *EditUserPage::_buildOtherUserCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("otherUserCard"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *row = new QHBoxLayout;
    _otherAvatar = new QLabel(frame);
    _otherAvatar->setFixedSize(56, 56);
    row->addWidget(_otherAvatar);
    auto *texts = new QVBoxLayout;
    auto *name = sectionTitle(UserRows::title(_user), frame);
    name->setObjectName(QStringLiteral("otherUserName"));
    texts->addWidget(name);
    texts->addWidget(note(json::str(_user, "email"), frame));
    row->addLayout(texts, 1);
    layout->addLayout(row);
    layout->addWidget(plainLabel(QStringLiteral("You can only update permissions for this user."), frame));
    return frame;
}

// Builds one level box per module and the PIN field. The boxes are made for one's own profile too,
// so `_levelBoxes` has an entry for each module in either case; only their display depends on
// `_own`.
QWidget *EditUserPage::_buildPermissions()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("permissionsCard"));
    outlineFields(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    // Members cannot raise their own rights: the levels show only on another member's map.
    auto *levels = new QWidget(frame);
    auto *flow = new FlowLayout(12, 8, levels);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const char *module : api::organisation::kModules) {
        QString label = QString::fromLatin1(module);
        // Raises the first letter for display, so `sales` would become "Sales". Indexing the first
        // character requires that no module key is empty.
        label[0] = label[0].toUpper();
        auto *cell = new QWidget(levels);
        cell->setFixedWidth(260);
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        auto *caption = plainLabel(label, cell);
        cellLayout->addWidget(caption);
        auto *box = new ChoiceBox(cell);
        box->setObjectName(QStringLiteral("level_") + QLatin1String(module));
        box->setAccessibleName(label);
        for (const Choice &c : EditUserPage::levels())
            box->addItem(QLatin1String(c.label), QLatin1String(c.value));
        caption->setBuddy(box);
        // The draft is keyed by the module's raw name, not by the capitalised label.
        const QString key = QString::fromLatin1(module);
        // Only a choice by the user reaches the draft, as with the language box. The box and the
        // key are captured by value, so each handler keeps its own module.
        connect(box, &QComboBox::activated, this, [this, box, key](int index) {
            _draft.setLevel(key, box->itemData(index).toString());
        });
        cellLayout->addWidget(box);
        _levelBoxes << box;
        flow->addWidget(cell);
    }
    if (!_own) {
        layout->addWidget(sectionTitle(QStringLiteral("Permissions"), frame));
        layout->addWidget(levels);
    } else {
        // On one's own profile the widget is never put into the layout. It remains a child of the
        // frame, which deletes it, and without `hide` it would appear unplaced in the frame's
        // corner.
        levels->hide();
    }
    _posPin = _field(QStringLiteral("POS PIN"), Icons::Lock, frame, layout);
    _posPin->setObjectName(QStringLiteral("posPin"));
    // Masks only the display; `text()` still returns the PIN as typed.
    _posPin->setEchoMode(QLineEdit::Password);
    return frame;
}
