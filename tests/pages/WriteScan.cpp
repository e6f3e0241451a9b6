/*
 * Reads the .cpp files under a source folder as plain text, cuts them into functions with one
 * regular expression and judges the sending calls in each with others; nothing is parsed as C++.
 * writesIn hands the pieces from functionsIn to Scan, whose writes() goes over them in rounds. In
 * a round, judgeCalls finds the calls and decide sorts each into read, write or left to the
 * caller. The rounds share m_passing, the helpers known so far: a round reads what earlier ones
 * found and fills a copy.
 */
#include "pages/WriteScan.h"

#include "api/pos/Requests.h"
#include "api/pos/Rewards.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <map>

namespace writescan {

namespace {
// The routines themselves: what they send is decided by their callers.
const QStringList kRoutineFiles{QStringLiteral("core/Http.cpp"), QStringLiteral("api/ApiCall.cpp"), QStringLiteral("api/pos/Requests.cpp")};

struct Function {
    QString file;    // under the source folder
    QString name;
    QString header;  // the line that opens it
    QString body;
};

// How a call is decided when its own words do not decide it.
enum class Decided { Read, Write, ByCaller };

// A body runs from the line after its header to the next header or the end of the file, so
// file-scope lines between two functions belong to the one above. Lines before a file's first
// header are dropped.
QList<Function> functionsIn(const QString &root)
{
    // A definition starts at the line's first column with a type and a name before "(".
    static const QRegularExpression header(QStringLiteral(
        R"re(^(?!namespace\b|using\b|struct\b|class\b|enum\b|template\b|static_assert\b|return\b|#|//)[A-Za-z_][^;]*?(\w+)\s*\()re"));
    QList<Function> found;
    QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    // The iterator promises no order; sorting makes the list, and which of two builders of one
    // name m_builders keeps, the same on every run.
    paths.sort();
    for (const QString &path : paths) {
        // The root must come without a trailing slash: "/w/src" and "/w/src/api/A.cpp" give
        // "api/A.cpp".
        const QString file = path.mid(root.size() + 1);
        if (kRoutineFiles.contains(file))
            continue;
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        qsizetype current = -1;  // an index: the list grows
        for (const QString &line : QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = header.match(line);
            if (m.hasMatch() && !line.trimmed().endsWith(QLatin1Char(';'))) {
                found << Function{file, m.captured(1), line, QString()};
                current = found.size() - 1;
                continue;
            }
            if (current >= 0)
                found[current].body += line + QLatin1Char('\n');
        }
    }
    return found;
}

// The call's text up to the ";" that ends its statement.
QString statementAt(const QString &text, qsizetype start)
{
    // Counting parentheses keeps a ";" inside a lambda argument from ending the statement. The
    // start may lie inside an outer call, so the depth can drop below zero: from "post" in
    // "keep(post(a));" it runs 1, 0, -1, and the result is "post(a))".
    int depth = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(';') && depth <= 0)
            return text.mid(start, i - start);
    }
    return text.mid(start);
}

class Scan {
public:
    Scan(QString root, QList<Function> functions) : m_root(std::move(root)), m_functions(std::move(functions))
    {
        // insert replaces, so of two functions with one name the later one's text stays.
        for (const Function &f : std::as_const(m_functions))
            if (f.file.startsWith(QLatin1String("api/pos/")))
                m_builders.insert(f.name, f.header + QLatin1Char('\n') + f.body);
    }

    QStringList writes()
    {
        // Helpers that hand their caller's body or choice on are found first, then judged at
        // their callers; a few rounds reach helpers of helpers.
        std::map<QString, QString> writes;
        // The first round knows no helpers and finds only functions that call a sending routine
        // directly; the second finds those that call these helpers, and so on. A round that adds
        // no helper ends the loop, so its writes were judged with the full set.
        for (int round = 0; round < 8; ++round) {
            writes.clear();
            QHash<QString, QString> passing = m_passing;
            for (const Function &f : std::as_const(m_functions))
                judgeCalls(f, passing, writes);
            if (passing == m_passing)
                break;
            m_passing = passing;
        }
        // A helper no function of its own file calls is sent by pages with bodies of their own.
        for (auto it = m_passing.cbegin(); it != m_passing.cend(); ++it) {
            const QString file = it.key().section(QLatin1Char(' '), 0, 0);
            const QString name = it.key().section(QLatin1Char(' '), 1);
            if (it.value() != QLatin1String("attempts") && !calledInFile(file, name))
                writes.emplace(it.key(), QString());
        }
        // The map is ordered by key and holds each key once, so the list comes out sorted and a
        // function with several writes appears once.
        QStringList keys;
        for (const auto &[key, statement] : writes)
            keys << key;
        return keys;
    }

private:
    bool calledInFile(const QString &file, const QString &name) const
    {
        // Member calls and qualified names are left out: "run(x)" counts, "a.run(x)", "p->run(x)"
        // and "B::run(x)" do not. The helper's own body is skipped below, so recursion does not
        // make it called.
        const QRegularExpression call(QStringLiteral(R"re((?<![\w.>:])%1\s*\()re").arg(name));
        for (const Function &f : m_functions)
            if (f.file == file && f.name != name && call.match(f.body).hasMatch())
                return true;
        return false;
    }

