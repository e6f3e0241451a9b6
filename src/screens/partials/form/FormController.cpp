/*
 * Ties a page's inputs to the keys of one record held in m_state. A user's edit runs from the
 * input's signal through edited() into the state; a loaded record runs back through setRecord()
 * and each binding's setter. save() validates the state, shows the errors and hands the record to
 * m_save through the same PageTasks that runs loads, whose busy state drives the button and
 * indicator. mayLeave() holds back a changed page and opens a question whose answer starts the
 * navigation again. Bind fields before setRecord(), which fills just those bound by then.
 */
#include "screens/partials/form/FormController.h"

#include "app/Navigator.h"
#include "core/AppError.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

namespace {
Json fromText(const QString &text) { return Json(text.toStdString()); }

// A combo item's data as the value the API host expects: numbers stay numbers.
Json fromVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    default:
        // Anything else goes as its string form, so an item holding the text "5" stays text while
        // one holding the int 5 becomes a number.
        return fromText(v.toString());
    }
}

// Items are compared after the same conversion the combo box getter uses, so an item is found by
// the value it would save. With duplicates the first match wins.
void selectValue(QComboBox *box, const Json &value)
{
    for (int i = 0; i < box->count(); ++i) {
        const QVariant data = box->itemData(i);
        const Json item = data.isValid() ? fromVariant(data) : fromText(box->itemText(i));
        if (form::sameValue(item, value)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    // A value no item has clears the choice instead of leaving the previous record's item showing;
    // the getter then reads null.
    box->setCurrentIndex(-1);
}
} // namespace

FormController::FormController(QWidget *page, const QString &idKey)
    : LeaveGuard(page), m_page(page), m_tasks(new PageTasks(page)), m_state(idKey)
{
    m_saveButton = new QPushButton(tr("Save"), page);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setAccessibleName(tr("Save"));
    m_saveButton->setToolTip(tr("Save (%1)").arg(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText)));
    connect(m_saveButton, &QPushButton::clicked, this, &FormController::save);

    m_busy = new LoadingIndicator(page->palette().color(QPalette::Highlight), 24, page);
    m_busy->setObjectName(QStringLiteral("formBusy"));
    m_busy->setAccessibleName(tr("Working"));
    m_busy->hide();

    m_formError = errorLabel(page);
    m_formError->setObjectName(QStringLiteral("formError"));

    auto *saveKey = new QShortcut(QKeySequence::Save, page);
    // The shortcuts work only while the focus is on the page or inside it, so another page in the
    // same window doesn't react to them.
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, &FormController::save);
    auto *leaveKey = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    leaveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(leaveKey, &QShortcut::activated, this, &FormController::leave);

    connect(m_tasks, &PageTasks::busyChanged, this, &FormController::updateBusy);
}

// The other overloads end here after connecting their input's signal. Nothing is connected in this
// one, so a caller using it directly has to call edited() itself.
QLabel *FormController::bind(const QString &key, QWidget *input, Getter get, Setter set, QList<form::Rule> rules)
{
    auto *error = errorLabel(input->parentWidget() ? input->parentWidget() : m_page);
    error->setObjectName(key + QStringLiteral("Error"));
    m_bindings.append(Binding{key, input, std::move(get), std::move(set), error});
    if (!rules.isEmpty())
        m_state.addRules(key, std::move(rules));
    return error;
}

QLabel *FormController::bind(const QString &key, QLineEdit *input, QList<form::Rule> rules)
{
    // textEdited comes from typing and not from setText(), so filling the field doesn't report an
    // edit.
    connect(input, &QLineEdit::textEdited, this, [this, key] { edited(key); });
    return bind(key, input, [input] { return fromText(input->text()); },
                [input](const Json &v) { input->setText(json::textOrEmpty(v)); }, std::move(rules));
}

QLabel *FormController::bind(const QString &key, QPlainTextEdit *input, QList<form::Rule> rules)
{
    // textChanged also fires for setPlainText(), so here it is m_filling that keeps a record being
    // shown from counting as typed.
    connect(input, &QPlainTextEdit::textChanged, this, [this, key] { edited(key); });
    return bind(key, input, [input] { return fromText(input->toPlainText()); },
                [input](const Json &v) { input->setPlainText(json::textOrEmpty(v)); }, std::move(rules));
}

QLabel *FormController::bind(const QString &key, QComboBox *input, QList<form::Rule> rules)
{
    // activated is sent for a user's choice only; the setCurrentIndex() in selectValue() doesn't
    // trigger it.
    connect(input, &QComboBox::activated, this, [this, key] { edited(key); });
    auto get = [input]() -> Json {
        if (input->currentIndex() < 0)
            return nullptr;
        const QVariant data = input->currentData();
        return data.isValid() ? fromVariant(data) : fromText(input->currentText());
    };
    return bind(key, input, get, [input](const Json &v) { selectValue(input, v); }, std::move(rules));
}

QLabel *FormController::bind(const QString &key, QCheckBox *input, QList<form::Rule> rules)
{
    onToggled(input, this, [this, key](bool) { edited(key); });
    return bind(key, input, [input] { return Json(input->isChecked()); },
                [input](const Json &v) { setCheckedQuietly(input, json::isTrue(v)); }, std::move(rules));
}

