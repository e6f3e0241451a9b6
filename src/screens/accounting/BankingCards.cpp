/*
 * Paints the banking lists as cards and wires up the views that show them. A page makes a model
 * with cardModel(), fills it through showRows() and joins it to one of the card delegates in
 * cardList(). Each delegate holds a paint function that reads the row's JSON into a typed record
 * and lays it out from the left, while c.place() turns those rectangles into screen positions.
 * Statuses get their label, icon and colours from statusLook(). A chosen row comes back through
 * onCardChosen(), and openTransaction() can show a transaction on a page built by a factory
 * registered elsewhere.
 */
#include "screens/accounting/BankingCards.h"

#include "api/accounting/BankRecords.h"
#include "app/Navigator.h"
#include "core/Dates.h"
#include "core/Money.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowActivation.h"
#include "screens/partials/list/RowPainting.h"

#include <QPainter>
#include <QStyle>
#include <QPainterPath>
#include <qcoro/qcorotask.h>

using api::accounting::BankAccount;
using api::accounting::BankStatement;
using api::accounting::BankTransaction;
using Card = CardDelegate::Card;

namespace banking {

namespace {
constexpr char32_t kPiggyBank = 0xF4D3;
constexpr char32_t kLandmark = 0xF66F;
constexpr char32_t kPenToSquare = 0xF044;
constexpr char32_t kCertificate = 0xF0A3;
constexpr char32_t kHourglass = 0xF252;

// The weight is set after setBold() because setBold() changes the weight itself. A weight of -1
// leaves what `bold` chose, and a positive one overrides it: sized(font, 15, false, QFont::Medium)
// gives a medium font.
QFont sized(QFont font, int pixels, bool bold = false, int weight = -1)
{
    font.setPixelSize(pixels);
    font.setBold(bold);
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    return font;
}

// Texts, figures and icons at a place laid out from the card's left, drawn where the list's
// direction puts them.
void text(const Card &c, const QRect &rect, const QString &s, const QFont &font, const QColor &colour,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    rowpaint::text(c.painter, c.place(rect), s, font, colour, align);
}

// The counterpart of text() for amounts, dates and account numbers, drawn through
// rowpaint::number().
void figure(const Card &c, const QRect &rect, const QString &s, const QFont &font, const QColor &colour,
            Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    rowpaint::number(c.painter, c.place(rect), s, font, colour, align);
}

// The painter keeps this font and pen afterwards. The other helpers pass their own font and colour
// with each call, so they do not depend on what was set here.
void glyph(const Card &c, const QRect &rect, char32_t code, int size, const QColor &colour)
{
    c.painter->setFont(Icons::font(Icons::Style::Solid, size));
    c.painter->setPen(colour);
    c.painter->drawText(c.place(rect), Qt::AlignCenter, Icons::glyph(code));
}

// Amounts that are money coming in are green, going out red.
QColor amountColour(const Card &c, bool negative)
{
    return c.ink(Theme::color(negative ? Theme::Role::StatusRed : Theme::Role::StatusGreen));
}

// The whole card's background under its content (the delegate clips to the content).
void tint(const Card &c, const QColor &colour)
{
    const int pad = CardDelegate::padding;
    QPainterPath shape;
    // The content grown by the padding is the card's area; the 1 pixel taken off again keeps the
    // tint just inside its edge.
    shape.addRoundedRect(QRectF(c.content.adjusted(-pad, -pad, pad, pad)).adjusted(1, 1, -1, -1), 8, 8);
    c.painter->save();
    // The tint reaches beyond the content, so clipping has to be off or the padding would stay
    // uncoloured. restore() brings the clip back for what is drawn next.
    c.painter->setClipping(false);
    c.painter->fillPath(shape, colour);
    c.painter->restore();
}

char32_t accountIcon(const QString &type)
{
    // Lower case first, so that "Savings" and "savings" get the same icon. An unknown or empty
    // type falls through to the building at the end.
    const QString t = type.toLower();
    if (t == QLatin1String("savings"))
        return kPiggyBank;
    if (t == QLatin1String("checking"))
        return kLandmark;
    if (t == QLatin1String("credit"))
        return Icons::CreditCard;
    return Icons::BuildingColumns;
}

// The count badge of a statement: coloured as a warning when the statement holds nothing.
void countBadge(const Card &c, QPoint at, qint64 count, const QString &label)
{
    const QFont font = sized(c.font, 12);
    const QString s = QString::number(count) + u' ' + label;
    // The 16 extra pixels leave 8 on either side of the centred text: a text 60 wide gets a badge
    // of 76 by 22. The radius of 11 is half the height, which makes the ends round.
    // statementCards() repeats this width calculation to align the badge, so the two must change
    // together.
    const QRect box(at, QSize(QFontMetrics(font).horizontalAdvance(s) + 16, 22));
    const bool some = count > 0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(c.place(box)), 11, 11);
    const QColor fill = some ? Theme::withAlpha(Theme::Role::Primary, 0.18) : Theme::color(Theme::Role::ErrorSurface);
    c.painter->fillPath(shape, fill);
    // The count reads on the badge's wash over the card.
    const QColor under = Theme::mixed(c.fill, fill, fill.alphaF());
    text(c, box, s, font, Theme::legible(Theme::color(some ? Theme::Role::Primary : Theme::Role::Error), under), Qt::AlignCenter);
}
} // namespace

