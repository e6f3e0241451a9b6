/*
 * Builds a card with a short request field, room for one attachment and a button that opens the
 * assistant. The two picker buttons start a coroutine that waits for a path and hands it to a
 * check; an accepted file replaces `m_attachment`, and `redraw()` then brings the widgets in line
 * with it. Submitting reads the field and `m_attachment` into launch arguments and pushes the
 * assistant page. The texts are read while the widgets are built, so the translations have to be
 * loaded before that.
 */
#include "screens/home/HomeAssistantCard.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "platform/FilePicker.h"
#include "platform/ImagePicker.h"
#include "screens/assistant/AiRequests.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/Theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The file's type icon above its type in capitals, drawn for the preview square.
QPixmap typePreview(const QString &type, const QColor &ink, const QFont &font)
{
    // The preview label is 100 px square and its border takes 1 px on each side, which leaves 98.
    // The 40 px icon is centred by starting at (98 - 40) / 2 = 29 and ends at 14 + 40 = 54, clear
    // of the text band that runs from 60 to 90.
    QPixmap pm(98, 98);
    // A new pixmap holds undefined pixels; filling it lets the label's own background show around
    // the icon.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawPixmap(29, 14, Icons::pixmap(AttachmentCheck::typeIcon(type), Icons::Style::Solid, 40, ink));
    p.setPen(ink);
    p.setFont(font);
    p.drawText(QRect(0, 60, 98, 30), Qt::AlignCenter, type.toUpper());
    return pm;
}
} // namespace

// The order matters: building the card reads the texts from `m_t`, and `redraw()` uses the widgets
// that the build creates.
HomeAssistantCard::HomeAssistantCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeAssistantCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_t.loadCurrent();
    _buildAiCard();
    redraw();
}

// Runs once, from the constructor. Widgets made here without a parent get one from the layout they
// are added to, so the member pointers do not own them.
void HomeAssistantCard::_buildAiCard()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 16);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("aiCard"));
    // The object name in the selector keeps the border to this frame. `QLabel` and
    // `QPlainTextEdit` derive from `QFrame`, so a bare `QFrame` rule would draw it around them
    // too.
    card->setStyleSheet(QStringLiteral("QFrame#aiCard { border: 1px solid palette(mid); border-radius: 12px; }"));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);

    const QString title = m_t.translate(QStringLiteral("ai_card.title"));
    auto *label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    m_prompt = new QPlainTextEdit;
    m_prompt->setObjectName(QStringLiteral("aiPrompt"));
    m_prompt->setAccessibleName(title);
    // Tab moves on to the buttons instead of typing a tab character into the request.
    m_prompt->setTabChangesFocus(true);
    // With a line spacing of 17 px the field becomes 17 * 2 + 16 = 50 px high; a longer request
    // scrolls inside it.
    const int lineHeight = m_prompt->fontMetrics().lineSpacing();
    m_prompt->setFixedHeight(lineHeight * 2 + 16);  // two lines
    label->setBuddy(m_prompt);
    column->addWidget(label);
    column->addWidget(m_prompt);

    m_attachmentBox = new QWidget;
    auto *attachment = new QVBoxLayout(m_attachmentBox);
    attachment->setContentsMargins(0, 8, 0, 0);
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("attachmentPreview"));
    m_preview->setFixedSize(100, 100);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setTextFormat(Qt::PlainText);
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("attachmentName"));
    // A label guesses the format by default, so a file name that contains markup would be rendered
    // instead of shown as written.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setStyleSheet(QStringLiteral("font-size: 12pt;"));
    const QString removeText = m_t.translate(QStringLiteral("ai_card.remove_attachment"));
    auto *remove = new QPushButton(Icons::icon(Icons::TrashCan), removeText);
    remove->setObjectName(QStringLiteral("removeAttachment"));
    remove->setAccessibleName(removeText);
    remove->setFlat(true);
    connect(remove, &QPushButton::clicked, this, &HomeAssistantCard::removeAttachment);
    attachment->addWidget(m_preview);
    attachment->addWidget(m_name);
    attachment->addWidget(remove, 0, Qt::AlignLeft);
    column->addWidget(m_attachmentBox);

    auto *pickers = new QHBoxLayout;
    const QString photoText = m_t.translate(QStringLiteral("ai_card.photo"));
    auto *photo = new QToolButton;
    photo->setObjectName(QStringLiteral("attachPhoto"));
    photo->setIcon(Icons::icon(Icons::Camera));
    photo->setIconSize(QSize(24, 24));
    photo->setToolTip(photoText);
    photo->setAccessibleName(photoText);
    photo->setFocusPolicy(Qt::StrongFocus);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(photo, &QToolButton::clicked, this, [this] { _pickFile(true); });
    const QString fileText = m_t.translate(QStringLiteral("ai_card.file"));
    auto *file = new QToolButton;
    file->setObjectName(QStringLiteral("attachFile"));
    file->setIcon(Icons::icon(Icons::Paperclip));
    file->setIconSize(QSize(24, 24));
    file->setToolTip(fileText);
    file->setAccessibleName(fileText);
    file->setFocusPolicy(Qt::StrongFocus);
    connect(file, &QToolButton::clicked, this, [this] { _pickFile(false); });
    pickers->addStretch(1);
    pickers->addWidget(photo);
    pickers->addStretch(1);
    pickers->addWidget(file);
    pickers->addStretch(1);
    column->addLayout(pickers);

    column->addSpacing(16);
    const QString submitText = m_t.translate(QStringLiteral("ai_card.submit_button"));
    auto *submit = new QPushButton(submitText);
    submit->setObjectName(QStringLiteral("aiSubmit"));
    submit->setAccessibleName(submitText);
    submit->setFixedHeight(48);
    connect(submit, &QPushButton::clicked, this, &HomeAssistantCard::_navigateToAiRequests);
    column->addWidget(submit);
}

