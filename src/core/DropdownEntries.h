#pragma once
// The rules of a searchable dropdown over text values: which items it offers, how a value is
// shown, and which items a search keeps. The list model below serves the popup's view.
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

struct DropdownEntry {
    QString value;
    QString text;  // what the user sees for the value
};

namespace dropdown {
// The text of the first entry holding the value; "" for a value no entry holds, or no value.
QString shownText(const QList<DropdownEntry> &entries, const std::optional<QString> &value);
// Each value's shown text, as shownText answers it.
QHash<QString, QString> shownTexts(const QList<DropdownEntry> &entries);
// Whether the value, or the text that shows it, contains the search text (letter case aside).
// An empty search keeps everything.
bool matches(const QString &value, const QString &shown, const QString &search);
// The positions of the items a search keeps, in entry order.
QList<int> kept(const QList<DropdownEntry> &entries, const QString &search);
} // namespace dropdown

// The items still kept by the last search: display text for the view, the value in ValueRole.
class DropdownModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ValueRole = Qt::UserRole + 1 };

    explicit DropdownModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setEntries(const QList<DropdownEntry> &entries);
    const QList<DropdownEntry> &entries() const { return m_entries; }
    void setSearch(const QString &search);
    QString search() const { return m_search; }
    QString valueAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<DropdownEntry> m_entries;
    QHash<QString, QString> m_shown;
    QString m_search;
    QList<int> m_kept;
};
