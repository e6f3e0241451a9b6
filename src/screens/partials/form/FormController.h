#pragma once
// What every form page does the same way, for a page to compose: fields bound to keys of the
// record, each field's error in a small label under it, a Save that checks first and sends once,
// and a question before a changed form is left.
//
//     _form = new FormController(this);
//     layout->addWidget(name);
//     layout->addWidget(_form->bind("name", name, {form::required()}));
//     ...
//     layout->addWidget(_form->formError());
//     layout->addWidget(_form->busyIndicator());
//     layout->addWidget(_form->saveButton());
//     _form->setSave([](Json record) { return api::products::save(std::move(record)); });
//     connect(_form, &FormController::saved, this, [this] { Navigator::of(this)->popPage(this); });
//
// On any failure everything typed stays. Ctrl+S saves; Escape (and the page's back control, when
// it calls leave()) leaves, asking first when something changed; so does the navigator popping
// the page. Replacing the page (a session that ended) asks nothing.
#include <QList>
#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>
#include "app/LeaveGuard.h"
#include "core/form/FormState.h"

class PageTasks;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class FormController : public LeaveGuard {
    Q_OBJECT
public:
    using Getter = std::function<Json()>;
    using Setter = std::function<void(const Json &)>;
    // Sends the record and answers its id (a create's new id; an update may answer nothing).
    // Keep it a plain call of an area client, not a coroutine lambda with captures: the task may
    // outlive the page.
    using SaveCall = std::function<QCoro::Task<Json>(Json record)>;

    explicit FormController(QWidget *page, const QString &idKey = QStringLiteral("id"));

    form::FormState &state() { return m_state; }
    const form::FormState &state() const { return m_state; }

    // Each binding answers the field's error label, hidden until the field fails: the page puts
    // it right under the input. A user's edit of the field clears its error.
    QLabel *bind(const QString &key, QLineEdit *input, QList<form::Rule> rules = {});
    QLabel *bind(const QString &key, QPlainTextEdit *input, QList<form::Rule> rules = {});
    // The item's data is the value (its text when it has none).
    QLabel *bind(const QString &key, QComboBox *input, QList<form::Rule> rules = {});
    QLabel *bind(const QString &key, QCheckBox *input, QList<form::Rule> rules = {});
    // Any other input: the page reports the user's edits with edited(key).
    QLabel *bind(const QString &key, QWidget *input, Getter get, Setter set, QList<form::Rule> rules = {});
    void edited(const QString &key);

    // The record to edit, shown in the fields; nothing counts as changed yet.
    void setRecord(Json record);
    // Loads the record through an area client's call; a newer load overtakes an older one.
    void load(QCoro::Task<Json> fetch);
    void setSave(SaveCall save) { m_save = std::move(save); }

    QPushButton *saveButton() const { return m_saveButton; }
    QWidget *busyIndicator() const { return m_busy; }
    // The last failure of a load or save, kept until the next save (the message bar fades).
    QLabel *formError() const { return m_formError; }

    bool isDirty() const { return m_state.isDirty(); }
    bool isBusy() const;
    // Checks every field (focus goes to the first in error), then sends; nothing while a load or
    // save is out.
    void save();
    // Shows an error beside a field (for instance one the API host named).
    void setFieldError(const QString &key, const QString &text);
    // Leaves the page, asking first when something changed; false when it stays (for now).
    bool leave();
    bool mayLeave() override;

signals:
    void loaded();
    void saved();

private:
    struct Binding {
        QString key;
        QWidget *input;
        Getter get;
        Setter set;
        QLabel *error;
    };
    enum Kind { Load, Save };
    const Binding *binding(const QString &key) const;
    void showError(const Binding &b);
    void showFailure(const QString &text);
    void updateBusy();
    void askToDiscard();

    QWidget *m_page;
    PageTasks *m_tasks;
    form::FormState m_state;
    QList<Binding> m_bindings;
    SaveCall m_save;
    QPushButton *m_saveButton;
    QWidget *m_busy;
    QLabel *m_formError;
    QPointer<QMessageBox> m_question;
    bool m_filling = false;   // the fields are being filled from the record, not typed into
    bool m_leaving = false;   // the user chose to discard: the navigator may take the page
};
