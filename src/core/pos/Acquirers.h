#pragma once
// Card payment acquirers: the templates the host offers (each names an acquirer and the settings
// it needs) and the form values built from one. Secret settings (type "password") are only ever
// held here and sent to the host; nothing writes them to a log.
#include <QList>
#include <QString>
#include "core/Json.h"

namespace pos {

struct AcquirerField {
    QString key;    // "key": the value's key in "config"
    QString label;  // "label"
    QString type;   // "boolean", "password" or anything else (plain text)

    bool isFlag() const { return type == QLatin1String("boolean"); }
    bool isSecret() const { return type == QLatin1String("password"); }
    // "Please enter " and the label in lower case for an empty text; "" otherwise. Flags need no
    // value.
    QString problem(const Json &value) const;
};

struct AcquirerTemplate {
    QString name;         // "name"
    QString displayName;  // "display_name", else "displayName", else ""
    QString description;  // "description"
    QList<AcquirerField> fields;
    Json raw = Json::object();

    static AcquirerTemplate fromJson(const Json &record);
    // Some configured acquirer has this template's name.
    bool configuredIn(const QList<Json> &acquirers) const;
    // The settings the host keeps for this acquirer ("config" of its configured entry), empty when
    // there are none.
    Json storedValues(const QList<Json> &acquirers) const;
    // The form's values, one per field in field order: the stored value when there is one, else
    // false for a flag and "" for a text.
    Json initialValues(const Json &stored) const;
};

} // namespace pos
