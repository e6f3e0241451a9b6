/*
 * Loads currencies into a source model, shows them through a filtering proxy and closes with the
 * code of the row taken. Typing changes the proxy's filter, so the row numbers used by the list,
 * shownCount() and choose() are positions in the filtered view, not in the source model. Enter and
 * row activation both end in choose(), which stores the code before accepting.
 */
#include "screens/partials/FieldIcons.h"
#include "screens/partials/CurrencyPicker.h"
#include "core/CountryData.h"
#include "screens/partials/list/RowActivation.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// Holds the bare code beside the display text, so nothing has to cut it out of "EUR — Euro".
constexpr int kCodeRole = Qt::UserRole + 1;
}

CurrencyPicker::CurrencyPicker(const QString &searchHint, QWidget *parent)
    : QDialog(parent), m_search(new QLineEdit(this)), m_list(new QListView(this)), m_filter(new QSortFilterProxyModel(this))
{
    setWindowTitle(QStringLiteral("Currency"));
    auto *model = new QStandardItemModel(this);
    for (const Json &currency : CountryData::entries(QStringLiteral("currencies.json"))) {
        // The code is what the dialog answers, so an entry without one gets no row.
        const QString code = json::str(currency, "code");
        if (code.isEmpty())
            continue;
        auto *item = new QStandardItem(code + QStringLiteral(" — ") + json::str(currency, "name"));
        item->setData(code, kCodeRole);
        item->setEditable(false);
        model->appendRow(item);
    }
    m_filter->setSourceModel(model);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list->setModel(m_filter);
    m_list->setUniformItemSizes(true);
    m_list->setAccessibleName(QStringLiteral("Currencies"));
    m_search->setPlaceholderText(searchHint);
    m_search->setAccessibleName(searchHint);
    clearableField(m_search);
    connect(m_search, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);
    // Enter takes the chosen row, else the currency whose code was typed, else the first shown.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (m_list->currentIndex().isValid())
            return choose(m_list->currentIndex().row());
        // The filter looks at the whole row text, so typing "ron" would also keep "DKK — Danish
        // Krone"; the exact comparison takes RON even when it stands lower.
        for (int row = 0; row < shownCount(); ++row)
            if (m_filter->index(row, 0).data(kCodeRole).toString().compare(m_search->text().trimmed(), Qt::CaseInsensitive) == 0)
                return choose(row);
        choose(0);
    });
    onRowActivated(m_list, [this](const QModelIndex &index) { choose(index.row()); });
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_search);
    column->addWidget(m_list, 1);
    resize(420, 520);
}

int CurrencyPicker::shownCount() const { return m_filter->rowCount(); }

void CurrencyPicker::choose(int row)
{
    // With no rows shown, choose(0) from the Enter handler ends here and the dialog stays open.
    if (row < 0 || row >= m_filter->rowCount())
        return;
    m_chosen = m_filter->index(row, 0).data(kCodeRole).toString();
    accept();
}
