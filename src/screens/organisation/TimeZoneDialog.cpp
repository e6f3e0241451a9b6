/*
 * Builds a dialog that filters a list of time zones as the user types and keeps the row that was
 * activated. The labels are worked out once in the constructor, and _rebuild() then refills the
 * list from them after each change of the search text. Activating a row stores its zone and
 * accepts the dialog, while Cancel rejects it and leaves the picked zone empty.
 */
#include "screens/organisation/TimeZoneDialog.h"

#include "core/organisation/TimeZones.h"
#include "screens/partials/list/RowActivation.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TimeZoneDialog::TimeZoneDialog(const std::optional<QString> &current, QWidget *parent)
    : QDialog(parent), _current(current)
{
    setObjectName(QStringLiteral("timeZoneDialog"));
    setWindowTitle(QStringLiteral("Select Time Zone"));
    setFixedWidth(520);
    auto *layout = new QVBoxLayout(this);

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("timeZoneSearch"));
    _search->setPlaceholderText(QStringLiteral("Search time zones"));
    _search->setAccessibleName(QStringLiteral("Search time zones"));
    decorateField(_search, Icons::icon(Icons::MagnifyingGlass));
    layout->addWidget(_search);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("timeZoneList"));
    _list->setAccessibleName(QStringLiteral("Time zones"));
    _list->setFixedHeight(300);
    _list->setUniformItemSizes(true);
    layout->addWidget(_list);
    _noResults = plainLabel(QStringLiteral("No results"), this);
    _noResults->setObjectName(QStringLiteral("noResults"));
    _noResults->setAlignment(Qt::AlignCenter);
    _noResults->setFixedHeight(300);
    layout->addWidget(_noResults);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // One instant serves the whole list, so labels that depend on the time of year agree with each
    // other.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString &zone : timezones::zoneList())
        _labels.insert(zone, timezones::displayTimezoneLabel(zone, now));

    connect(_search, &QLineEdit::textChanged, this, &TimeZoneDialog::_rebuild);
    // The zone is stored before accept(), so whoever is told of the acceptance can already read
    // picked().
    onRowActivated(_list, [this](const QModelIndex &index) {
        _picked = index.data(Qt::UserRole).toString();
        accept();
    });
    _rebuild();
}

// Each item shows the label but carries the zone itself under Qt::UserRole, which is what a pick
// reads back.
void TimeZoneDialog::_rebuild()
{
    _list->clear();
    const QStringList found = timezones::search(_search->text());
    const QColor primary = Theme::color(Theme::Role::Primary);
    for (const QString &zone : found) {
        auto *item = new QListWidgetItem(_labels.value(zone), _list);
        item->setData(Qt::UserRole, zone);
        if (_current && *_current == zone) {
            item->setForeground(primary);
            item->setIcon(Icons::icon(Icons::Check, Icons::Style::Solid, primary));
            item->setData(Qt::UserRole + 1, true);  // the current zone
        }
    }
    // Exactly one of the two is visible. Both are 300 high, so the dialog keeps its size when a
    // search finds nothing.
    _list->setVisible(!found.isEmpty());
    _noResults->setVisible(found.isEmpty());
}