QString HomeAssistantCard::getRandomHint() const
{
    const Json &hints = json::at(json::at(m_t.values(), "ai_card"), "random_hints");
    // Covers a language file without hints as well as an empty list, from which no index could be
    // drawn.
    if (!hints.is_array() || hints.empty())
        return {};
    // The upper bound is exclusive: three hints give 0, 1 or 2.
    const auto index = QRandomGenerator::global()->bounded(int(hints.size()));
    return json::textOrEmpty(hints[size_t(index)]);
}

// Draws a new hint on each call, so the placeholder can change when an attachment is added or
// removed. Without an attachment the box is only hidden; its old name and preview stay until the
// next one overwrites them.
void HomeAssistantCard::redraw()
{
    m_prompt->setPlaceholderText(getRandomHint());
    m_attachmentBox->setVisible(m_attachment.has_value());
    if (m_attachment) {
        m_name->setText(m_attachment->name);
        _buildFilePreview();
    }
}

// Needs `m_attachment` to be set, which `redraw()` checks before calling.
void HomeAssistantCard::_buildFilePreview()
{
    m_preview->setPixmap({});
    m_preview->setText({});
    // Only the last suffix counts, in lower case: "Scan.PDF" gives "pdf" and "a.tar.gz" gives
    // "gz".
    const QString type = QFileInfo(m_attachment->name).suffix().toLower();
    if (AttachmentCheck::isPictureType(type)) {
        QPixmap picture;
        // The suffix only chose this branch; the decoder looks at the bytes themselves, so a file
        // with a picture's suffix can still fail here.
        if (picture.loadFromData(m_attachment->content)) {
            m_preview->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 8px;"));
            // Expanding fills the square and the copy cuts off the rest from the top left corner:
            // a 400 x 200 picture scales to 196 x 98, and its left 98 columns are kept.
            m_preview->setPixmap(picture.scaled(98, 98, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                     .copy(0, 0, 98, 98));
        } else {
            m_preview->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 8px;"));
            // the picture cannot be decoded
            m_preview->setPixmap(
                Icons::pixmap(Icons::TriangleExclamation, Icons::Style::Solid, 32, Theme::color(Theme::Role::Error)));
        }
        return;
    }
    m_preview->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 8px; "
                                            "background: palette(alternate-base); color: palette(highlight);"));
    m_preview->setPixmap(typePreview(type, palette().color(QPalette::Highlight), m_preview->font()));
}

void HomeAssistantCard::removeAttachment()
{
    m_attachment.reset();
    redraw();
}

QCoro::Task<void> HomeAssistantCard::_pickFile(bool photo)
{
    // The card can be destroyed while a picker is open. This pointer lives in the coroutine's own
    // frame, so it can still be tested after each wait, before any member is touched.
    QPointer<HomeAssistantCard> self(this);
    try {
        if (photo) {
            const auto picked = co_await ImagePickers::instance().pickImage(this, photoMaxSize, photoMaxSize);
            if (!self || !picked)
                co_return;
            _processImageFile(*picked);
            releaseCopy(*picked);  // a scaled copy is in memory now; the user's own file stays
        } else {
            const auto picked = co_await FilePickers::instance().pickFile(this, AttachmentCheck::pickerExtensions());
            if (!self || !picked)
                co_return;
            _processFile(*picked);
        }
    } catch (const std::exception &e) {
        if (self)
            MessageBar::showError(this, QStringLiteral("Error picking file: ") + errorText(e));
    }
}

// A refused file leaves the earlier attachment in place, since `m_attachment` is replaced only
// after the check has produced a new one.
void HomeAssistantCard::_processFile(const QString &path)
{
    const AttachmentCheck::Outcome outcome = m_check.processFile(path);
    if (!outcome.attachment) {
        MessageBar::showError(this, QStringLiteral("Error processing file: ") + outcome.problem);
        return;
    }
    m_attachment = outcome.attachment;
    redraw();
}

void HomeAssistantCard::_processImageFile(const QString &path)
{
    const AttachmentCheck::Outcome outcome = m_check.processImageFile(path);
    if (!outcome.attachment) {
        MessageBar::showError(this, QStringLiteral("Error processing image: ") + outcome.problem);
        return;
    }
    m_attachment = outcome.attachment;
    redraw();
}

void HomeAssistantCard::_navigateToAiRequests()
{
    const QString prompt = m_prompt->toPlainText();
    if (prompt.isEmpty()) {
        MessageBar::show(this, m_t.translate(QStringLiteral("ai_card.error_empty_prompt")));
        return;
    }
    assistant::LaunchArguments launch;
    launch.scope = QStringLiteral("create_record");
    launch.text = prompt;
    if (m_attachment) {
        // JSON strings carry text, so the bytes travel as Base64, which turns every 3 bytes into 4
        // characters: a 300 kB file adds about 400 kB to the arguments.
        Json scope = Json::object();
        scope["file_base64"] = m_attachment->content.toBase64().toStdString();
        scope["file_name"] = m_attachment->name.toStdString();
        launch.dataScope = scope;
    }
    // The page is created only once a navigator is found to take it. The field and the attachment
    // are not cleared here.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new AiRequests(std::move(launch)), QStringLiteral("/ai_chat"));
}
