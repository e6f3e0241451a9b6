#pragma once
#include "api/Writes.h"
// The card payment processors the organisation can connect: the host's templates, each marked
// when it is configured, with a form built from the template to enter or change its settings and
// a confirmed deletion. The form stays open until the host has answered the save, so a refused
// save keeps what was typed. Secret settings are masked in the form. A save or a deletion whose
// answer never came reads the acquirers again, and the form is closed as saved only when the
// host keeps what was typed.
#include <QDialog>
#include <QPointer>
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>
#include "core/pos/Acquirers.h"

class CheckedWrites;
class LoadFailedView;
class PageTasks;
class QCheckBox;
class WriteCheckView;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class RecordTableModel;

class AcquirerConfigDialog : public QDialog {
    Q_OBJECT
public:
    AcquirerConfigDialog(const pos::AcquirerTemplate &acquirer, const Json &values, QWidget *parent = nullptr);

    // The values typed, one per field in field order.
    Json values() const;
    // Checks every text input; each empty one says so under it. True when all are filled.
    bool validate();
    // While a save runs both buttons are off and the fields read-only.
    void setSaving(bool saving);
    // Save alone off and the fields read-only (a save whose outcome no read shows stands): the
    // form can still be closed.
    void setSaveWithheld(bool withheld);
    // Where a save whose answer never came shows what its look found.
    WriteCheckView *checkView() const { return m_check; }

signals:
    void saveRequested(const Json &values);

protected:
    // Grows to the height its check needs whenever what it shows changes: never cut at any width.
    bool event(QEvent *event) override;

private:
    void setFieldsLocked(bool locked);
    struct Input {
        pos::AcquirerField field;
        QCheckBox *flag = nullptr;
        QLineEdit *text = nullptr;
        QLabel *problem = nullptr;
    };
    QList<Input> m_inputs;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    WriteCheckView *m_check = nullptr;
};

class PaymentAcquirersScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaymentAcquirersScreen(QWidget *parent = nullptr);

    void loadAcquirers();
    // Opens the form of a template, filled with what the host keeps for it.
    void configure(const pos::AcquirerTemplate &acquirer);
    // Asks first; a confirmed deletion reloads both lists.
    void deleteAcquirer(const QString &name);

    const QList<pos::AcquirerTemplate> &templates() const { return m_templates; }
    const QList<Json> &configured() const { return m_configured; }
    std::optional<pos::AcquirerTemplate> current() const;

private:
    void showState();
    void showActions();
    void save(AcquirerConfigDialog *dialog, const pos::AcquirerTemplate &acquirer, const Json &values);
    std::function<void(api::Nothing)> saved(const QString &name);
    std::function<void(api::Nothing)> deleted(const QString &name);

    enum Request { Load, Save, Confirm, Delete };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    // The open form whose save is out or looked for: it waits, and keeps what was typed.
    QPointer<AcquirerConfigDialog> m_form;
    QString m_formName;
    QList<pos::AcquirerTemplate> m_templates;
    QList<Json> m_configured;
    bool m_loaded = false;
    bool m_hasLists = false;  // a load has answered: its lists stay through a reload that fails
    LoadFailedView *m_loadFailed = nullptr;

    QStackedWidget *m_states = nullptr;
    RecordTableModel *m_model = nullptr;
    QListView *m_view = nullptr;
    QWidget *m_actions = nullptr;
    QPushButton *m_configure = nullptr;
    QPushButton *m_delete = nullptr;
};
