/*
 * Holds the stacked pages behind a reward list and decides which one is on top. The records live
 * in the model; the search text becomes a filter on it, and showShown then picks rows or an empty
 * state from the filtered and the full count. Loading and editing both end in setRecords, so the
 * page on top is chosen anew after either. A failed load goes past that choice and puts its error
 * on top directly.
 */
#include "screens/pos/rewards/RewardPageParts.h"

#include "core/list/RecordTableModel.h"
#include "screens/accounting/BankingCards.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/EmptyListView.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace rewards {

namespace {
// The values are page indexes of m_states, so they must keep the order in which the constructor
// adds the pages.
enum ListState { Rows, NoneYet, NoneFound, Failed };
} // namespace

LoadingBody::LoadingBody(QWidget *content, QWidget *parent) : QStackedWidget(parent)
{
    auto *loading = loadingView(this);
    // Loading has to be page 0 and the content page 1: isLoading and showContent go by these
    // indexes.
    addWidget(loading);
    addWidget(content);
}

RewardList::RewardList(RewardListTexts texts, RecordTableModel *model, CardDelegate *cards, Match match, QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts)), m_match(std::move(match)), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    m_search = new QLineEdit(this);
    m_search->setAccessibleName(m_texts.searchLabel);
    m_search->setPlaceholderText(m_texts.searchHint);
    m_search->setToolTip(m_texts.searchLabel);
    clearableField(m_search);
    decorateField(m_search, Icons::icon(Icons::MagnifyingGlass));
    connect(m_search, &QLineEdit::textChanged, this, &RewardList::showShown);
    column->addWidget(m_search);

    m_states = new QStackedWidget(this);
    m_view = banking::cardList(model, cards, m_texts.listName, m_states);
    m_states->addWidget(m_view);
    m_states->addWidget(emptyListView(m_texts.glyph, 64, m_texts.noneYet, "noneYet", m_states));
    m_states->addWidget(emptyListView(m_texts.glyph, 64, m_texts.noneFound, "noneFound", m_states));
    m_failed = new LoadFailedView(m_states);
    m_states->addWidget(m_failed);
    column->addWidget(m_states, 1);
    connect(m_failed, &LoadFailedView::retryRequested, this, &RewardList::retryRequested);
}

int RewardList::count() const { return int(m_model->allRows().size()); }

const list::Rows &RewardList::rows() const { return m_model->allRows(); }

QList<Json> RewardList::records() const { return QList<Json>(m_model->allRows().begin(), m_model->allRows().end()); }

QList<Json> RewardList::shown() const
{
    QList<Json> shown;
    for (int row = 0; row < m_model->rowCount(); ++row)
        shown << m_model->rowAt(row);
    return shown;
}

void RewardList::setRecords(list::Rows records)
{
    // Moved into the model, which keeps the one copy; the search is the model's filter.
    m_model->setRows(std::move(records));
    showShown();
}

void RewardList::editRecords(const std::function<void(QList<Json> &)> &edit)
{
    // The edit works on a copy of the whole list and may add records as well as change them; the
    // model sees nothing until setRecords stores the result.
    QList<Json> edited = records();
    edit(edited);
    if (!m_model->allRows().packed()) {
        setRecords(list::takeRows(std::move(edited)));
        return;
    }
    // Rows read packed are packed again, each record let go as it is: a list of many thousands is
    // not held decoded from one write to the next load.
    list::Rows::Packer packer;
    for (Json &record : edited) {
        packer.add(record);
        record = Json();
    }
    edited.clear();
    setRecords(packer.finish());
}

void RewardList::showShown()
{
    // The filter has one fixed name, so a new text takes the place of the last one. It holds
    // copies of the text and the match function, not this widget.
    const QString text = m_search->text();
    if (text.isEmpty())
        m_model->removeFilter(QStringLiteral("search"));
    else
        m_model->setFilter(QStringLiteral("search"), [match = m_match, text](const Json &record) { return match(record, text); });
    // rowCount counts what passes the filter, count() everything. With 3 records and none matching
    // it is 0 against 3, so NoneFound; with no records at all, NoneYet.
    m_states->setCurrentIndex(m_model->rowCount() > 0 ? Rows : count() == 0 ? NoneYet : NoneFound);
}

void RewardList::showFailure(const QString &text)
{
    // Records loaded earlier stay in the model; the next setRecords leaves this page again.
    m_failed->setError(text);
    m_states->setCurrentIndex(Failed);
}

QString RewardList::emptyText() const
{
    switch (m_states->currentIndex()) {
    case NoneYet: return m_texts.noneYet.join(u'\n');
    case NoneFound: return m_texts.noneFound.join(u'\n');
    case Failed: return m_failed->errorText();
    default: return {};
    }
}

} // namespace rewards
