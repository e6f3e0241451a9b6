#include "screens/accounting/journals/JournalRows.h"
#include "core/Dates.h"
#include "core/accounting/JournalBrowsing.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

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

} // namespace journalrows
