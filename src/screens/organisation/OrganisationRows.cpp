/*
 * Draws organisations and pending invitations as cards in two list views and turns clicks, keys,
 * menu choices and a screen reader's press into signals. Rows enter through setOrganisations or
 * setInvitations, go to the view's record model and are read back by row number. The pen and the
 * marks are painted, not widgets, so clicks and tooltips are matched against rectangles worked out
 * again from the row; painting and hit areas must change together. viewportEvent notes where the
 * mouse was released before the base class handles the release, and the clicked handlers read that
 * point.
 */
#include "screens/organisation/OrganisationRows.h"
#include "screens/partials/list/AccessibleRows.h"

#include "api/organisation/Organisations.h"
#include "core/list/RecordTableModel.h"
#include "screens/organisation/OrganisationChrome.h"
#include "screens/organisation/UserRows.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowPainting.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kLogoSize = 40;
constexpr int kMarkSize = 22;
// The right end of a card, split into two halves of 48: the switch mark in the left one, the pen
// in the right one. paintRow, penArea and the tooltips share this split.
constexpr int kTrailingWidth = 96;

// The row's rectangle inside the card's frame, as CardDelegate draws it.
QRect rowContent(const QRect &row)
{
    // The sides lose the whole margin but top and bottom half of it, as rows that follow each
    // other share the gap between them.
    const int inset = CardDelegate::margin + CardDelegate::padding;
    return row.adjusted(inset, CardDelegate::margin / 2 + CardDelegate::padding, -inset,
                        -(CardDelegate::margin / 2 + CardDelegate::padding));
}
} // namespace

OrganisationRows::OrganisationRows(QWidget *parent) : QListView(parent)
{
    // The current organisation is marked by its tint, not by the view's selection.
    m_model = setUpActionRows(this, QStringLiteral("Name"), "name");
    // Logos come in later than the first paint: picture() gives a null pixmap until then, and each
    // arrival repaints the viewport so that avatarFor asks again.
    m_logos = new PictureCache(QSize(kLogoSize, kLogoSize), this);
    connect(m_logos, &PictureCache::arrived, viewport(), qOverload<>(&QWidget::update));
    setMouseTracking(true);
    auto *delegate = new CardDelegate(
        [this](const CardDelegate::Card &card) {
            paintRow(card);
        },
        rowHeight - 2 * (CardDelegate::margin + CardDelegate::padding), this);
    // The view does not take ownership of a delegate; the parent given above frees it.
    setItemDelegate(delegate);
    // The clicked signal carries just the index, so the place within the row comes from
    // m_pressedAt, which viewportEvent set on the release.
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { clickedAt(index, m_pressedAt); });
    // A screen reader's press switches to the organisation, as a click on the card does; its pen is "Edit".
    RowActions actions;
    actions.press = [this](const QModelIndex &index) { emit switchRequested(json::str(organisationAt(index.row()), "id")); };
    actions.names = [](const QModelIndex &) { return QStringList{QStringLiteral("Edit")}; };
    // The action's name is ignored because "Edit" is the one name offered.
    actions.act = [this](const QModelIndex &index, const QString &) { emit editRequested(organisationAt(index.row())); };
    pressableRows(this, std::move(actions));
}

void OrganisationRows::setOrganisations(const QList<Json> &organisations)
{
    // The model takes a std::vector, so the items are copied and the caller's list stays as it is.
    m_model->setRows(std::vector<Json>(organisations.begin(), organisations.end()));
}

int OrganisationRows::count() const { return m_model->rowCount(); }

// Makes no range check of its own; the mouse, key, menu and tooltip handlers test their index
// first.
Json OrganisationRows::organisationAt(int row) const { return m_model->rowAt(row); }

QString OrganisationRows::title(const Json &organisation)
{
    // A null name gets the placeholder; an empty string is not null and does not.
    const Json &name = json::at(organisation, "name");
    return name.is_null() ? QStringLiteral("Unnamed Organization") : json::textOrEmpty(name);
}

QString OrganisationRows::switchTip(const Json &organisation)
{
    if (api::organisation::isCurrent(organisation))
        return QStringLiteral("Current Default Organisation");
    return QStringLiteral("Switch to ") + title(organisation);
}

// Takes the row's rectangle in left-to-right terms, so a point must go through rowpaint::Mirror
// before it is tested here. With the content's right edge at 400 the area covers x 352 to 400,
// which is 49 columns because QRect::right() is itself inside the rectangle.
QRect OrganisationRows::penArea(const QRect &row)
{
    const QRect content = rowContent(row);
    return QRect(content.right() - kTrailingWidth / 2, content.top(), kTrailingWidth / 2 + 1, content.height());
}

