/*
 * Turns journal records into what lists show, in two ways. TabRows serves a browser tab or its
 * search: setRows() takes the rows, and data() builds the text, icon or record of one row when a
 * view asks. A journal's entries and items pair a table model with a card delegate instead: the
 * model supplies column values and the spoken text, and the delegate paints the record it is
 * handed. The two share the helpers for titles, dates and postings, so a change to one of those
 * reaches both the painted card and the screen reader.
 */
#include "screens/accounting/journals/JournalRows.h"
#include "core/Dates.h"
#include "core/accounting/JournalBrowsing.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include "core/list/RecordTableModel.h"
#include "screens/partials/list/CardDelegate.h"

#include <QPainter>

namespace journalrows {

namespace {
// Compares the characters, not the pointers, so a key held in another buffer still matches.
bool isTaxes(const char *key) { return qstrcmp(key, "taxes") == 0; }

// A search gives journals and accounts one fixed glyph each, while the browser's glyph is worked
// out from the row. A key that is neither "journals" nor "taxes" is treated as accounts.
char32_t glyphOf(const char *key, const Json &row, bool forSearch)
{
    namespace j = accounting::journals;
    if (qstrcmp(key, "journals") == 0)
        return forSearch ? 0xF02D : j::journalGlyph(row);
    if (!isTaxes(key))
        return forSearch ? 0xF571 : j::accountGlyph(row);
    return 0x25;  // percent
}

QString textOf(const char *key, const Json &row, bool forSearch)
{
    const bool taxes = isTaxes(key);
    // The line break splits the item into name and detail. A tax "VAT" with code "V20" and amount
    // "20" reads "VAT", then "V20  ·  20%" in a search; in the browser its description stands
    // where the code was.
    QString text = json::str(row, "name") + u'\n' + json::str(row, taxes && !forSearch ? "description" : "code");
    if (taxes)
        text += QStringLiteral("  ·  ") + json::str(row, "amount") + u'%';
    return text;
}

QIcon iconOf(char32_t glyph) { return Icons::icon(glyph, Icons::Style::Solid, Theme::color(Theme::Role::PrimaryText)); }
} // namespace

// The key's pointer is kept, not a copy of its text, so the key must outlive the model, as a
// string literal does.
TabRows::TabRows(const char *key, bool forSearch, QObject *parent) : QAbstractListModel(parent), m_key(key), m_forSearch(forSearch) {}

void TabRows::setRows(list::Rows rows)
{
    // Views read again once endResetModel() signals, so the rows are swapped and the scratch row
    // emptied before that.
    beginResetModel();
    m_rows = std::move(rows);
    m_scratch = Json();
    m_icons.clear();  // the theme may have changed since
    endResetModel();
}

// The list is flat: the invalid root index has the rows, and a row has no children.
int TabRows::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant TabRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Views also ask for fonts, sizes, colours and check states. Those are turned away before the
    // row is read, which keeps drawing cheap.
    if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::AccessibleTextRole && role != RowRole)
        return {};
    // The reference may lead into m_scratch, which a later read can overwrite, so each case below
    // returns a value of its own and none keeps the reference.
    const Json &row = m_rows.row(size_t(index.row()), m_scratch);
    switch (role) {
    case Qt::DisplayRole:
        return textOf(m_key, row, m_forSearch);
    case Qt::DecorationRole: {
        const char32_t glyph = glyphOf(m_key, row, m_forSearch);
        // The first row with a given glyph makes its icon; later rows reuse it until setRows()
        // empties the hash.
        auto icon = m_icons.constFind(glyph);
        if (icon == m_icons.constEnd())
            icon = m_icons.insert(glyph, iconOf(glyph));
        return *icon;
    }
    case Qt::AccessibleTextRole:
        return json::str(row, "name");
    case RowRole:
        return QVariant::fromValue(row);
    default:
        return {};
    }
}

Qt::ItemFlags TabRows::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled : Qt::NoItemFlags;
}

// Callers rely on the empty result: itemDetail() drops its separator for it, and the spoken texts
// leave the part out.
QString shownDate(const Json &value)
{
    const QString text = json::textOrEmpty(value);
    return text.isEmpty() ? QString() : dates::formatIsoText(text, dates::organisationPattern());
}

namespace {
namespace j = accounting::journals;

// Only a null account name falls back to the label; an empty string is not null and is shown as it
// is.
QString itemTitle(const Json &item)
{
    return json::at(item, "journalaccountname").is_null() ? json::str(item, "journallabel") : json::str(item, "journalaccountname");
}

// The partner and the date under an item's title, whichever it has.
QString itemDetail(const Json &item)
{
    const QString partner = json::str(item, "journalpatnername");
    const QString date = shownDate(json::at(item, "journaldate"));
    // With one of the two empty, joining them gives just the other, so no separator is left
    // hanging; with both empty the line is blank.
    return partner.isEmpty() || date.isEmpty() ? partner + date : partner + QStringLiteral("  ·  ") + date;
}

// "Debit 25.00" or "Credit 25.00": what the colour says, for a screen reader.
QString sideText(const j::Posting &posting)
{
    return (posting.debit ? QStringLiteral("Debit ") : QStringLiteral("Credit ")) + money::formatCurrency(posting.amount);
}

// A text at a place laid out from the card's left, drawn where the list's direction puts it;
// an amount stays one left-to-right run.
void line(const CardDelegate::Card &c, const QRect &rect, const QString &text, const QFont &font, const QColor &colour,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    rowpaint::text(c.painter, c.place(rect), text, font, colour, align);
}

void amountLine(const CardDelegate::Card &c, const QRect &rect, const QString &amount, const QFont &font, const QColor &colour)
{
    rowpaint::number(c.painter, c.place(rect), amount, font, colour, Qt::AlignRight | Qt::AlignVCenter);
}

QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

// Scales the point size, 10 pt to 8.5 pt, so it needs a font sized in points: pointSizeF() is -1
// for one sized in pixels.
QFont smallOf(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}
} // namespace

