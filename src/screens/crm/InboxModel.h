#pragma once
// The rows a tab of the messages page shows: the items of the page's one list that pass its
// read-state filter and search, as their places in that list's rows, in the list's order. Nothing
// is copied: a list of a hundred thousand messages is held once, by the page, and a row is read
// as it is shown, with what the page marked read on it.
#include <QAbstractListModel>
#include <QList>
#include <functional>
#include <string_view>
#include <vector>
#include "core/Json.h"

namespace inbox {
class Items;
}

class InboxModel : public QAbstractListModel {
    Q_OBJECT
public:
    // What a screen reader hears of an item (the tile's texts).
    using SpokenText = std::function<QString(const Json &item)>;

    explicit InboxModel(QObject *parent = nullptr);

    // Shows these items of `items`, by their places in its rows, in this order, in one reset. The
    // list is the page's: it outlives the model, and every change to it is followed by a call here.
    void show(const inbox::Items *items, std::vector<size_t> places);
    void setSpokenText(SpokenText text) { m_spoken = std::move(text); }

    // The item shown at `row` as the page shows it, read into `scratch` where it is packed or
    // marked (a null Json past the list's end); valid until `scratch` is read into again.
    const Json &rowAt(int row, Json &scratch) const;
    // The same, copied.
    Json rowAt(int row) const;
    // One member of the item shown at `row`, read alone where it is packed (null past the end).
    const Json &memberAt(int row, std::string_view key, Json &scratch) const;
    // Every item shown, in order, copied.
    QList<Json> shownItems() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const inbox::Items *m_items = nullptr;
    std::vector<size_t> m_places;
    SpokenText m_spoken;
};
