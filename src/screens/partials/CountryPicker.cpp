/*
 * Fills a list with one row per country, hides the rows that do not match the search text and
 * closes the dialog with the country taken. A row number in the list and an index in m_countries
 * stand for the same country, and both filter() and choose() rely on that. pick() wraps the whole
 * run: it blocks until the dialog ends and hands back the choice.
 */
#include "screens/partials/list/RowActivation.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/CountryPicker.h"

#include <QKeyEvent>
#include <QVBoxLayout>

CountryPicker::CountryPicker(const QStringList &favourites, const QString &title, const QString &searchHint,
                             QWidget *parent)
    : QDialog(parent), m_countries(CountryCodes::withFavourites(favourites))
{
    setWindowTitle(title);
    setAccessibleName(title);
    setBackgroundRole(QPalette::Window);
    resize(360, 500);
    setFixedHeight(500);

    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(searchHint);
    m_search->setAccessibleName(searchHint);
    clearableField(m_search);
    layout->addWidget(m_search);

    m_list = new QListWidget(this);
    m_list->setAccessibleName(title);
    QFont small = m_list->font();
    small.setPointSize(12);
    m_list->setFont(small);
    for (const Country &c : m_countries) {
        auto *item = new QListWidgetItem(QStringLiteral("%1  %2  +%3").arg(c.flag(), c.name, c.callingCode), m_list);
        item->setData(Qt::UserRole, c.isoCode);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    layout->addWidget(m_list);

    connect(m_search, &QLineEdit::textChanged, this, &CountryPicker::filter);
    onRowActivated(m_list, [this](const QModelIndex &index) { choose(m_list->item(index.row())); });
    // Enter in the search box takes the first country still listed.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        for (int i = 0; i < m_list->count(); ++i)
            if (!m_list->item(i)->isHidden())
                return choose(m_list->item(i));
    });
}

void CountryPicker::filter(const QString &text)
{
    const QString needle = text.trimmed();
    // Calling codes are compared without the plus sign, so "+49" becomes "49" and matches codes
    // that begin with 49. A lone "+" leaves digits empty, and the isEmpty() test below then stops
    // startsWith() from matching every country.
    const QString digits = QString(needle).remove(u'+');
    for (int i = 0; i < m_list->count(); ++i) {
        const Country &c = m_countries.at(i);
        const bool match = needle.isEmpty() || c.name.contains(needle, Qt::CaseInsensitive)
            || c.isoCode.compare(needle, Qt::CaseInsensitive) == 0
            || (!digits.isEmpty() && c.callingCode.startsWith(digits));
        // Rows are hidden, not removed, which keeps row numbers aligned with m_countries.
        m_list->item(i)->setHidden(!match);
    }
}

void CountryPicker::choose(QListWidgetItem *item)
{
    if (!item)
        return;
    // The country is stored before accept(), because pick() reads it as soon as exec() returns.
    m_chosen = m_countries.value(m_list->row(item));
    accept();
}

std::optional<Country> CountryPicker::pick(QWidget *parent, const QStringList &favourites, const QString &title,
                                           const QString &searchHint)
{
    CountryPicker picker(favourites, title, searchHint, parent);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.chosen();
}
