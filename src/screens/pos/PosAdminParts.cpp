/*
 * Builds the small widgets that the point of sale's admin pages are put together from: headings,
 * titled cards, notes, buttons, warnings and entries. Each function returns a new widget owned by
 * the parent it is given, ready to be placed in a layout. Colours are read from the theme while a
 * part is being built and written into its style sheet or pixmap.
 */
#include "screens/pos/PosAdminParts.h"

#include "screens/partials/ClickableFrame.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace posadmin {

QLabel *heading(const QString &text, QWidget *parent, double scale)
{
    QLabel *label = plainLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    // The scale multiplies the label's own point size: 12 at 1.5 becomes 18, and 1.0 only makes
    // the text bold. It needs a font sized in points, since one sized in pixels reports -1.
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

Section section(const QString &title, QWidget *parent)
{
    QFrame *frame = card(parent);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(heading(title, frame));
    layout->addWidget(divider(frame));
    // The caller adds its content to this layout, and it lands below the title and divider.
    return {frame, layout};
}

QFrame *note(char32_t glyph, const QString &text, Theme::Role ink, Theme::Role fill, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("note"));
    // The rule names the object because QLabel is itself a QFrame: a plain QFrame rule would also
    // give the icon and text a rounded background.
    frame->setStyleSheet(QStringLiteral("QFrame#note { background: %1; border-radius: 6px; }").arg(Theme::css(fill)));
    auto *row = new QHBoxLayout(frame);
    auto *icon = new QLabel(frame);
    icon->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, 20, Theme::color(ink)));
    // Keeps the icon beside the first line when the text wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel *label = plainLabel(text, frame);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(ink)));
    row->addWidget(label, 1);
    return frame;
}

QPushButton *filledButton(char32_t glyph, const QString &text, Theme::Role fill, QWidget *parent)
{
    auto *button = new QPushButton(Icons::icon(glyph, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)), text, parent);
    button->setAccessibleName(text);
    // A styled background replaces the platform's own disabled look, so the disabled fill has to
    // be spelled out.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: 8px; border-radius: 4px; }"
                                         "QPushButton:disabled { background: %3; }")
                              .arg(Theme::css(fill), Theme::css(Theme::Role::OnPrimary), Theme::css(Theme::Role::NeutralFill)));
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
    frame->setAccessibleName(title);
    frame->setAccessibleDescription(subtitle);
    auto *row = new QHBoxLayout(frame);
    auto *badge = new QLabel(frame);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(Icons::pixmap(glyph, Icons::Style::Solid, 20, Theme::color(colour)));
    QColor tint = Theme::color(colour);
    tint.setAlpha(40);
    // HexArgb keeps the alpha of 40 out of 255, about 16 percent; the default name would drop it
    // and paint the full colour. The radius of 20 is half the fixed 40, which makes the badge a
    // circle.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(tint.name(QColor::HexArgb)));
    row->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->addWidget(posadmin::heading(title, frame, 1.0));
    QLabel *sub = plainLabel(subtitle, frame);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(frame);
    chevron->setPixmap(Icons::pixmap(Icons::ChevronRight, Icons::Style::Solid, 14, Theme::color(Theme::Role::MutedText)));
    row->addWidget(chevron);
    return frame;
}

} // namespace posadmin
