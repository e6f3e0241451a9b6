/*
 * Builds the widgets that the point of sale's administration pages share, each in a free function
 * that keeps no state between calls. The plain builders return a widget that has a parent but no
 * place in a layout yet, so the caller adds it where it belongs and connects its signals. Colours
 * are looked up from theme roles during the call and written into style sheets and pixmaps, so a
 * widget keeps the colours it was built with. Painting a badge is the exception: it draws on the
 * caller's painter and creates no widget.
 */
#include "screens/pos/admin/PosAdminParts.h"

#include "screens/partials/ClickableFrame.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PlainWidgets.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QToolButton>
#include <QPushButton>
#include <QVBoxLayout>

namespace posadmin {

// The scale multiplies the point size the label starts with: at the default 1.2, a 10 pt font
// becomes 12 pt bold.
QLabel *heading(const QString &text, QWidget *parent, double scale)
{
    QLabel *label = plainLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

// The title and divider are already the first two items of the returned layout, so whatever the
// caller adds to it lands below them. Children should take the returned frame as their parent.
Section section(const QString &title, QWidget *parent)
{
    QFrame *frame = card(parent);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(heading(title, frame));
    layout->addWidget(divider(frame));
    return {frame, layout};
}

QFrame *note(char32_t glyph, const QString &text, Theme::Role ink, Theme::Role fill, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("note"));
    // The selector names the object because QLabel is itself a QFrame: a bare QFrame rule would
    // also paint the icon and the text inside.
    frame->setStyleSheet(QStringLiteral("QFrame#note { background: %1; border-radius: 6px; }").arg(Theme::css(fill)));
    auto *row = new QHBoxLayout(frame);
    auto *icon = new QLabel(frame);
    icon->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, 20, Theme::color(ink)));
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel *label = plainLabel(text, frame);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(ink)));
    row->addWidget(label, 1);
    return frame;
}

// The icon is coloured once, here, and does not follow the style sheet. Code that later swaps the
// icon must draw it in the same ink as the text.
QPushButton *filledButton(char32_t glyph, const QString &text, Theme::Role fill, QWidget *parent, Theme::Role ink)
{
    auto *button = new QPushButton(Icons::icon(glyph, Icons::Style::Solid, Theme::color(ink)), text, parent);
    button->setAccessibleName(text);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: 8px; border-radius: 4px; }"
                                         "QPushButton:disabled { background: %3; }")
                              .arg(Theme::css(fill), Theme::css(ink), Theme::css(Theme::Role::NeutralFill)));
    return button;
}

QLabel *warning(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::WarningText)));
    return label;
}

// An entry that opens a page (see the header).
ClickableFrame *entry(char32_t glyph, const QString &title, const QString &subtitle, Theme::Role colour, QWidget *parent)
{
    auto *frame = new ClickableFrame(parent);
    makeCard(frame);
    // The title and subtitle live in child labels, so the frame repeats them for assistive tools,
    // which would otherwise meet a nameless control.
    frame->setAccessibleName(title);
    frame->setAccessibleDescription(subtitle);
    auto *row = new QHBoxLayout(frame);
    auto *badge = new QLabel(frame);
    // The fixed 40 by 40 size and the 20 px radius below belong together: half the side as radius
    // makes the square a circle.
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    // A wash of the colour behind the icon, the icon in the colour as dark (or light) as it needs
    // to stand out on that wash.
    const QColor tint = Theme::mixed(Theme::color(Theme::Role::Card), Theme::color(colour), 0.16);
    badge->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, 20, Theme::legible(Theme::color(colour), tint, 3.0)));
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(tint.name()));
    row->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->addWidget(posadmin::heading(title, frame, 1.0));
    QLabel *sub = plainLabel(subtitle, frame);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    texts->addWidget(sub);
    // The stretch gives the texts all spare width, which keeps the chevron at the far edge.
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(frame);
    chevron->setPixmap(Icons::pixmap(Icons::ChevronRight, Icons::Style::Solid, 14, Theme::color(Theme::Role::MutedText)));
    row->addWidget(chevron);
    return frame;
}

// The glyph is half as high as the badge and centred on it. A badge at (0, 0) of 40 by 40 has its
// QRect centre at (19, 19), so a 20 px glyph is drawn from (9, 9).
void drawBadge(QPainter *painter, const QRect &badge, Theme::Role fill, char32_t glyph)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::color(fill));
    painter->drawEllipse(badge);
    // Puts back the caller's pen, brush and render hints, so painting one badge does not change
    // what the caller draws next.
    painter->restore();
    const int size = badge.height() / 2;
    painter->drawPixmap(badge.center().x() - size / 2, badge.center().y() - size / 2,
                        Icons::pixmap(glyph, Icons::Style::Solid, size, Theme::color(Theme::Role::OnPrimary)));
}

QToolButton *barButton(char32_t glyph, const QString &name, const char *objectName, QWidget *bar)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(Icons::icon(glyph));
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

// The box is only built here, not shown. It belongs to the parent, so a caller that asks
// repeatedly should delete each box when it is finished, or they gather until the parent goes.
Confirmation confirmation(const QString &title, const QString &text, const QString &confirmText, const char *objectName,
                          QWidget *parent)
{
    auto *box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box->setObjectName(QLatin1String(objectName));
    // Plain text keeps a name inside the question from being read as markup.
    box->setTextFormat(Qt::PlainText);
    // As the only button with the reject role, this is also what Escape and closing the box
    // choose.
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *confirm = box->addButton(confirmText, QMessageBox::AcceptRole);
    confirm->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 6px 12px;")
                               .arg(Theme::css(Theme::Role::ErrorFill), Theme::css(Theme::Role::OnPrimary)));
    return {box, confirm};
}

} // namespace posadmin