    // The passing helper a call names: one of its own file, or one its folder's header declares
    // for the other clients (the organisation requests' own routine).
    QString passingKey(const Function &f, const QString &callee, const QHash<QString, QString> &passing) const
    {
        // The function's own file comes first, so a local helper wins over one of the same name
        // elsewhere in the folder.
        const QString local = f.file + QLatin1Char(' ') + callee;
        if (passing.contains(local))
            return local;
        const QString folder = f.file.section(QLatin1Char('/'), 0, -2);
        for (auto it = passing.cbegin(); it != passing.cend(); ++it) {
            const QString file = it.key().section(QLatin1Char(' '), 0, 0);
            if (it.key().section(QLatin1Char(' '), 1) == callee && file.section(QLatin1Char('/'), 0, -2) == folder
                && declaredInHeader(file, callee))
                return it.key();
        }
        return {};
    }

    bool declaredInHeader(const QString &file, const QString &name) const
    {
        // Cuts ".cpp" off, so "api/pos/Sessions.cpp" leads to "api/pos/Sessions.h". Without a
        // readable header the helper counts as private to its file.
        QFile header(m_root + QLatin1Char('/') + file.chopped(4) + QStringLiteral(".h"));
        if (!header.open(QIODevice::ReadOnly))
            return false;
        return QString::fromUtf8(header.readAll()).contains(QRegularExpression(QStringLiteral(R"re(\b%1\s*\()re").arg(name)));
    }

