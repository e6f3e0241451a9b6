/*
 * Builds a form widget whose inputs are bound by key to one controller, which also supplies the
 * error, busy and save widgets placed below them. The controller is handed the save coroutine,
 * which posts the record and gives back the id from the reply.
 */
#pragma once
// A small form as a page would build one: a name (required), an amount (a number, at least 0)
// and a note, saved to a demo path through the common request road.
#include "testkit/DirectWrites.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include "api/ApiCall.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/form/FormController.h"

namespace demo {

inline const QString kSavePath = QStringLiteral("/demo/save");

inline api::ReplyRules saveRules()
{
    api::ReplyRules rules;
    rules.refused = QStringLiteral("Could not save");
    // The id is read out of the reply by key, so a reply of another shape would have nothing to
    // give.
    rules.objectRequired = true;
    return rules;
}

// The id the API host gives the record.
inline QCoro::Task<Json> save(Json record)
{
    // The record is taken by value, so it lives in the coroutine's frame across the wait; it is
    // moved from here on.
    const Json reply = co_await api::post(testkit::DirectWrites::key(), kSavePath, std::move(record), saveRules());
    co_return json::at(reply, "id");
}

class Form : public QWidget {
public:
    Form()
    {
        auto *layout = new QVBoxLayout(this);
        controller = new FormController(this);
        name = field<QLineEdit>("nameField", "Name");
        layout->addWidget(name);
        layout->addWidget(controller->bind(QStringLiteral("name"), name, {form::required()}));
        amount = field<QLineEdit>("amountField", "Amount");
        layout->addWidget(amount);
        layout->addWidget(controller->bind(QStringLiteral("amount"), amount, {form::number(), form::atLeast(0)}));
        note = field<QPlainTextEdit>("noteField", "Note");
        // Otherwise Tab would type a tab character and hold keyboard users in the note.
        note->setTabChangesFocus(true);
        layout->addWidget(note);
        layout->addWidget(controller->bind(QStringLiteral("note"), note));
        layout->addWidget(controller->formError());
        layout->addWidget(controller->busyIndicator());
        layout->addWidget(controller->saveButton());
        controller->setSave(&save);
        // The keys match the names bound above; the amount starts as empty text, not 0.
        controller->setRecord(Json::parse(R"({"name": "", "amount": "", "note": ""})"));
    }

    // These are children of the form, deleted with it by Qt.
    FormController *controller;
    QLineEdit *name;
    QLineEdit *amount;
    QPlainTextEdit *note;

private:
    template <typename T>
    T *field(const char *objectName, const char *label)
    {
        auto *input = new T(this);
        input->setObjectName(QString::fromLatin1(objectName));
        input->setAccessibleName(QString::fromLatin1(label));
        return input;
    }
};

} // namespace demo