RecordTableModel *entryModel(QObject *parent)
{
    list::Column reference = list::Column::text(QString(), "journalreference");
    list::Column amount = list::Column::number(QString(), "debit");
    // The column is tied to "debit", but its shown text comes from the whole entry, by the same
    // call that the card and the spoken text use.
    amount.display = [](const Json &entry) { return j::entryAmountText(entry); };
    auto *model = new RecordTableModel({reference, amount}, parent);
    model->setPageSize(0);
    model->setAccessibleText([](const list::RecordSet &records, int record) {
        const Json &entry = records.rows()[size_t(record)];
        QStringList parts{json::str(entry, "journalreference"), json::str(entry, "journalnarration"), j::entryAmountText(entry),
                          shownDate(json::at(entry, "journaldate"))};
        // A null QString equals an empty one, so this removes every blank part and no doubled
        // commas are read out.
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    });
    return model;
}

RecordTableModel *itemModel(QObject *parent)
{
    list::Column title = list::Column::text(QString(), "journalaccountname");
    // Gives the column the same fallback to the label that the card has.
    title.display = itemTitle;
    list::Column amount = list::Column::number(QString(), "journaldebit");
    amount.display = [](const Json &item) { return money::formatCurrency(j::itemPosting(item).amount); };
    auto *model = new RecordTableModel({title, amount}, parent);
    model->setPageSize(0);
    model->setAccessibleText([](const list::RecordSet &records, int record) {
        const Json &item = records.rows()[size_t(record)];
        QStringList parts{itemTitle(item), json::str(item, "journalpatnername"), shownDate(json::at(item, "journaldate")),
                          json::str(item, "journaltaxname"), sideText(j::itemPosting(item)), json::str(item, "journalstatus")};
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    });
    return model;
}

CardDelegate *entryCards(QObject *parent)
{
    return new CardDelegate(
        [](const CardDelegate::Card &c) {
            const QFont bold = boldOf(c.font);
            const QFont small = smallOf(c.font);
            const int height = QFontMetrics(bold).height();
            const QString amount = j::entryAmountText(c.row);
            const QString date = shownDate(json::at(c.row, "journaldate"));
            // The right column is as wide as the wider of amount and date, each measured in the
            // font it is drawn in, plus 4 pixels.
            const int right = std::max(QFontMetrics(bold).horizontalAdvance(amount), QFontMetrics(small).horizontalAdvance(date)) + 4;
            const QRect r = c.content;
            const QRect figures(r.right() - right, r.top(), right, r.height());
            amountLine(c, QRect(figures.left(), r.top(), right, height), amount, bold, c.text);
            line(c, QRect(figures.left(), r.top() + height + 4, right, height), date, small, c.secondaryText, Qt::AlignRight | Qt::AlignVCenter);
            // The text gets what the figures leave, less a gap of 8. With a content rectangle 300
            // wide from 0, right() is 299; a right column of 74 starts at 225, and the text is 217
            // wide.
            const QRect text(r.left(), r.top(), figures.left() - 8 - r.left(), height);
            line(c, text, json::str(c.row, "journalreference"), bold, c.text);
            line(c, text.translated(0, height + 4), json::str(c.row, "journalnarration"), small, c.secondaryText);
        },
        40, parent);
}

CardDelegate *itemCards(QObject *parent)
{
    return new CardDelegate(
        [](const CardDelegate::Card &c) {
            const j::Posting posting = j::itemPosting(c.row);
            // Debit takes the error colour and credit the success colour, for both the arrow and
            // the amount; sideText() puts the same distinction into words.
            const QColor colour = c.ink(Theme::color(posting.debit ? Theme::Role::Error : Theme::Role::Success));
            const QFont bold = boldOf(c.font);
            const QFont small = smallOf(c.font);
            const int height = QFontMetrics(bold).height();
            const QRect r = c.content;
            // The side it was posted on: an arrow up for a debit, down for a credit.
            c.painter->setFont(Icons::font(Icons::Style::Solid, 16));
            c.painter->setPen(colour);
            c.painter->drawText(c.place(QRect(r.left(), r.top(), 20, r.height())), Qt::AlignCenter, Icons::glyph(posting.debit ? 0xF062 : 0xF063));
            const QString amount = money::formatCurrency(posting.amount);
            const QString status = json::str(c.row, "journalstatus");
            const int right = std::max(QFontMetrics(bold).horizontalAdvance(amount), QFontMetrics(small).horizontalAdvance(status)) + 4;
            const QRect figures(r.right() - right, r.top(), right, r.height());
            amountLine(c, QRect(figures.left(), r.top(), right, height), amount, bold, colour);
            line(c, QRect(figures.left(), r.top() + height + 4, right, height), status, small, c.secondaryText,
                 Qt::AlignRight | Qt::AlignVCenter);
            // The arrow fills the first 20 pixels and 10 more are left as a gap, hence the 30
            // taken off both the start and the width.
            const QRect text(r.left() + 30, r.top(), figures.left() - 8 - (r.left() + 30), height);
            line(c, text, itemTitle(c.row), bold, c.text);
            line(c, text.translated(0, height + 4), itemDetail(c.row), small, c.secondaryText);
            // Lines step by the bold height plus 4, small ones too, so both columns stay level: at
            // height 16 they start at 0, 20 and 40.
            line(c, text.translated(0, 2 * (height + 4)), json::str(c.row, "journaltaxname"), small, c.secondaryText);
        },
        62, parent);
}

} // namespace journalrows