void OrganisationRows::paintRow(const CardDelegate::Card &card)
{
    QPainter *p = card.painter;
    const QRect &r = card.content;
    const Json &row = card.row;
    const bool current = api::organisation::isCurrent(row);
    if (current) {
        // The tint grows by the padding to reach beyond the content, and is filled first so that
        // the logo and texts lie on top of it.
        const int pad = CardDelegate::padding;
        p->fillRect(r.adjusted(-pad, -pad, pad, pad), Theme::withAlpha(Theme::Role::Primary, 0.1));
    }
    // Laid out from the left; `card.place` draws each part where the list's direction puts it.
    const QRect logo(r.left(), r.center().y() - kLogoSize / 2, kLogoSize, kLogoSize);
    p->drawPixmap(card.place(logo), avatarFor(row));

    const QRect trailing(r.right() - kTrailingWidth, r.top(), kTrailingWidth, r.height());
    // Centred in the left half: with r.right() at 400 the trailing part starts at 304, and (48 -
    // 22) / 2 = 13 puts the mark at 317 to 338.
    const QRect mark(trailing.left() + (kTrailingWidth / 2 - kMarkSize) / 2, r.center().y() - kMarkSize / 2, kMarkSize,
                     kMarkSize);
    // The others' mark is the outline of the current one's: the same green, as dark as it must be.
    const QColor markColour = card.ink(Theme::color(Theme::Role::Success));
    p->drawPixmap(card.place(mark), Icons::pixmap(OrganisationGlyph::CircleCheck, current ? Icons::Style::Solid : Icons::Style::Regular,
                                                  kMarkSize, markColour));
    // Placed from the mark's right edge: 338 + 48 - 22 + 2 = 366, so the pen covers 366 to 383,
    // inside the 352 to 400 that penArea reports.
    const QRect pen(mark.right() + kTrailingWidth / 2 - kMarkSize + 2, r.center().y() - 9, 18, 18);
    p->drawPixmap(card.place(pen), Icons::pixmap(Icons::Pen, Icons::Style::Solid, 18, card.secondaryText));

    // The texts start 12 after the logo's right edge and stop 4 pixels short of the trailing part,
    // so a long name cannot run under the mark.
    const QRect texts(logo.right() + 12, r.top(), trailing.left() - logo.right() - 16, r.height());
    QFont bold = card.font;
    bold.setBold(true);
    const QRect top(texts.left(), texts.top(), texts.width(), texts.height() / 2);
    rowpaint::text(p, card.place(top), title(row), bold, card.text, Qt::AlignLeft | Qt::AlignBottom);
    const QRect bottom(texts.left(), top.bottom() + 2, texts.width(), texts.height() / 2);
    rowpaint::text(p, card.place(bottom), QStringLiteral("ID: ") + rowpaint::isolated(json::str(row, "id")), card.font, card.secondaryText,
                   Qt::AlignLeft | Qt::AlignTop);
}

QPixmap OrganisationRows::avatarFor(const Json &organisation)
{
    const QPalette pal = palette();
    const QString address = json::str(organisation, "logo_url");
    QPixmap blank(kLogoSize, kLogoSize);
    blank.fill(pal.color(QPalette::Button));
    QPixmap avatar = UserRows::round(blank, kLogoSize);
    if (address.isEmpty()) {
        QPainter p(&avatar);
        // The 20 pixel glyph is centred in the 40 pixel avatar: (40 - 20) / 2 = 10.
        p.drawPixmap(QRect(10, 10, 20, 20),
                     Icons::pixmap(OrganisationGlyph::Building, Icons::Style::Solid, 20, pal.color(QPalette::ButtonText)));
        return avatar;
    }
    // A logo that does not load leaves the avatar empty, without a message.
    const QPixmap logo = m_logos->picture(address);
    return logo.isNull() ? avatar : UserRows::round(logo, kLogoSize);
}

void OrganisationRows::clickedAt(const QModelIndex &index, const QPoint &position)
{
    if (!index.isValid())
        return;
    // organisationAt returns by value and the reference keeps that copy alive to the end of the
    // function, so a slot that refills the model cannot pull the row away during the signal.
    const Json &row = organisationAt(index.row());
    // The click is turned from screen to left-to-right coordinates first, since in a right-to-left
    // layout the pen is drawn at the left.
    if (penArea(visualRect(index)).contains(rowpaint::Mirror{layoutDirection(), visualRect(index)}.logical(position)))
        emit editRequested(row);
    else
        emit switchRequested(json::str(row, "id"));
}

void OrganisationRows::keyPressEvent(QKeyEvent *event)
{
    // Works on the current index, not on a selection. Keys that are handled return early; the
    // others, and any key without a current row, go on to QListView for moving about.
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit switchRequested(json::str(organisationAt(index.row()), "id"));
            return;
        case Qt::Key_F2:
            emit editRequested(organisationAt(index.row()));
            return;
        default: break;
        }
    }
    QListView::keyPressEvent(event);
}

void OrganisationRows::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu asked for by mouse belongs to the row under the pointer, one asked for by keyboard to
    // the current row.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return;
    // A copy, also captured by both actions: exec runs its own event loop, in which a reload may
    // replace the model's rows.
    const Json row = organisationAt(index.row());
    QMenu menu(this);
    // For the current organisation the entry reads "Current Default Organisation", and choosing it
    // still emits the switch.
    menu.addAction(switchTip(row), this, [this, row] { emit switchRequested(json::str(row, "id")); });
    menu.addAction(QStringLiteral("Edit"), this, [this, row] { emit editRequested(row); });
    menu.exec(event->globalPos());
}

