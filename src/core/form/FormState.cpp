/*
 * Keeps an edited record beside a baseline and compares the two to tell whether anything changed.
 * load() sets both, setValue() touches only the edited one, and saved() copies it over the
 * baseline. Errors sit in their own list, one entry per key at most, filled by validate() or
 * setError().
 */
#include "core/form/FormState.h"

namespace form {

namespace {
std::string keyOf(const QString &key) { return key.toStdString(); }

// Narrower than isBlank(): a text of spaces is not empty here, so typing a space into a missing
// field counts as a change.
bool isEmptyValue(const Json &v) { return v.is_null() || (v.is_string() && v.get<std::string>().empty()); }
} // namespace

bool sameValue(const Json &a, const Json &b)
{
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) && isEmptyValue(b);
    if (a.is_structured() || b.is_structured())
        return a == b;
    return json::text(a) == json::text(b);
}

FormState::FormState(QString idKey) : m_idKey(std::move(idKey)) {}

void FormState::load(Json record)
{
    m_record = record.is_object() ? std::move(record) : Json::object();
    m_original = m_record;
    m_errors.clear();
}

Json FormState::value(const QString &key) const { return json::at(m_record, keyOf(key).c_str()); }

void FormState::setValue(const QString &key, Json value)
{
    m_record[keyOf(key)] = std::move(value);
    setError(key, QString());
}

bool FormState::isDirty() const
{
    for (const auto &[key, value] : m_record.items())
        if (!sameValue(value, json::at(m_original, key.c_str())))
            return true;
    // The first pass cannot see a key that only the baseline has; losing one matters only if it
    // held something.
    for (const auto &[key, value] : m_original.items())
        if (!m_record.contains(key) && !isEmptyValue(value))
            return true;
    return false;
}

bool FormState::hasId() const { return !isBlank(id()); }

void FormState::addRules(const QString &key, QList<Rule> rules)
{
    for (auto &entry : m_rules)
        if (entry.first == key) {
            // Extending the existing entry keeps one per key, so validate() adds at most one error
            // for it.
            entry.second += rules;
            return;
        }
    m_rules.append({key, std::move(rules)});
}

bool FormState::validate()
{
    m_errors.clear();
    for (const auto &[key, rules] : m_rules) {
        const Json current = value(key);
        for (const Rule &rule : rules)
            if (const std::optional<QString> text = rule(current)) {
                m_errors.append({key, *text});
                // Later rules are skipped, so required() placed before number() reports a blank
                // field once.
                break;
            }
    }
    return m_errors.isEmpty();
}

QString FormState::error(const QString &key) const
{
    for (const auto &[k, text] : m_errors)
        if (k == key)
            return text;
    return {};
}

void FormState::setError(const QString &key, const QString &text)
{
    for (int i = 0; i < m_errors.size(); ++i)
        if (m_errors.at(i).first == key) {
            if (text.isEmpty())
                m_errors.removeAt(i);
            else
                m_errors[i].second = text;
            // A key has one entry, so nothing is left to look for, and the loop never runs on over
            // a shortened list.
            return;
        }
    if (!text.isEmpty())
        m_errors.append({key, text});
}

void FormState::clearErrors() { m_errors.clear(); }

QStringList FormState::fieldsInError() const
{
    QStringList fields;
    for (const auto &[key, rules] : m_rules)
        if (!error(key).isEmpty())
            fields << key;
    for (const auto &[key, text] : m_errors)
        if (!fields.contains(key))
            fields << key;
    return fields;
}

void FormState::saved(const Json &id)
{
    if (!isBlank(id))
        m_record[keyOf(m_idKey)] = id;
    // Copied after the id is set: adopting id 7 first puts it in both records, otherwise isDirty()
    // would report the new id as a change.
    m_original = m_record;
}

} // namespace form
