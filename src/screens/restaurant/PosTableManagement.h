#pragma once
// The form that creates, edits and deletes one restaurant table on the host. With a table it
// edits that table ("Edit Table", with a delete action); without one it adds a table ("Add
// Table"). It reads the floor list itself. It closes with true after a create, update or delete
// went through, and without a result otherwise.
#include <QWidget>
#include "api/pos/Restaurant.h"
#include <optional>
#include "core/Json.h"

class CheckedWrites;
class UnresolvedDrafts;
class PageTasks;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class OfflineNote;
class QStackedWidget;
class QToolButton;

class PosTableManagement : public QWidget {
    Q_OBJECT
public:
    explicit PosTableManagement(std::optional<Json> table = std::nullopt, QWidget *parent = nullptr);

    bool isLoading() const;
    bool isEditing() const { return m_table.has_value(); }
    const QList<Json> &floors() const { return m_floors; }
    QString status() const { return m_status; }

    // Checks the fields (each failure shows under its field), then sends once.
    void save();
    // Asks first; the delete is sent once.
    void remove();

private:
    void loadFloors();
    void loaded();
    void fill();
    // The fields as a table (held, or sent by a create) lists them.
    void fillFrom(const Json &table);
    // Takes up a new table of an earlier editor whose outcome is not known (its head row pressed).
    void takeUpDraft(const QString &draft);
    void chooseStatus(const QString &status);
    bool validate();
    std::function<void(api::Nothing)> done(bool editing);
    // A save or deletion of this table not known yet: its check is shown and both are withheld.
    bool unresolved() const;
    // Save and Delete offered only while nothing of this table is out or unresolved.
    void offerActions();
    // The form read-only while a save is out or its outcome not known.
    void lockFields(bool locked);
    // Opened on an unresolved write: shown as it was left.
    void showUnresolved();
    std::function<void(api::Nothing)> deleted();

    enum Request { Floors, Save, Ask };
    CheckedWrites *m_writes = nullptr;
    std::optional<Json> m_table;
    QList<Json> m_floors;
    QString m_status = QStringLiteral("available");
    PageTasks *m_tasks = nullptr;

    QLabel *m_title = nullptr;
    QToolButton *m_delete = nullptr;
    OfflineNote *m_offline = nullptr;
    UnresolvedDrafts *m_drafts = nullptr;  // a new table's editor: earlier new tables not known yet
    QStackedWidget *m_states = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QComboBox *m_floor = nullptr;
    QLabel *m_floorError = nullptr;
    QLineEdit *m_capacity = nullptr;
    QLabel *m_capacityError = nullptr;
    QComboBox *m_statusChoice = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_statusText = nullptr;
    QPushButton *m_saveButton = nullptr;
    QWidget *m_saving = nullptr;
};
