#include "screens/accounting/journals/JournalRows.h"
#include "core/Dates.h"
#include "core/accounting/JournalBrowsing.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

namespace journalrows {

QStandardItem *item(const char *key, const Json &row, bool forSearch)
{
    namespace j = accounting::journals;
    const QString list = QString::fromLatin1(key);
    const bool taxes = list == u"taxes";
    char32_t glyph = 0x25;  // percent
    if (list == u"journals")
        glyph = forSearch ? 0xF02D : j::journalGlyph(row);
    else if (!taxes)
        glyph = forSearch ? 0xF571 : j::accountGlyph(row);
    QString text = json::str(row, "name") + u'\n' + json::str(row, taxes && !forSearch ? "description" : "code");
    if (taxes)
        text += QStringLiteral("  ·  ") + json::str(row, "amount") + u'%';
    auto *item = new QStandardItem(Icons::icon(glyph, Icons::Style::Solid, Theme::color(Theme::Role::Primary)), text);
    item->setEditable(false);
    item->setData(QVariant::fromValue(row), RowRole);
    item->setAccessibleText(json::str(row, "name"));
    return item;
}

QString shownDate(const Json &value)
{
    const QString text = json::textOrEmpty(value);
    return text.isEmpty() ? QString() : dates::formatIsoText(text, dates::organisationPattern());
}

QTreeView *cardList(QStandardItemModel *model, const QString &name, QWidget *parent)
{
    model->setColumnCount(2);  // the text, and the amount at the end
    auto *view = new QTreeView(parent);
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setHeaderHidden(true);
    view->setUniformRowHeights(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAccessibleName(name);
    view->setIconSize(QSize(18, 18));
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    return view;
}

void showEntries(QStandardItemModel *model, const QList<Json> &entries)
{
    namespace j = accounting::journals;
    model->removeRows(0, model->rowCount());
    for (const Json &entry : entries) {
        auto *text = new QStandardItem(json::str(entry, "journalreference") + u'\n' + json::str(entry, "journalnarration"));
        text->setData(QVariant::fromValue(entry), RowRole);
        auto *amount = new QStandardItem(j::entryAmountText(entry) + u'\n' + shownDate(json::at(entry, "journaldate")));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->appendRow({text, amount});
    }
}

void showItems(QStandardItemModel *model, const QList<Json> &items)
{
    namespace j = accounting::journals;
    model->removeRows(0, model->rowCount());
    for (const Json &item : items) {
        const j::Posting posting = j::itemPosting(item);
        QString title = json::str(item, "journalaccountname");
        if (json::at(item, "journalaccountname").is_null())
            title = json::str(item, "journallabel");
        QStringList lines{title};
        if (const QString partner = json::str(item, "journalpatnername"); !partner.isEmpty())
            lines << partner;
        lines << shownDate(json::at(item, "journaldate"));
        if (const QString tax = json::str(item, "journaltaxname"); !tax.isEmpty())
            lines << tax;
        const Theme::Role role = posting.debit ? Theme::Role::Error : Theme::Role::Success;
        auto *text = new QStandardItem(Icons::icon(posting.debit ? 0xF062 : 0xF063, Icons::Style::Solid, Theme::color(role)), lines.join(u'\n'));
        auto *amount = new QStandardItem(money::formatCurrency(posting.amount) + u'\n' + json::str(item, "journalstatus"));
        amount->setForeground(Theme::color(role));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setAccessibleText((posting.debit ? QStringLiteral("Debit ") : QStringLiteral("Credit ")) + money::formatCurrency(posting.amount));
        model->appendRow({text, amount});
    }
}

} // namespace journalrows
