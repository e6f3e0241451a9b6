#pragma once
// The record a form edits and where its save stands, without any widget: the values as the user
// has them now, the values last loaded or saved (to tell whether anything changed), the record's
// id once the API host has given it one, and each field's error.
//
// Life cycle: load(record) → setValue(...) as the user types → validate() → the page sends
// record() → saved(id). A create answers the new id; saved() puts it into the record, so the
// next save sends it and updates the record instead of creating a second one.
#include <QList>
#include <QString>
#include <QStringList>
#include "core/Json.h"
#include "core/form/FieldRules.h"

namespace form {

class FormState {
public:
    // The key the record's id lives under ("id" unless the endpoint names it otherwise).
    explicit FormState(QString idKey = QStringLiteral("id"));

    // A record to edit (an object; anything else starts an empty one): nothing changed yet,
    // no errors.
    void load(Json record);
    const Json &record() const { return m_record; }
    Json value(const QString &key) const;
    // A change by the user: the field's error goes, since it may no longer hold.
    void setValue(const QString &key, Json value);

    // Whether any value differs from the last load or save. Missing, null and empty text count
    // as the same, and values compare by their text form (12.5 equals "12.5"): a field typed
    // back to what it was is not a change.
    bool isDirty() const;

    QString idKey() const { return m_idKey; }
    bool hasId() const;
    Json id() const { return value(m_idKey); }

    // Rules run in the order added; a field shows the first rule's error it fails.
    void addRules(const QString &key, QList<Rule> rules);
    // Runs every rule; true when no field fails. Errors set by hand (setError) are replaced.
    bool validate();
    QString error(const QString &key) const;
    void setError(const QString &key, const QString &text);  // an empty text clears it
    void clearErrors();
    // Fields in error, in the order their rules were added (then any others).
    QStringList fieldsInError() const;

    // The save went through: the returned id is adopted (unless it is empty, as an update's
    // reply may be) and the current values become the unchanged state.
    void saved(const Json &id = nullptr);

private:
    QString m_idKey;
    Json m_record = Json::object();
    Json m_original = Json::object();
    QList<std::pair<QString, QList<Rule>>> m_rules;
    QList<std::pair<QString, QString>> m_errors;  // in the order found
};

// Two field values the user would call the same (see isDirty()).
bool sameValue(const Json &a, const Json &b);

} // namespace form
