/*
 * Changes the ticked ids in m_ids, and the mode m_on where such a change calls for it.
 */
#include "core/list/RowSelection.h"

namespace list {

void RowSelection::setSelected(const QString &id, bool selected)
{
    if (selected) {
        if (!m_ids.contains(id))
            m_ids << id;
        return;
    }
    // Unticking an id that is not there still ends the mode when m_ids is empty.
    m_ids.removeAll(id);
    if (m_ids.isEmpty())
        m_on = false;
}

void RowSelection::longPress(const QString &id)
{
    m_on = true;
    setSelected(id, true);
}

void RowSelection::toggle(const QString &id)
{
    if (m_ids.contains(id))
        m_ids.removeAll(id);
    else
        m_ids << id;
}

void RowSelection::exit()
{
    m_on = false;
    m_ids.clear();
}

} // namespace list
