#pragma once
// Texts of translated pages come from "assets/lang/<code>.json", looked up by dotted key.
// A missing file or key shows the key itself; there is no fallback language.
#include <QString>
#include <utility>
#include <vector>
#include "core/Json.h"

class Translations {
public:
    using Args = std::vector<std::pair<QString, QString>>;  // filled in this order

    Translations() = default;
    explicit Translations(Json values) : m_values(std::move(values)) {}

    // The preference "language", or "en" when it is not set.
    static QString currentLanguage();
    // Loads the file of a language (cached after the first read); false when missing or invalid,
    // leaving the lookups empty. Logs "Error loading translations: " on failure.
    bool load(const QString &languageCode);
    bool loadCurrent() { return load(currentLanguage()); }
    bool isLoaded() const { return m_values.is_object() && !m_values.empty(); }
    QString languageCode() const { return m_code; }

    // With arguments: the text with each "{name}" replaced; otherwise the key.
    QString translate(const QString &key, const Args &args = {}) const;
    // Text only: the text, otherwise the key.
    QString translateText(const QString &key) const;
    // Text form: the text, or the found value's text form; the key when nothing is found.
    QString translateValue(const QString &key) const;

    const Json &values() const { return m_values; }

private:
    const Json *find(const QString &key) const;
    Json m_values = Json::object();
    QString m_code;
};
