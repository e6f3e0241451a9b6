/*
 * Lets callers select by record instead of by id, and calls m_changed after each call that may
 * alter the selection. bind() has to come first, since the model and both callbacks are used
 * without a check.
 */
#include "screens/partials/list/BoundSelection.h"

#include "core/list/RecordTableModel.h"

void BoundSelection::bind(const RecordTableModel *model, IdOf idOf, std::function<void()> changed)
{
    m_model = model;
    m_idOf = std::move(idOf);
    m_changed = std::move(changed);
}

void BoundSelection::setOn(bool on)
{
    m_rows.setOn(on);
    m_changed();
}

void BoundSelection::setSelected(const Json &row, bool selected)
{
    m_rows.setSelected(m_idOf(row), selected);
    m_changed();
}

void BoundSelection::longPress(const Json &row)
{
    m_rows.longPress(m_idOf(row));
    m_changed();
}

bool BoundSelection::tapToggles(const Json &row, bool cards)
{
    // False leaves the tap to the caller, with nothing changed.
    if (!m_rows.isOn() || !cards)
        return false;
    m_rows.toggle(m_idOf(row));
    m_changed();
    return true;
}

bool BoundSelection::allSelected() const { return m_rows.allSelected(m_model->filteredCount()); }

void BoundSelection::toggleAll()
{
    if (allSelected()) {
        exit();
        return;
    }
    // Works on a copy, so dropping the page size to reach matches beyond the current page leaves
    // the model's own paging alone.
    list::ListQuery everything = m_model->query();
    everything.pageSize = 0;
    QStringList ids;
    for (int r : everything.apply(m_model->records()).rows)
        ids << m_idOf(m_model->records().rows()[size_t(r)]);
    m_rows.selectAll(ids);
    m_changed();
}

void BoundSelection::exit()
{
    m_rows.exit();
    m_changed();
}