// The pointer leads into m_bindings and holds only until the next bind(), which may move the list.
// Null when the key isn't bound.
const FormController::Binding *FormController::binding(const QString &key) const
{
    for (const Binding &b : m_bindings)
        if (b.key == key)
            return &b;
    return nullptr;
}

void FormController::edited(const QString &key)
{
    const Binding *b = binding(key);
    // Stops the setters run by setRecord() from writing half-filled fields back into the state,
    // and ignores keys without a binding.
    if (m_filling || !b)
        return;
    m_state.setValue(key, b->get());
    showError(*b);
}

// The state owns the error text and the label only mirrors it, so call this after the state has
// changed. An empty text hides the label.
void FormController::showError(const Binding &b)
{
    const QString text = m_state.error(b.key);
    b.error->setText(text);
    b.error->setVisible(!text.isEmpty());
    // A screen reader reads the error with the field.
    b.input->setAccessibleDescription(text);
}

void FormController::setFieldError(const QString &key, const QString &text)
{
    // The state keeps the error even for an unbound key; there is just no label to show it then.
    m_state.setError(key, text);
    if (const Binding *b = binding(key))
        showError(*b);
}

void FormController::setRecord(Json record)
{
    // The state takes the record first because the setters below read their values from it.
    m_state.load(std::move(record));
    m_filling = true;
    for (const Binding &b : m_bindings) {
        b.set(m_state.value(b.key));
        showError(b);
    }
    m_filling = false;
    m_formError->hide();
}

void FormController::load(QCoro::Task<Json> fetch)
{
    m_tasks->latest<Json>(
        Load, std::move(fetch),
        [this](Json record) {
            // The fields are filled before loaded() is sent, so a slot may adjust them or read the
            // state.
            setRecord(std::move(record));
            emit loaded();
        },
        [this](const std::exception &e) { showFailure(errorText(e)); });
}

bool FormController::isBusy() const { return m_tasks->isBusy(); }

void FormController::updateBusy()
{
    const bool busy = m_tasks->isBusy();
    m_saveButton->setEnabled(!busy);
    m_busy->setVisible(busy);
}

void FormController::save()
{
    // The shortcut reaches this without the button, so disabling the button in updateBusy() isn't
    // enough to stop a second save.
    if (!m_save || m_tasks->isBusy())
        return;
    m_formError->hide();
    const bool valid = m_state.validate();
    // Goes over the valid fields as well, so errors from an earlier attempt disappear.
    for (const Binding &b : m_bindings)
        showError(b);
    if (!valid) {
        const QStringList fields = m_state.fieldsInError();
        // value(0) answers a default string on an empty list, and a key in error may have no
        // binding; in both cases the focus stays where it is.
        if (const Binding *first = binding(fields.value(0)))
            first->input->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_tasks->exclusive<Json>(
        Save, [this] { return m_save(m_state.record()); },
        [this](Json id) {
            // The state takes in the save before saved() is sent: a slot that pops the page runs
            // into mayLeave(), which asks the state whether it is dirty.
            m_state.saved(id);
            emit saved();
        },
        [this](const std::exception &e) { showFailure(errorText(e)); });
}

void FormController::showFailure(const QString &text)
{
    // The label keeps the text until the next save() or setRecord() hides it.
    m_formError->setText(text);
    m_formError->show();
    MessageBar::showError(m_page, text);
}

bool FormController::leave() { return BackControl::goBack(m_page); }

// Answers at once and never waits for the user: false means "not now". If the user then discards,
// the navigation is started anew and m_leaving lets it pass.
bool FormController::mayLeave()
{
    if (m_leaving || !m_state.isDirty())
        return true;
    askToDiscard();
    return false;
}

void FormController::askToDiscard()
{
    // A question answered a moment ago may still wait for its deletion: ask anew then.
    if (m_question && m_question->isVisible()) {
        m_question->raise();
        return;
    }
    auto *question = new QMessageBox(QMessageBox::Question, tr("Unsaved changes"), tr("Discard changes?"),
                                     QMessageBox::NoButton, m_page);
    question->setInformativeText(tr("Your changes have not been saved."));
    question->setObjectName(QStringLiteral("discardQuestion"));
    question->setTextFormat(Qt::PlainText);
    question->setAccessibleName(tr("Discard changes?"));
    question->setWindowModality(Qt::WindowModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *discard = question->addButton(tr("Discard"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discardButton"));
    discard->setAccessibleName(tr("Discard"));
    QPushButton *keep = question->addButton(tr("Keep editing"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keepEditingButton"));
    keep->setAccessibleName(tr("Keep editing"));
    // Enter or Escape on the question keeps the work: losing it takes a deliberate choice.
    question->setDefaultButton(keep);
    question->setEscapeButton(keep);
    connect(question, &QMessageBox::buttonClicked, this, [this, discard](QAbstractButton *clicked) {
        if (clicked != discard)
            return;
        // Set before goBack(), which has to find mayLeave() willing. If the page stays after all,
        // the flag is taken back so that the next attempt asks again.
        m_leaving = true;
        if (!BackControl::goBack(m_page))
            m_leaving = false;
    });
    // The box deletes itself on closing and the QPointer then turns null, so the check at the top
    // never meets a dangling pointer.
    m_question = question;
    question->open();
}
