#pragma once
// A document list's row selection bound to its model: rows are named by the page's id reader, and
// every change calls the page back so it redraws the ticks and its title-bar buttons. The rules
// themselves are those of list::RowSelection.
#include "core/Json.h"
#include "core/list/RowSelection.h"

#include <QStringList>
#include <functional>

class RecordTableModel;

class BoundSelection {
public:
    using IdOf = std::function<QString(const Json &row)>;

    void bind(const RecordTableModel *model, IdOf idOf, std::function<void()> changed);

    bool isOn() const { return m_rows.isOn(); }
    const QStringList &ids() const { return m_rows.ids(); }
    bool contains(const Json &row) const { return m_rows.contains(m_idOf(row)); }

    void setOn(bool on);
    void setSelected(const Json &row, bool selected);
    void flip(const Json &row) { setSelected(row, !contains(row)); }
    void longPress(const Json &row);
    // A tap on a card in selection mode toggles it (and answers true); elsewhere the tap is the
    // page's own (it opens the document).
    bool tapToggles(const Json &row, bool cards);
    // Every row that passes the filters, on every page, counts.
    bool allSelected() const;
    // Ticks every filtered row in list order, or leaves selection mode when all were ticked.
    void toggleAll();
    void exit();

private:
    list::RowSelection m_rows;
    const RecordTableModel *m_model = nullptr;
    IdOf m_idOf;
    std::function<void()> m_changed;
};