QString formatCurrency(const Json &value) { return money::formatCurrency(value); }

QString formatDate(const QString &text) { return dates::formatIsoText(text, dates::organisationPattern()); }

QString period(const QString &start, const QString &end) { return formatDate(start) + QStringLiteral(" - ") + formatDate(end); }

// Compares the status exactly, including case. The last value given for "reconciled" sets `flat`,
// which makes transactionCards() fade the title. An empty QColor as background means no tint.
StatusLook statusLook(const QString &status, const Translate &translate)
{
    using R = Theme::Role;
    if (status == QLatin1String("reconciled"))
        return {translate(QStringLiteral("banking.reconciled")), Icons::CircleCheck, Theme::color(R::StatusGreen),
                Theme::withAlpha(R::Primary, 0.10), true};
    if (status == QLatin1String("draft"))
        return {translate(QStringLiteral("banking.draft")), kPenToSquare, Theme::color(R::StatusOrange),
                Theme::withAlpha(R::StatusOrange, 0.08)};
    if (status == QLatin1String("new"))
        return {translate(QStringLiteral("banking.new")), kCertificate, Theme::color(R::StatusBlue), Theme::withAlpha(R::StatusBlue, 0.08)};
    if (status == QLatin1String("unreconciled"))
        return {translate(QStringLiteral("banking.unreconciled")), kHourglass, Theme::color(R::StatusGrey), QColor()};
    // An unknown status is shown under its own untranslated text, so a new one still appears on
    // the card.
    return {status, kHourglass, Theme::color(R::StatusGrey), QColor()};
}

CardDelegate *accountCards(QObject *parent)
{
    return new CardDelegate(
        [](const Card &c) {
            // The record is parsed again at each painting, so the card follows the row without any
            // cached state.
            const BankAccount a = BankAccount::fromJson(c.row);
            const QRect r = c.content;
            glyph(c, QRect(r.left(), r.top(), 36, r.height()), accountIcon(a.type), 22, c.ink(Theme::color(Theme::Role::Primary)));
            const int right = 150;
            // Three columns: the icon, a middle starting at 48, and 150 on the right for balance
            // and currency. With a content width of 400 the middle gets 400 - 48 - 150 = 202.
            const QRect middle(r.left() + 48, r.top(), r.width() - 48 - right, r.height());
            // Cutting half the height off the bottom gives the upper line, and off the top the
            // lower one. The trailing column does the same.
            text(c, middle.adjusted(0, 0, 0, -r.height() / 2), a.name, sized(c.font, 15, false, QFont::Medium), c.text);
            figure(c, middle.adjusted(0, r.height() / 2, 0, 0), a.number, sized(c.font, 13), c.secondaryText);
            const QRect trailing(r.right() - right, r.top(), right, r.height());
            figure(c, trailing.adjusted(0, 0, 0, -r.height() / 2), formatCurrency(a.balance.toJson()), sized(c.font, 15, true),
                   amountColour(c, a.balance.isNegative()), Qt::AlignRight | Qt::AlignVCenter);
            text(c, trailing.adjusted(0, r.height() / 2, 0, 0), a.currency, sized(c.font, 12), c.secondaryText,
                 Qt::AlignRight | Qt::AlignVCenter);
        },
        44, parent);
}

