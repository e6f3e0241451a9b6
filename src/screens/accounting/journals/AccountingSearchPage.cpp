/*
 * Filters a set of rows, handed over once at construction, against the text in a field in the
 * title bar. Each change of the text runs showMatches(), which puts the matching rows into the
 * list's model. Activating a result reads the row's JSON back from the model and passes it to the
 * caller's callback, so the page itself does not know what a result opens.
 */
#include "screens/accounting/journals/AccountingSearchPage.h"
#include "screens/accounting/journals/JournalRows.h"
#include "core/accounting/JournalBrowsing.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/Icons.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/list/RowActivation.h"

#include <QDebug>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

AccountingSearchPage::AccountingSearchPage(list::Rows rows, const char *key, std::function<void(const Json &)> chosen, QWidget *parent)
    : QWidget(parent), m_rows(std::move(rows)), m_chosen(std::move(chosen)), m_model(new journalrows::TabRows(key, true, this))
{
    setObjectName(QStringLiteral("AccountingSearchPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const TitleBar top = makeTitleBar(this, QStringLiteral("Search"));
    m_field = new QLineEdit(top.bar);
    m_field->setPlaceholderText(QStringLiteral("Search by name or code"));
    m_field->setAccessibleName(m_field->placeholderText());
    clearableField(m_field);
    top.row->addWidget(m_field, 1);
    column->addWidget(top.bar);
    m_results = new QListView(this);
    m_results->setModel(m_model);
    m_results->setUniformItemSizes(true);
    m_results->setAccessibleName(QStringLiteral("Results"));
    column->addWidget(m_results, 1);
    connect(m_field, &QLineEdit::textChanged, this, &AccountingSearchPage::showMatches);
    onRowActivated(m_results, [this](const QModelIndex &index) {
        // An empty std::function throws when called, so a page made without a callback ignores the
        // activation.
        if (m_chosen)
            m_chosen(index.data(journalrows::RowRole).value<Json>());
    });
    // The field has not changed yet, so the first list has to be filled by hand.
    showMatches();
    m_field->setFocus();
}

int AccountingSearchPage::resultCount() const { return m_model->rowCount(); }

void AccountingSearchPage::showMatches()
{
    // The search runs over the full m_rows, not over the rows now shown, so deleting a letter
    // brings rows back.
    m_model->setRows(m_rows.subset(accounting::journals::search(m_rows, m_field->text())));
}