    void judgeCalls(const Function &f, QHash<QString, QString> &passing, std::map<QString, QString> &writes) const
    {
        // Splits "api::post(" into the qualifier "api::" and the callee "post". A name after "."
        // or "->" does not match, so an object's own post is not taken for the routine.
        static const QRegularExpression call(QStringLiteral(R"re((?<![\w.>])((?:[A-Za-z_]\w*::)*)([A-Za-z_]\w*)\s*\()re"));
        const QString key = f.file + QLatin1Char(' ') + f.name;
        for (auto it = call.globalMatch(f.body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString qualifier = m.captured(1);
            const QString callee = m.captured(2);
            const bool routine = ((callee == u"post" || callee == u"postRaw" || callee == u"postOnce")
                                  && (qualifier.isEmpty() || qualifier == u"api::"))
                                 || callee == u"makeRequest" || (callee == u"send" && qualifier == u"Http::");
            // Looks in m_passing and not in the copy being filled, so a helper found in this round
            // counts from the next one, whatever the order of the functions.
            const QString helper = routine ? QString() : passingKey(f, callee, m_passing);
            if (!routine && helper.isEmpty())
                continue;
            // The kind tells decide where to look for the answer. It stays empty for a plain post
            // outside the point of sale, which is a write unless its own words or an attempts
            // parameter say otherwise.
            QString kind;
            if (!helper.isEmpty())
                kind = m_passing.value(helper);
            else if (f.file.startsWith(QLatin1String("api/pos/")) && qualifier.isEmpty() && callee != u"postOnce")
                kind = QStringLiteral("pos");
            else if (callee == u"send" || callee == u"makeRequest")
                kind = QStringLiteral("request");
            const QString statement = statementAt(f.body, m.capturedStart());
            QString passes;
            // One function can end up both a write and a helper, through different calls in its
            // body.
            const Decided decided = decide(f, statement, kind, passes);
            if (decided == Decided::Write)
                writes.emplace(key, statement.simplified());
            else if (decided == Decided::ByCaller)
                passing.insert(key, passes);
        }
    }

    Decided decide(const Function &f, const QString &statement, const QString &kind, QString &passes) const
    {
        static const QRegularExpression declaredRead(QStringLiteral(R"re(\bRepeatable\b|,\s*true\s*\))re"));
        static const QRegularExpression markedRead(QStringLiteral(R"re(method\s*=\s*"GET"|repeatable\s*=\s*true)re"));
        if (declaredRead.match(statement).hasMatch())
            return Decided::Read;
        // A request is filled in by statements before the one that sends it, so its marks are
        // sought in the whole function.
        const QString whole = f.header + QLatin1Char('\n') + f.body;
        if (statement.contains(QLatin1String("attempts")) && f.header.contains(QLatin1String("Attempts attempts"))) {
            passes = QStringLiteral("attempts");
            return Decided::ByCaller;
        }
        if (kind == u"request") {
            if (markedRead.match(whole).hasMatch())
                return Decided::Read;
            if (whole.contains(QLatin1String("isRewardsRead(body)"))) {
                passes = QStringLiteral("rewards");
                return Decided::ByCaller;
            }
            if (f.header.contains(QLatin1String("HttpRequest request")) && statement.contains(QLatin1String("request"))) {
                passes = QStringLiteral("request");
                return Decided::ByCaller;
            }
            return Decided::Write;
        }
        if (kind == u"pos" || kind == u"rewards") {
            static const QRegularExpression builder(QStringLiteral(R"re(\b(\w+Body)\()re"));
            const QRegularExpressionMatch b = builder.match(statement);
            if (b.hasMatch()) {
                // A body that cannot be worked out falls through to Write below.
                if (const std::optional<Json> body = bodyOf(b.captured(1), statement, 0))
                    return (kind == u"pos" ? api::pos::isRead(*body) : api::pos::isRewardsRead(*body)) ? Decided::Read : Decided::Write;
            } else if (f.header.contains(QLatin1String("Json body")) && statement.contains(QLatin1String("body"))) {
                passes = kind;
                return Decided::ByCaller;
            }
            return Decided::Write;
        }
        if (kind == u"attempts")
            return Decided::Write;
        return Decided::Write;
    }

    // The "action" and "type" a point-of-sale body builder writes, as literals in it, in a
    // builder it calls, or (for a type it takes) in the statement that calls it.
    std::optional<Json> bodyOf(const QString &name, const QString &statement, int depth) const
    {
        const auto found = m_builders.constFind(name);
        // The depth starts at 0, so a chain of up to four builders is followed; the limit also
        // stops builders that call each other in a circle.
        if (found == m_builders.constEnd() || depth > 3)
            return std::nullopt;
        const QString text = *found;
        // Skips an optional first argument; the action must be a literal, the type may be a
        // literal or a name. "envelope(s, "list", "orders")" gives both, while "envelope(s,
        // "list", type)" gives list and leaves the type to the calling statement.
        static const QRegularExpression envelope(
            QStringLiteral(R"re(\b(?:envelope|rewardsEnvelope)\(\s*(?:\w+\s*,\s*)?"(\w+)"(?:\s*,\s*(?:"(\w+)"|(\w+)))?)re"));
        static const QRegularExpression actionKey(QStringLiteral(R"re(body\["action"\]\s*=\s*"(\w+)")re"));
        static const QRegularExpression typeKey(QStringLiteral(R"re(body\["type"\]\s*=\s*"(\w+)")re"));
        static const QRegularExpression inner(QStringLiteral(R"re(\b(\w+Body)\(\s*\w+\s*,\s*"(\w+)")re"));
        static const QRegularExpression literal(QStringLiteral(R"re("(\w+)")re"));
        QString action, type;
        bool typeFromCaller = false;
        if (const QRegularExpressionMatch e = envelope.match(text); e.hasMatch()) {
            action = e.captured(1);
            type = e.captured(2);
            typeFromCaller = type.isEmpty() && !e.captured(3).isEmpty();
        } else if (const QRegularExpressionMatch a = actionKey.match(text); a.hasMatch()) {
            action = a.captured(1);
            if (const QRegularExpressionMatch t = typeKey.match(text); t.hasMatch())
                type = t.captured(1);
            else
                typeFromCaller = text.contains(QLatin1String("body[\"type\"]"));
        } else if (const QRegularExpressionMatch i = inner.match(text); i.hasMatch()) {
            // This text ends with the literal handed to the inner builder and serves as its
            // calling statement, so a type the inner builder takes is read from here.
            const QString innerCall = i.captured(0);
            std::optional<Json> body = bodyOf(i.captured(1), innerCall, depth + 1);
            return body;
        } else {
            return std::nullopt;
        }
        if (typeFromCaller) {
            // Takes the first quoted word after the builder's name: orders in "post(listBody(s,
            // "orders"))". With none there the type is unknown and the call ends as a write.
            const QRegularExpressionMatch t = literal.match(statement.mid(statement.indexOf(name) + name.size()));
            if (!t.hasMatch())
                return std::nullopt;
            type = t.captured(1);
        }
        Json body = Json::object();
        body["action"] = action.toStdString();
        // A builder without a type leaves the key out, so the read tests are not given an empty
        // one.
        if (!type.isEmpty())
            body["type"] = type.toStdString();
        return body;
    }

    QString m_root;
    QList<Function> m_functions;
    QHash<QString, QString> m_builders;  // point-of-sale body builders by name: their text
    QHash<QString, QString> m_passing;   // "<file> <function>" of a helper that passes on: what it passes
};
} // namespace

QStringList writesIn(const QString &sourceRoot)
{
    return Scan(sourceRoot, functionsIn(sourceRoot)).writes();
}

} // namespace writescan
