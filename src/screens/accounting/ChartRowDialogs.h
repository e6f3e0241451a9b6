#pragma once
// The editors of a template's rows before it is applied: one row in a small form, or all rows in
// a table where rows are added and deleted. Both work on a copy: Cancel leaves the template as it
// was, and the page takes the rows back only when the user keeps them.
#include <QDialog>
#include <QList>
#include "core/Json.h"
#include "core/accounting/ChartSetup.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace chartsetup {

// One row: its fields by kind, "Cancel" and "Save".
class RowEditorDialog : public QDialog {
    Q_OBJECT
public:
    RowEditorDialog(accounting::setup::RowKind kind, const Json &row, QWidget *parent = nullptr);
    // The row with what was typed.
    Json row() const;
    QLineEdit *field(const QString &label) const;
    QComboBox *typeBox() const { return m_type; }
    QCheckBox *switchBox() const { return m_switch; }
    QPushButton *saveButton() const { return m_save; }

private:
    accounting::setup::RowKind m_kind;
    Json m_row;
    QList<QPair<const char *, QLineEdit *>> m_fields;
    QComboBox *m_type = nullptr;
    QCheckBox *m_switch = nullptr;
    QPushButton *m_save = nullptr;
};

// All rows of a record: an editable table, "Add Row", "Delete Row", "Cancel" and
// "Select & Submit". A locked table (one of the organisation's own records) keeps its first
// column read-only.
class RowsTableDialog : public QDialog {
    Q_OBJECT
public:
    RowsTableDialog(accounting::setup::RowKind kind, const QString &title, const QList<Json> &rows, bool locked,
                    const QList<accounting::setup::Choice> &accountOptions, QWidget *parent = nullptr);
    QList<Json> rows() const;
    QTableView *table() const { return m_table; }
    QStandardItemModel *model() const { return m_model; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *submitButton() const { return m_submit; }
    // The model column of each row's delete button (after the row's own columns).
    int actionsColumn() const;
    void addRow();
    void deleteRow(int row);

private:
    void appendRow(const Json &row);
    accounting::setup::RowKind m_kind;
    bool m_locked;
    QList<accounting::setup::Choice> m_accountOptions;
    QList<Json> m_rows;  // the rows as they came, for the keys no column shows
    QStandardItemModel *m_model;
    QTableView *m_table;
    QPushButton *m_add, *m_submit;
};

} // namespace chartsetup
