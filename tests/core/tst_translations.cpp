/*
 * Checks key lookup on a small tree held in memory, then compares the real language files with
 * each other and with the keys named in the source code. Nested sections are flattened to dotted
 * keys so that two files can be compared as sets, while duplicates are looked for in the raw text,
 * because a parsed object no longer shows them. The last test reads the source folder beside the
 * assets folder, so it needs the source tree and not just the built program.
 */
#include "testkit/TestRegistry.h"
#include "core/AppConfig.h"
#include "core/Preferences.h"
#include "core/Translations.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>
#include <set>

namespace {
Json sample()
{
    Json j = Json::parse(R"j({"login": {"button": "Sign in", "count": 3,
        "social": {"open_error": "Could not open {provider} sign-in ({provider})"}}})j");
    return j;
}

// Recurses into objects and records what is not an object: {"login": {"button": "x"}} gives
// "login.button" and no entry for "login" itself. An empty section therefore leaves no trace.
void collectKeys(const Json &node, const std::string &prefix, std::set<std::string> &out)
{
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        if (it->is_object())
            collectKeys(*it, key, out);
        else
            out.insert(key);
    }
}

// Gives null for a file that cannot be opened or parsed, which languageFilesAgree() catches with
// is_object().
Json loadLanguage(const QString &code)
{
    QFile file(Assets::path(QStringLiteral("lang/%1.json").arg(code)));
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    return json::parse(file.readAll()).value_or(Json());
}
// Keys written twice in one section: the reader keeps one of them without a word, so a merge
// that adds a key both sides added goes unnoticed otherwise.
QStringList keysWrittenTwice(const QString &code)
{
    QFile file(Assets::path(QStringLiteral("lang/%1.json").arg(code)));
    // The list returned here is not empty, so the comparison with an empty list fails instead of
    // passing an unread file.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(unreadable)")};
    // One set for each object still open, the innermost last. The same key in two different
    // sections is therefore no duplicate.
    std::vector<std::set<std::string>> sections;
    QStringList twice;
    const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json &parsed) {
        if (event == Json::parse_event_t::object_start)
            sections.emplace_back();
        else if (event == Json::parse_event_t::object_end)
            sections.pop_back();
        else if (event == Json::parse_event_t::key && !sections.back().insert(parsed.get<std::string>()).second)
            twice << QString::fromStdString(parsed.get<std::string>());
        // True keeps the parsed element, so parsing goes on to the end and every duplicate is
        // found.
        return true;
    };
    const QByteArray text = file.readAll();
    // The callback does the work and the result is not needed. This parse throws on malformed
    // text, so languageFilesAgree() calls it only after loadLanguage() has returned an object.
    [[maybe_unused]] const Json whole = Json::parse(text.begin(), text.end(), watch);
    return twice;
}
} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void lookupForms()
    {
        Translations empty;
        QCOMPARE(empty.translate(QStringLiteral("login.button")), QStringLiteral("login.button"));

        Translations t(sample());
        QCOMPARE(t.translate(QStringLiteral("login.button")), QStringLiteral("Sign in"));
        QCOMPARE(t.translateText(QStringLiteral("login.button")), QStringLiteral("Sign in"));
        // A section is not a text, so both text lookups answer with the key. translateValue()
        // instead returns whatever is stored, a section as JSON and the number 3 as "3".
        QCOMPARE(t.translate(QStringLiteral("login")), QStringLiteral("login"));
        QCOMPARE(t.translateText(QStringLiteral("login")), QStringLiteral("login"));
        QVERIFY(t.translateValue(QStringLiteral("login")).startsWith(u'{'));
        QCOMPARE(t.translateValue(QStringLiteral("login.count")), QStringLiteral("3"));
        QCOMPARE(t.translate(QStringLiteral("login.count")), QStringLiteral("login.count"));
        // The path goes on below a text, which has no children; the lookup must fall back to the
        // key instead of failing.
        QCOMPARE(t.translate(QStringLiteral("login.button.more")), QStringLiteral("login.button.more"));
        // The placeholder occurs twice and both are replaced, while a parameter the text does not
        // mention changes nothing.
        QCOMPARE(t.translate(QStringLiteral("login.social.open_error"), {{QStringLiteral("provider"), QStringLiteral("google")},
                                                                          {QStringLiteral("unused"), QStringLiteral("x")}}),
                 QStringLiteral("Could not open google sign-in (google)"));
    }

    void missingLanguageShowsKeys()
    {
        Translations t;
        QVERIFY(!t.load(QStringLiteral("de")));
        QCOMPARE(t.translate(QStringLiteral("login.button")), QStringLiteral("login.button"));
        // A code that is a path reaches no file, not even one of the language files.
        for (const char *code : {"../lang/en", "./en", "en/../en", ""}) {
            // Put into "lang/%1.json", a code such as "../lang/en" would lead back to the English
            // file once its dots are resolved, so the code has to be refused before a path is made
            // from it.
            QVERIFY2(!t.load(QLatin1String(code)), code);
            QCOMPARE(t.translate(QStringLiteral("login.button")), QStringLiteral("login.button"));
        }
    }

    // Every language file carries the same keys, and every key the code names is in English.
    void languageFilesAgree()
    {
        const Json en = loadLanguage(QStringLiteral("en"));
        QVERIFY(en.is_object());
        std::set<std::string> enKeys;
        collectKeys(en, "", enKeys);
        QCOMPARE(keysWrittenTwice(QStringLiteral("en")), QStringList());
        // English is the reference and each other file is compared both ways, so a key missing
        // from a translation and one left over in it each fail with their name.
        for (const QString code : {QStringLiteral("fr"), QStringLiteral("ar"), QStringLiteral("zh"), QStringLiteral("hi")}) {
            const Json other = loadLanguage(code);
            QVERIFY2(other.is_object(), qPrintable(code));
            QCOMPARE(keysWrittenTwice(code), QStringList());
            std::set<std::string> keys;
            collectKeys(other, "", keys);
            for (const auto &k : enKeys)
                QVERIFY2(keys.count(k), qPrintable(code + QStringLiteral(" lacks ") + QString::fromStdString(k)));
            for (const auto &k : keys)
                QVERIFY2(enKeys.count(k), qPrintable(code + QStringLiteral(" has extra ") + QString::fromStdString(k)));
        }
    }

    void keysUsedInCodeExistInEnglish()
    {
        const Json en = loadLanguage(QStringLiteral("en"));
        std::set<std::string> sections;
        for (auto it = en.begin(); it != en.end(); ++it)
            sections.insert(it.key());
        Translations t(en);
        // A dotted literal whose first part names a section of the language files is a key.
        static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9_]*)((?:\\.[a-z0-9_]+)+)\""));
        const QString src = QDir(Assets::path(QString())).filePath(QStringLiteral("../src"));
        QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList missing;
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (const auto &m : literal.globalMatch(text)) {
                // Dotted literals that are not keys, such as file names, are passed over here
                // unless their first part happens to be a section name.
                if (!sections.count(m.captured(1).toStdString()))
                    continue;
                const QString key = m.captured(1) + m.captured(2);
                // An absent key comes back unchanged, which is how it is recognised.
                // translateValue() is used because it also finds sections and numbers, where
                // translate() would return the key although it exists.
                if (t.translateValue(key) == key)
                    missing << key + QStringLiteral(" (") + QFileInfo(file.fileName()).fileName() + u')';
            }
        }
        // The check comes after the loop so that one run names every missing key with its file,
        // not just the first.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }
};
TARVEL_TEST(TranslationsTest)

#include "tst_translations.moc"
