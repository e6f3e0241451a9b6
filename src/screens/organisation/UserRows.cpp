/*
 * Shows members as painted cards in a list view and reports the activated one through
 * editRequested. The records live in the view's model, and the delegate draws each card from its
 * record at paint time. Avatars are fetched on the first paint that needs them: until a picture
 * has loaded the row shows a plain icon, and the end of a load repaints the viewport.
 */
#include "screens/organisation/UserRows.h"

#include "core/list/RecordTableModel.h"
#include "screens/partials/Icons.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowPainting.h"
#include "screens/partials/list/RowActivation.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kAvatar = 40;
// With a row of 72, margin and padding together may take at most 16 on each side: 72 - 2 * 16 =
// 40.
static_assert(UserRows::rowHeight - 2 * (CardDelegate::margin + CardDelegate::padding) >= kAvatar, "the avatar fits inside its card");
}

RecordTableModel *setUpActionRows(QListView *view, const QString &title, const char *key)
{
    auto *model = new RecordTableModel({list::Column{title, key}}, view);
    model->setPageSize(0);
    view->setModel(model);
    view->setUniformItemSizes(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    return model;
}

UserRows::UserRows(QWidget *parent) : QListView(parent)
{
    m_model = setUpActionRows(this, QStringLiteral("Name"), "email");
    // A screen reader hears what the row shows: the name, then the e-mail address.
    m_model->setAccessibleText([](const list::RecordSet &records, int record) {
        const Json &user = records.rows()[size_t(record)];
        QStringList said;
        for (const QString &part : {title(user).trimmed(), json::str(user, "email")})
            if (!part.isEmpty())
                said << part;
        return said.join(QStringLiteral(", "));
    });
    auto *delegate = new CardDelegate(
        [this](const CardDelegate::Card &card) {
            QPainter *p = card.painter;
            const QRect r = card.content;
            // Laid out from the left; `card.place` draws each part where the list's direction puts it.
            const QRect avatar(r.left(), r.center().y() - kAvatar / 2, kAvatar, kAvatar);
            p->drawPixmap(card.place(avatar), avatarFor(card.row));
            const int pen = 20;
            const QRect penBox(r.right() - pen, r.center().y() - pen / 2, pen, pen);
            p->drawPixmap(card.place(penBox), Icons::pixmap(Icons::Pen, Icons::Style::Solid, pen, card.secondaryText));
            // Leaves a gap of about 12 on both sides of the text. With a content 300 wide starting
            // at 0, the avatar ends at 39 and the pen starts at 279, so the text starts at 51 and
            // is 279 - 39 - 24 = 216 wide.
            const QRect texts(avatar.right() + 12, r.top(), penBox.left() - avatar.right() - 24, r.height());
            QFont bold = card.font;
            bold.setBold(true);
            const QRect top(texts.left(), texts.top(), texts.width(), texts.height() / 2);
            rowpaint::text(p, card.place(top), title(card.row), bold, card.text, Qt::AlignLeft | Qt::AlignBottom);
            // QRect::bottom() is the last line inside the rectangle, so adding 2 leaves one empty
            // line between name and address.
            const QRect bottom(texts.left(), top.bottom() + 2, texts.width(), texts.height() / 2);
            rowpaint::text(p, card.place(bottom), json::str(card.row, "email"), card.font, card.secondaryText, Qt::AlignLeft | Qt::AlignTop);
        },
        rowHeight - 2 * (CardDelegate::margin + CardDelegate::padding), this);
    setItemDelegate(delegate);
    onRowActivated(this, [this](const QModelIndex &index) { emit editRequested(userAt(index.row())); });
}

void UserRows::setUsers(list::Rows users) { m_model->setRows(std::move(users)); }

const list::Rows &UserRows::users() const { return m_model->allRows(); }

int UserRows::count() const { return m_model->rowCount(); }

Json UserRows::userAt(int row) const { return m_model->rowAt(row); }

// The blank stays even when a part is missing, so a user without names gives " ". Code that tests
// for an empty name has to trim first, as the accessible text does.
QString UserRows::title(const Json &user)
{
    return json::str(user, "first_name") + u' ' + json::str(user, "last_name");
}

// Works in device pixels so the circle stays sharp: size 40 at a ratio of 2 gives an 80 x 80
// pixmap painted in coordinates 0 to 40. The picture is scaled to cover the square and cut from
// its top left corner, so one of 200 x 100 becomes 160 x 80 and shows its left 80 pixels.
QPixmap UserRows::round(const QPixmap &picture, int size)
{
    const qreal ratio = picture.devicePixelRatio();
    QPixmap out(QSize(size, size) * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    p.setClipPath(circle);
    const QPixmap scaled = picture.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap(QRectF(0, 0, size, size), scaled, QRectF(0, 0, size * ratio, size * ratio));
    return out;
}

// Runs while a row is being painted, so it never waits for the network and returns what is there
// now.
QPixmap UserRows::avatarFor(const Json &user)
{
    const QPalette pal = palette();
    QPixmap blank(kAvatar, kAvatar);
    blank.fill(pal.color(QPalette::Button));
    QPixmap fallback = round(blank, kAvatar);
    {
        // The icon is 20 wide on an avatar of 40, hence the offset of 10. The braces end the
        // painter before the pixmap is returned.
        QPainter p(&fallback);
        p.drawPixmap(QRect(10, 10, 20, 20), Icons::pixmap(Icons::User, Icons::Style::Solid, 20, pal.color(QPalette::ButtonText)));
    }
    const QString address = json::str(user, "avatar_url");
    if (address.isEmpty())
        return fallback;
    // Rows with the same address share one picture. It is entered in the hash before loading
    // starts, so later paints find it and do not fetch again, even after a failed load.
    NetworkImage *picture = m_pictures.value(address);
    if (!picture) {
        picture = new NetworkImage(QSize(kAvatar, kAvatar), this);
        picture->hide();
        m_pictures.insert(address, picture);
        // Connected before load(), so an early finish is not missed. The repaint calls this method
        // again, which then finds the loaded picture.
        connect(picture, &NetworkImage::finished, viewport(), qOverload<>(&QWidget::update));
        picture->load(address, QPixmap(), QPixmap());
    }
    // A picture that did not load shows the plain avatar, without an error.
    if (picture->state() != NetworkImage::State::Loaded)
        return fallback;
    return round(picture->pixmap(), kAvatar);
}
