#pragma once
// The model of a list the user edits line by line: a cart, the tenders of a checkout, the shares of
// a split bill, the lines of a statement. Each change touches one row (update, insert, remove),
// never the whole list, so a view keeps its selection, its scroll position and the row being
// edited while the user types.
//
//     LineModel<CartLine> cart({{"Item", [](const CartLine &l) { return l.name; }},
//                               {"Total", [](const CartLine &l) { return money::formatRand(l.total()); },
//                                Qt::AlignRight | Qt::AlignVCenter}});
//     cart.append(line);
//     cart.modify(row, [](CartLine &l) { l.quantity += 1; });
//
// The lines are typed values of the screen's own kind; the model holds them and says what
// changed. Rules (totals, limits) live in the workflow that owns the lines, not here.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

class LineModelBase : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

signals:
    // Any line was added, changed or removed, or all were replaced: totals are due again.
    void linesChanged();
};

template <typename Line>
class LineModel : public LineModelBase {
public:
    struct Column {
        QString title;
        std::function<QString(const Line &)> text;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit LineModel(std::vector<Column> columns, QObject *parent = nullptr)
        : LineModelBase(parent), m_columns(std::move(columns))
    {
    }

    const std::vector<Line> &lines() const { return m_lines; }
    const Line &at(int row) const { return m_lines[size_t(row)]; }
    int count() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.empty(); }

    // Replaces every line (a cart restored, a statement read): the one change that resets.
    void setLines(std::vector<Line> lines)
    {
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
        emit linesChanged();
    }

    void append(Line line) { insert(count(), std::move(line)); }

    // Inserts before the row (count(): at the end); rows after it move down by one.
    void insert(int row, Line line)
    {
        row = std::clamp(row, 0, count());
        beginInsertRows({}, row, row);
        m_lines.insert(m_lines.begin() + row, std::move(line));
        endInsertRows();
        emit linesChanged();
    }

    void update(int row, Line line)
    {
        if (!valid(row))
            return;
        m_lines[size_t(row)] = std::move(line);
        changed(row);
    }

    // Changes a line in place through the function.
    template <typename Change>
    void modify(int row, Change &&change)
    {
        if (!valid(row))
            return;
        change(m_lines[size_t(row)]);
        changed(row);
    }

    void remove(int row)
    {
        if (!valid(row))
            return;
        beginRemoveRows({}, row, row);
        m_lines.erase(m_lines.begin() + row);
        endRemoveRows();
        emit linesChanged();
    }

    void clear() { setLines({}); }

    // The first row whose line matches, or -1.
    template <typename Match>
    int find(Match &&match) const
    {
        for (int row = 0; row < count(); ++row)
            if (match(m_lines[size_t(row)]))
                return row;
        return -1;
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const Line &line = m_lines[size_t(index.row())];
        const Column &column = m_columns[size_t(index.column())];
        switch (role) {
        case Qt::DisplayRole:
            return column.text ? column.text(line) : QString();
        case Qt::TextAlignmentRole:
            return int(column.alignment);
        case Qt::AccessibleTextRole: {
            // The whole line, each value with its heading, for screen readers; a column with
            // nothing to say for this line is left out rather than read as a bare heading.
            QStringList parts;
            for (const Column &c : m_columns) {
                const QString value = c.text ? c.text(line) : QString();
                if (!value.isEmpty())
                    parts << (c.title.isEmpty() ? value : c.title + QStringLiteral(": ") + value);
            }
            return parts.join(QStringLiteral(", "));
        }
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
            return {};
        if (role == Qt::DisplayRole)
            return m_columns[size_t(section)].title;
        if (role == Qt::TextAlignmentRole)
            return int(m_columns[size_t(section)].alignment);
        return {};
    }

private:
    bool valid(int row) const { return row >= 0 && row < count(); }

    void changed(int row)
    {
        if (!m_columns.empty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
        emit linesChanged();
    }

    std::vector<Column> m_columns;
    std::vector<Line> m_lines;
};