bool OrganisationRows::viewportEvent(QEvent *event)
{
    // Noted before the base class sees the release, because it emits clicked while handling that
    // event. The event is not consumed here.
    if (event->type() == QEvent::MouseButtonRelease)
        m_pressedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const QRect row = visualRect(index);
            const QRect pen = penArea(row);
            // The 48 columns left of the pen's area, which is the whole left half of the trailing
            // part and so wider than the 22 pixel mark.
            const QRect mark(pen.left() - kTrailingWidth / 2, pen.top(), kTrailingWidth / 2, pen.height());
            const QPoint at = rowpaint::Mirror{layoutDirection(), row}.logical(help->pos());
            QString tip;
            if (pen.contains(at))
                tip = QStringLiteral("Edit");
            else if (mark.contains(at))
                tip = switchTip(organisationAt(index.row()));
            if (!tip.isEmpty()) {
                QToolTip::showText(help->globalPos(), plainToolTip(tip), viewport());
                return true;
            }
        }
        // Elsewhere in the row an old tip is taken down, and returning true keeps the base class
        // from asking the delegate for one.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QListView::viewportEvent(event);
}

// Paints its cards in a lambda that needs nothing of the view, and accepts on a click within
// acceptArea; a click elsewhere on the card emits nothing, unlike in OrganisationRows, where the
// rest of the row switches.
InvitationRows::InvitationRows(QWidget *parent) : QListView(parent)
{
    m_model = setUpActionRows(this, QStringLiteral("From"), "inviter");
    auto *delegate = new CardDelegate(
        [](const CardDelegate::Card &card) {
            QPainter *p = card.painter;
            const QRect r = card.content;
            const QRect mark(r.right() - kMarkSize, r.center().y() - kMarkSize / 2, kMarkSize, kMarkSize);
            p->drawPixmap(card.place(mark), Icons::pixmap(OrganisationGlyph::CircleCheck, Icons::Style::Regular, kMarkSize,
                                                          card.ink(Theme::color(Theme::Role::Success))));
            // Ends 8 pixels before the mark, exactly where acceptArea begins.
            const QRect texts(r.left(), r.top(), mark.left() - r.left() - 8, r.height());
            QFont bold = card.font;
            bold.setBold(true);
            const QRect top(texts.left(), texts.top(), texts.width(), texts.height() / 2);
            rowpaint::text(p, card.place(top), QStringLiteral("From: ") + json::str(card.row, "inviter"), bold, card.text,
                           Qt::AlignLeft | Qt::AlignBottom);
            const QRect bottom(texts.left(), top.bottom() + 2, texts.width(), texts.height() / 2);
            rowpaint::text(p, card.place(bottom), QStringLiteral("Organization ID: ") + rowpaint::isolated(json::str(card.row, "organisation")),
                           card.font, card.secondaryText, Qt::AlignLeft | Qt::AlignTop);
        },
        rowHeight - 2 * (CardDelegate::margin + CardDelegate::padding), this);
    setItemDelegate(delegate);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && acceptArea(visualRect(index)).contains(rowpaint::Mirror{layoutDirection(), visualRect(index)}.logical(m_pressedAt)))
            emit acceptRequested(json::str(invitationAt(index.row()), "organisation"));
    });
    // A screen reader's press accepts, as Enter on the card does.
    pressableRows(this, {.press = [this](const QModelIndex &index) {
                      emit acceptRequested(json::str(invitationAt(index.row()), "organisation"));
                  }});
}

void InvitationRows::setInvitations(const QList<Json> &invitations)
{
    m_model->setRows(std::vector<Json>(invitations.begin(), invitations.end()));
}

int InvitationRows::count() const { return m_model->rowCount(); }

Json InvitationRows::invitationAt(int row) const { return m_model->rowAt(row); }

// Reaches 8 pixels left of the mark and to the content's right edge: with that edge at 400 it
// covers 370 to 400, the mark itself 378 to 399.
QRect InvitationRows::acceptArea(const QRect &row)
{
    const QRect content = rowContent(row);
    return QRect(content.right() - kMarkSize - 8, content.top(), kMarkSize + 9, content.height());
}

void InvitationRows::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    const int key = event->key();
    // The three accepting keys count just with a current row; otherwise they reach QListView like
    // the other keys.
    if (index.isValid() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        emit acceptRequested(json::str(invitationAt(index.row()), "organisation"));
        return;
    }
    QListView::keyPressEvent(event);
}

bool InvitationRows::viewportEvent(QEvent *event)
{
    // The clicked handler in the constructor reads this point, so it must be set before the base
    // class handles the release.
    if (event->type() == QEvent::MouseButtonRelease)
        m_pressedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && acceptArea(visualRect(index)).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), QStringLiteral("Accept"), viewport());
            return true;
        }
    }
    return QListView::viewportEvent(event);
}
