/*
 * Turns template rows held as JSON into editable widgets and back again, driven by one list of
 * columns per kind of row. The small form makes a field per column, the table a model cell per
 * column, and both leave the rows they were given untouched. When the caller asks for the result,
 * the kept copy of each row is taken and the edited cells are written over it, so keys that no
 * column shows survive. Conversion in both directions goes through the same few helpers, which
 * decide when an untouched value is left exactly as it came.
 */
#include "screens/accounting/ChartRowDialogs.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowActivation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using accounting::setup::Choice;
using accounting::setup::RowKind;
namespace setup = accounting::setup;

namespace chartsetup {

namespace {
// The cell type decides the editor, the way the value is read and the rule by which it is written
// back. Types, Usage and Parent are the drop-down ones.
enum class Cell { Text, Check, Types, Usage, Parent };
struct Column {
    const char *label;
    // Label and key point at string literals, so the pointers can be stored beyond the life of the
    // list they came in.
    const char *key;
    Cell cell;
};

// The order here is the order of fields in the form and of columns in the table. The first entry
// matters most, because a locked table makes that one read-only. Tax leaves the switch and takes
// the list at the end.
QList<Column> columnsOf(RowKind kind)
{
    switch (kind) {
    case RowKind::Account:
        return {{"Code", "code", Cell::Text}, {"Name", "name", Cell::Text}, {"Type", "user_type_id", Cell::Types},
                {"Reconcilable", "reconcile", Cell::Check}};
    case RowKind::Journal:
        return {{"ID", "id", Cell::Text}, {"Name", "name", Cell::Text}, {"Code", "code", Cell::Text},
                {"Type", "type", Cell::Types}, {"Parent Account", "parent_coa", Cell::Parent}};
    case RowKind::Tax: break;
    }
    return {{"ID", "id", Cell::Text}, {"Name", "name", Cell::Text}, {"Amount %", "amount", Cell::Text},
            {"Usage", "type_tax_use", Cell::Usage}, {"Included in Price", "included_in_price", Cell::Check},
            {"Parent Account", "coa", Cell::Parent}};
}

QList<Choice> plainChoices(const QStringList &values)
{
    QList<Choice> choices;
    for (const QString &v : values)
        choices << Choice{v, v};
    return choices;
}

// Text and Check give an empty list, which the delegate takes as a sign to use the ordinary
// editor. The same type column offers account types or journal types depending on the kind.
QList<Choice> choicesOf(RowKind kind, Cell cell, const QList<Choice> &accountOptions)
{
    switch (cell) {
    case Cell::Types: return plainChoices(kind == RowKind::Account ? setup::accountTypes() : setup::journalTypes());
    case Cell::Usage: return plainChoices(setup::taxUsages());
    case Cell::Parent: return accountOptions;
    default: return {};
    }
}

// The stored value as the list knows it: tax usage in its one spelling.
QString storedChoice(Cell cell, const Json &value)
{
    const QString text = json::textOrEmpty(value);
    return cell == Cell::Usage ? setup::taxUsage(text) : text;
}

// A value that is not among the choices gives an empty label, so the cell looks blank although its
// value is still stored.
QString labelOf(const QList<Choice> &choices, const QString &value)
{
    for (const Choice &c : choices)
        if (c.value == value)
            return c.label;
    return {};
}

// Back into the row: an untouched text keeps the value as it came (a number stays a number).
void writeText(Json &row, const char *key, const QString &text)
{
    // Compares as text, because the editor only knows text. If an amount that shows as 15 is left
    // alone nothing is written; once changed to 16 it is stored as the string "16".
    if (json::textOrEmpty(json::at(row, key)) != text)
        row[key] = text.toStdString();
}

// A chosen type or usage replaces the row's (an unknown value stays until one is chosen); a parent
// account may be chosen back to none.
void writeChoice(Json &row, const Column &c, const QString &chosen)
{
    // The two cases treat an empty choice differently. For a parent account, going from "400" to
    // empty is a change and is written; for a type or usage, empty means nothing was chosen and
    // the row keeps its value.
    if (c.cell == Cell::Parent ? chosen != json::textOrEmpty(json::at(row, c.key)) : !chosen.isEmpty())
        row[c.key] = chosen.toStdString();
}

// Drop-down cells hold two things: the value under this role and the readable label as display
// text. Reading the display text back would put labels into the row.
constexpr int kValueRole = Qt::UserRole + 1;

// Drop-down cells: a combo box while editing, the label of the value otherwise.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    ChoiceDelegate(QList<QList<Choice>> perColumn, QObject *parent) : QStyledItemDelegate(parent), m_choices(std::move(perColumn)) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // value() gives an empty list for a column past the end, so the Actions column, which has
        // no entry here, needs no case of its own.
        const QList<Choice> &choices = m_choices.value(index.column());
        if (choices.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        for (const Choice &c : choices)
            box->addItem(c.label.isEmpty() ? c.value : c.label, c.value);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A value missing from the list is not found and leaves the box with nothing selected. For
        // a type or usage, committing that gives an empty value, which writeChoice ignores.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentIndex(box->findData(index.data(kValueRole)));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // Both roles must be set together: rows() reads the value, while the table goes on
            // showing the display text after the editor closes.
            model->setData(index, box->currentData(), kValueRole);
            model->setData(index, box->currentText(), Qt::DisplayRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    QList<QList<Choice>> m_choices;
};
} // namespace

// Parent account columns get no field in this form, so that key passes through row() unchanged. A
// journal has no Check column, which leaves m_switch null for it.
RowEditorDialog::RowEditorDialog(RowKind kind, const Json &row, QWidget *parent) : QDialog(parent), m_kind(kind), m_row(row)
{
    const Json &name = json::at(row, "name");
    setWindowTitle(name.is_null() ? QStringLiteral("Edit Item") : json::text(name));
    auto *column = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const QList<Column> columns = columnsOf(kind);
    for (const Column &c : columns) {
        if (c.cell == Cell::Text) {
            auto *field = new QLineEdit(json::textOrEmpty(json::at(row, c.key)), this);
            field->setAccessibleName(QString::fromLatin1(c.label));
            form->addRow(QString::fromLatin1(c.label), field);
            m_fields << qMakePair(c.key, field);
        } else if (c.cell == Cell::Types || c.cell == Cell::Usage) {
            // One pointer is enough because each kind has exactly one Types or Usage column. A
            // second one in columnsOf would replace the first box here, and row() would then write
            // the same choice to both keys.
            m_type = new QComboBox(this);
            m_type->setAccessibleName(QString::fromLatin1(c.label));
            // The blank first entry stands for "not chosen". An unknown stored value is not found,
            // qMax turns the -1 into 0, and the blank entry shows; unless another is picked, row()
            // leaves the stored value alone.
            m_type->addItem(QString(), QString());
            for (const Choice &choice : choicesOf(kind, c.cell, {}))
                m_type->addItem(choice.label, choice.value);
            m_type->setCurrentIndex(qMax(0, m_type->findData(storedChoice(c.cell, json::at(row, c.key)))));
            form->addRow(QString::fromLatin1(c.label), m_type);
        } else if (c.cell == Cell::Check) {
            m_switch = new QCheckBox(QString::fromLatin1(c.label), this);
            // Compared with a JSON true rather than converted, so a missing key or a null shows as
            // unticked.
            m_switch->setChecked(json::at(row, c.key) == Json(true));
            form->addRow(m_switch);
        }
    }
    outlineFields(this);
    column->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    m_save->setAccessibleName(QStringLiteral("Save"));
    m_save->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

// Looks up text fields by their visible label, such as "Code", not by their key. Labels of
// drop-downs and check boxes give nullptr.
QLineEdit *RowEditorDialog::field(const QString &label) const
{
    for (const auto &[key, field] : m_fields)
        if (field->accessibleName() == label)
            return field;
    return nullptr;
}

// Builds a fresh result from the kept row on each call, so it can be asked for repeatedly and
// whatever the dialog's outcome; the caller has to look at that outcome itself.
Json RowEditorDialog::row() const
{
    Json row = m_row;
    for (const auto &[key, field] : m_fields)
        writeText(row, key, field->text());
    for (const Column &c : columnsOf(m_kind)) {
        if ((c.cell == Cell::Types || c.cell == Cell::Usage) && m_type) {
            writeChoice(row, c, m_type->currentData().toString());
        } else if (c.cell == Cell::Check && m_switch) {
            // Written even when untouched, so a row that came without this key leaves with an
            // explicit false.
            row[c.key] = m_switch->isChecked();
        }
    }
    return row;
}

// Kind, lock and account options are set in the initialiser list because appendRow reads all three
// while the constructor body fills the model.
RowsTableDialog::RowsTableDialog(RowKind kind, const QString &title, const QList<Json> &rows, bool locked,
                                 const QList<Choice> &accountOptions, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_locked(locked), m_accountOptions(accountOptions), m_model(new QStandardItemModel(this))
{
    setWindowTitle(title);
    setWindowIcon(Icons::icon(Icons::List));
    const QList<Column> columns = columnsOf(kind);
    QStringList labels;
    QList<QList<Choice>> perColumn;
    for (const Column &c : columns) {
        labels << QString::fromLatin1(c.label);
        // Text and Check columns add an empty list rather than being skipped, since the delegate
        // finds its choices by column number.
        perColumn << choicesOf(kind, c.cell, accountOptions);
    }
    // Each row ends with its own delete button.
    labels << QStringLiteral("Actions");
    // The header fixes the column count even when there are no rows, and actionsColumn() relies on
    // it. Accounts have four columns of their own, so Actions is column 4.
    m_model->setHorizontalHeaderLabels(labels);
    for (const Json &row : rows)
        appendRow(row);

    auto *column = new QVBoxLayout(this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setAccessibleName(title);
    // A view does not take ownership of its delegate, so the table is made its parent to have it
    // deleted along with the table.
    m_table->setItemDelegate(new ChoiceDelegate(perColumn, m_table));
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    column->addWidget(m_table, 1);
    const int actions = int(columns.size());
    // Activation arrives for the other cells too, so the column is checked before anything is
    // deleted. The Actions column comes right after the row's own columns, which makes its number
    // equal to their count.
    onRowActivated(m_table, [this, actions](const QModelIndex &index) {
        if (index.column() == actions)
            deleteRow(index.row());
    });

    auto *rowButtons = new QHBoxLayout;
    rowButtons->addStretch(1);
    m_add = new QPushButton(Icons::icon(Icons::Plus), QStringLiteral("Add Row"), this);
    m_add->setAccessibleName(QStringLiteral("Add Row"));
    rowButtons->addWidget(m_add);
    column->addLayout(rowButtons);
    connect(m_add, &QPushButton::clicked, this, &RowsTableDialog::addRow);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    // A single ampersand in button text marks a shortcut letter, so it is doubled to be shown. The
    // accessible name below is plain text and needs only one.
    m_submit = buttons->addButton(QStringLiteral("Select && Submit"), QDialogButtonBox::AcceptRole);
    m_submit->setAccessibleName(QStringLiteral("Select & Submit"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(760, 480);
}

// Model row r and m_rows[r] must describe the same record. Rows enter both here and leave both in
// deleteRow; changing only one would make rows() merge cells into the wrong record.
void RowsTableDialog::appendRow(const Json &row)
{
    QList<QStandardItem *> items;
    const QList<Column> columns = columnsOf(m_kind);
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        auto *item = new QStandardItem;
        const Json &value = json::at(row, c.key);
        switch (c.cell) {
        case Cell::Text:
            item->setText(json::textOrEmpty(value));
            // The first column is the code of an account and the ID of a journal or tax.
            if (i == 0 && m_locked)
                item->setEditable(false);
            break;
        case Cell::Check:
            item->setCheckable(true);
            // Being not editable stops a text editor from opening over the label; the tick itself
            // can still be switched, as that depends on the checkable flag.
            item->setEditable(false);
            item->setCheckState(value == Json(true) ? Qt::Checked : Qt::Unchecked);
            item->setText(QString::fromLatin1(c.label));
            break;
        default: {
            const QString stored = storedChoice(c.cell, value);
            const QList<Choice> choices = choicesOf(m_kind, c.cell, m_accountOptions);
            // The value is stored even if no choice matches it, so an unlisted type shows blank
            // yet comes back from rows(). A usage is stored in its normalised spelling and written
            // back that way even when untouched.
            item->setData(stored, kValueRole);
            item->setText(labelOf(choices, stored));
            break;
        }
        }
        items << item;
    }
    auto *remove = new QStandardItem(Icons::icon(Icons::TrashCan, Icons::Style::Solid, Theme::color(Theme::Role::Error)),
                                     QStringLiteral("Delete"));
    remove->setEditable(false);
    remove->setToolTip(QStringLiteral("Delete this row"));
    remove->setForeground(Theme::color(Theme::Role::Error));
    items << remove;
    m_model->appendRow(items);
    m_rows << row;
}

void RowsTableDialog::addRow()
{
    appendRow(setup::newRow(m_kind));
    // Making the new row current brings it into view and, with every edit trigger on, opens the
    // editor of its first cell if that cell may be edited.
    m_table->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
}

int RowsTableDialog::actionsColumn() const { return m_model->columnCount() - 1; }

void RowsTableDialog::deleteRow(int r)
{
    // Positions outside the list are ignored, so -1 from an invalid index does no harm.
    if (r < 0 || r >= m_rows.size())
        return;
    m_model->removeRow(r);
    m_rows.removeAt(r);
}

// Reads the table as it stands and merges each line into its original row. Cell i belongs to
// columns[i] because appendRow adds items in that same order; the Actions item lies beyond the
// loop.
QList<Json> RowsTableDialog::rows() const
{
    QList<Json> out;
    const QList<Column> columns = columnsOf(m_kind);
    for (int r = 0; r < m_rows.size(); ++r) {
        Json row = m_rows[r];
        for (int i = 0; i < columns.size(); ++i) {
            const Column &c = columns[i];
            const QStandardItem *item = m_model->item(r, i);
            switch (c.cell) {
            case Cell::Text: writeText(row, c.key, item->text()); break;
            case Cell::Check: row[c.key] = item->checkState() == Qt::Checked; break;
            default: writeChoice(row, c, item->data(kValueRole).toString()); break;
            }
        }
        out << row;
    }
    return out;
}

} // namespace chartsetup
