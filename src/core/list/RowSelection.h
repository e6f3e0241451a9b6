#pragma once
// The selection of a list whose rows can be ticked for bulk actions: the ids chosen (as text, in
// the order chosen) and whether the list is in selection mode. The rules every such list follows:
// a long press turns the mode on and ticks the row once; unticking the last box leaves the mode;
// a card tapped in selection mode toggles without leaving it; "all selected" compares the count of
// ids with the rows that pass the filters; ids stay ticked across reloads.
#include <QStringList>

namespace list {

class RowSelection {
public:
    bool isOn() const { return m_on; }
    const QStringList &ids() const { return m_ids; }
    bool contains(const QString &id) const { return m_ids.contains(id); }

    void setOn(bool on) { m_on = on; }
    // A box ticked or unticked; the last one unticked leaves selection mode.
    void setSelected(const QString &id, bool selected);
    void longPress(const QString &id);
    // A card tapped in selection mode: toggles, and the mode stays even when none is left.
    void toggle(const QString &id);
    bool allSelected(int filteredCount) const { return !m_ids.isEmpty() && m_ids.size() == filteredCount; }
    void selectAll(QStringList ids) { m_ids = std::move(ids); }
    // Leaves selection mode with nothing ticked.
    void exit();

private:
    bool m_on = false;
    QStringList m_ids;
};

} // namespace list