CardDelegate *transactionCards(Translate translate, QObject *parent)
{
    // `translate` is captured by copy because the delegate paints long after this call has
    // returned.
    return new CardDelegate(
        [translate](const Card &c) {
            const BankTransaction t = BankTransaction::fromJson(c.row);
            const StatusLook look = statusLook(t.status, translate);
            // A selected card is left untinted, so that the tint does not cover its selection
            // colour. The tint goes first because it would paint over the texts.
            if (look.background.isValid() && !c.selected)
                tint(c, look.background);
            QColor title = c.text;
            if (look.flat)
                title.setAlphaF(0.7);
            const QRect r = c.content;
            const int right = 150;
            // Description, date and status share the height in three equal lines: 22 each at a
            // height of 66.
            const int third = r.height() / 3;
            const QRect middle(r.left(), r.top(), r.width() - right, r.height());
            text(c, QRect(middle.left(), middle.top(), middle.width(), third), t.description, sized(c.font, 16, false, QFont::Medium), title);
            glyph(c, QRect(middle.left(), middle.top() + third, 18, third), look.icon, 14, c.ink(look.colour));
            figure(c, QRect(middle.left() + 24, middle.top() + third, middle.width() - 24, third), formatDate(t.date), sized(c.font, 14),
                   c.secondaryText);
            text(c, QRect(middle.left(), middle.top() + 2 * third, middle.width(), third), look.label, sized(c.font, 12),
                 c.ink(look.colour));
            // The figure is formatted from the raw JSON, while the colour comes from the parsed
            // amount. Without a parsed amount the test is false and the figure is green, the
            // opposite of statementDetailCards().
            figure(c, QRect(r.right() - right, r.top(), right, r.height()), formatCurrency(json::at(c.row, "amount")),
                   sized(c.font, 16, true), amountColour(c, t.amount && t.amount->isNegative()), Qt::AlignRight | Qt::AlignVCenter);
        },
        66, parent);
}

CardDelegate *statementDetailCards(QObject *parent)
{
    return new CardDelegate(
        [](const Card &c) {
            const BankTransaction t = BankTransaction::fromJson(c.row);
            const QRect r = c.content;
            const int right = 140;
            // No status is shown here, so two lines are enough: description above, date below,
            // amount on the right over the full height.
            text(c, QRect(r.left(), r.top(), r.width() - right, r.height() / 2), t.description, sized(c.font, 15), c.text);
            figure(c, QRect(r.left(), r.top() + r.height() / 2, r.width() - right, r.height() / 2), formatDate(t.date),
                   sized(c.font, 13), c.secondaryText);
            // Here an amount that is not a number shows red: nothing says it is money coming in.
            figure(c, QRect(r.right() - right, r.top(), right, r.height()), formatCurrency(json::at(c.row, "amount")),
                   sized(c.font, 15, true), amountColour(c, !t.amount || t.amount->isNegative()), Qt::AlignRight | Qt::AlignVCenter);
        },
        40, parent);
}

CardDelegate *statementCards(Translate translate, bool withBalances, QObject *parent)
{
    // Two layouts share this function. With balances the lowest line ends at 26 + 8 + 20 + 18 =
    // 72; without them the badge ends at 26 + 6 + 22 = 54, within 56. Moving a line means changing
    // the height at the end as well.
    return new CardDelegate(
        [translate, withBalances](const Card &c) {
            const BankStatement s = BankStatement::fromJson(c.row);
            const QRect r = c.content;
            const int row = 26;
            // With balances no right-hand column is kept free, because the balances use the full
            // width below the title.
            const int right = withBalances ? 0 : 150;
            const QRect top(r.left(), r.top(), r.width() - right, row);
            glyph(c, QRect(top.left(), top.top(), 18, row), Icons::FileLines, 14, c.ink(Theme::color(Theme::Role::Primary)));
            // With balances the title gives up 170 pixels on the right, where the count badge
            // shares its line.
            text(c, top.adjusted(26, 0, withBalances ? -170 : 0, 0), rowpaint::isolated(period(s.startDate, s.endDate)),
                 sized(c.font, 16, false, QFont::Medium), c.text);
            const QString label = translate(QStringLiteral("banking.transactions"));
            if (withBalances) {
                // The badge is placed by its left edge, so its width is worked out beforehand,
                // with the same font, text and 16 pixels as in countBadge(), to make it end at the
                // right edge.
                const int width = QFontMetrics(sized(c.font, 12)).horizontalAdvance(QString::number(s.transactionCount) + u' ' + label) + 16;
                countBadge(c, QPoint(r.right() - width, r.top() + 2), s.transactionCount, label);
                const int half = r.width() / 2;
                const QRect left(r.left(), r.top() + row + 8, half, 18);
                const QRect rightSide(r.left() + half, r.top() + row + 8, r.width() - half, 18);
                text(c, left, translate(QStringLiteral("banking.opening_balance")), sized(c.font, 12), c.secondaryText);
                // A balance the record lacks is passed on as an empty Json value instead of being
                // looked up.
                figure(c, left.translated(0, 20), formatCurrency(s.raw.contains("opening_balance") ? s.raw["opening_balance"] : Json()),
                       sized(c.font, 15, true), c.text);
                text(c, rightSide, translate(QStringLiteral("banking.closing_balance")), sized(c.font, 12), c.secondaryText,
                     Qt::AlignRight | Qt::AlignVCenter);
                figure(c, rightSide.translated(0, 20), formatCurrency(s.raw.contains("closing_balance") ? s.raw["closing_balance"] : Json()),
                       sized(c.font, 15, true), c.text, Qt::AlignRight | Qt::AlignVCenter);
                // The balances layout is finished here; what follows belongs to the compact one.
                return;
            }
            // In the compact layout the badge sits under the period, and the closing balance is
            // the only one shown.
            countBadge(c, QPoint(r.left(), r.top() + row + 6), s.transactionCount, label);
            const QRect trailing(r.right() - right, r.top(), right, r.height());
            figure(c, trailing.adjusted(0, 0, 0, -r.height() / 2), formatCurrency(json::at(c.row, "closing_balance")),
                   sized(c.font, 16, true), c.text, Qt::AlignRight | Qt::AlignVCenter);
            text(c, trailing.adjusted(0, r.height() / 2, 0, 0), translate(QStringLiteral("banking.closing_balance")), sized(c.font, 12),
                 c.secondaryText, Qt::AlignRight | Qt::AlignVCenter);
        },
        withBalances ? 72 : 56, parent);
}

// One column is enough: a QListView shows a single column, and the delegate paints the whole card
// from the row's JSON.
RecordTableModel *cardModel(const char *key, QObject *parent)
{
    list::Column column;
    column.key = key;
    auto *model = new RecordTableModel({column}, parent);
    model->setPageSize(0);
    return model;
}

QListView *cardList(RecordTableModel *model, CardDelegate *cards, const QString &accessibleName, QWidget *parent)
{
    auto *view = new QListView(parent);
    view->setModel(model);
    // setItemDelegate() does not take ownership, so the view is made the parent and deletes the
    // cards with itself. Each view therefore needs a delegate of its own.
    cards->setParent(view);
    view->setItemDelegate(cards);
    // Lets the view measure one item and use that size for all, which holds as long as the cards
    // of a list are equally high.
    view->setUniformItemSizes(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, the view gets mouse moves only while a button is held.
    view->setMouseTracking(true);
    view->setAccessibleName(accessibleName);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Leaves the viewport unfilled, so that the page's background shows between the cards.
    view->viewport()->setAutoFillBackground(false);
    return view;
}

// `model` is kept as a plain pointer and must live as long as rows of the view can be activated.
void onCardChosen(QListView *view, RecordTableModel *model, std::function<void(const Json &row)> chosen)
{
    onRowActivated(view, [model, chosen = std::move(chosen)](const QModelIndex &index) {
        // Skips an index past the end, such as row 3 when the model now holds 3 rows.
        if (index.row() < model->rowCount())
            chosen(model->rowAt(index.row()));
    });
}

// Copies the rows, so the caller's list stays as it was.
void showRows(RecordTableModel *model, const QList<Json> &rows)
{
    model->setRows(std::vector<Json>(rows.begin(), rows.end()));
}

// Chosen for a temporary or moved list: the rows are handed over, and the caller should not use
// the list afterwards.
void showRows(RecordTableModel *model, QList<Json> &&rows)
{
    model->setRows(list::takeRows(std::move(rows)));
}

// One factory for the whole program, created empty on the first call. The returned reference is
// also the way to set it, and until that is done openTransaction() returns false.
TransactionPageFactory &transactionPageFactory()
{
    static TransactionPageFactory factory;
    return factory;
}

bool openTransaction(QWidget *page, const Json &transaction, const QList<Json> &chartAccounts, const QList<Json> &taxes,
                     std::function<void()> closed)
{
    const TransactionPageFactory &factory = transactionPageFactory();
    Navigator *navigator = Navigator::of(page);
    // Checked before the factory runs, so that no page is built that could not be pushed. False
    // tells the caller that nothing was opened and that `closed` will not be called.
    if (!factory || !navigator)
        return false;
    QWidget *details = factory(transaction, chartAccounts, taxes);
    if (!details)
        return false;
    // `closed` runs once the pushed page delivers its result, whose value is ignored. With `page`
    // as context it is not called after that page has been destroyed.
    QCoro::connect(navigator->pushForResult(details), page, [closed = std::move(closed)](const QVariant &) {
        if (closed)
            closed();
    });
    return true;
}

} // namespace banking
