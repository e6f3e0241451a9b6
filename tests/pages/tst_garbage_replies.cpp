// Whatever the API host sends back (HTML, the wrong types, nothing, an error page with or
// without a message, a dropped connection, no answer in time, the demo data spoilt in every way a
// reply can be, a list with a record that is none), every page opens, stays usable and the
// program does not crash; nothing reads as a success, and a load that failed or could not be
// read shows an error or the data the page had, never an empty state alone (which would invite
// the user to create again what may exist). A page that got nothing but the host's failures
// says so, rather than show its defaults as if all were well.
//
// The kinds run in checks that CTest runs side by side: the host's own failures, a 200 reply
// without the list or record asked for, the demo data with its shapes spoilt, with its values or
// bytes spoilt, and with records that are none.
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "core/Http.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/list/RecordList.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

using testkit::ScriptedReply;

namespace {

// The words pages use to say something worked, for messages shown as information.
bool looksLikeSuccess(const QString &text)
{
    static const QStringList words{QStringLiteral("success"), QStringLiteral("saved"), QStringLiteral("created"),
                                   QStringLiteral("updated"), QStringLiteral("completed"), QStringLiteral("sent"),
                                   QStringLiteral("imported")};
    for (const QString &word : words)
        if (text.contains(word, Qt::CaseInsensitive))
            return true;
    return false;
}

// A reply whose values all have the wrong type for what the pages read.
Json wrongTypes()
{
    Json j = Json::object();
    for (const char *key : {"user", "organisation", "invites", "tickets", "message", "error", "token", "data",
                            "quick_actions", "settings", "paymentterms", "categories"})
        j[key] = 5;
    j["status"] = Json::array({1, 2});
    return j;
}

enum class Kind {
    // The host's own failures, for every request.
    Html, WrongTypes, EmptyBody, Null, ServerError, ServerErrorWithMessage, Dropped, TimedOut, JsonList,
    // A 200 reply that holds none of what was asked for.
    KeyMissing,
    // The demo data's replies, spoilt.
    ArraysForObjects, IdsAsObjects, NumbersAsText, TextAsNumbers, KeysMissing,
    AmountsPastRange, Infinite, Truncated, DeeplyNested,
    // One record of every list of records replaced by something that is not a record.
    RecordAsArray, RecordAsNumber, RecordAsNull,
    // Every record of every list stripped of its fields: records that hold nothing to show.
    RecordsHoldNothing,
    // Every record of every list left with its nested lists and maps only (every plain field
    // renamed or removed, as a host of another version may send them): records that hold keys,
    // but nothing a row shows.
    RecordsHoldOnlyNested,
};

struct KindCase {
    Kind kind;
    const char *name;
};

bool isId(const std::string &key)
{
    return key == "id" || (key.size() > 3 && key.compare(key.size() - 3, 3, "_id") == 0);
}

// A marker replaced by the literal 1e400, which no JSON number type holds.
const char *const kInfinite = "\x01infinite\x01";

bool spoilsRecords(Kind kind) { return kind >= Kind::RecordAsArray && kind <= Kind::RecordAsNull; }

// What stands in a list in place of a record.
Json notARecord(Kind kind)
{
    switch (kind) {
    case Kind::RecordAsArray: return Json::array({"not", "a", "record"});
    case Kind::RecordAsNumber: return 42;
    default: return nullptr;
    }
}

Json spoilt(const Json &value, Kind kind, int depth = 0);

// A record with its plain fields gone: its nested lists and maps stay, each stripped the same way.
Json nestedOnly(const Json &record)
{
    Json out = Json::object();
    for (auto it = record.begin(); it != record.end(); ++it)
        if (it.value().is_structured())
            out[it.key()] = it.value().is_object() ? nestedOnly(it.value()) : spoilt(it.value(), Kind::RecordsHoldOnlyNested, 1);
    return out;
}

Json spoilt(const Json &value, Kind kind, int depth)
{
    if (value.is_object()) {
        if (kind == Kind::KeysMissing && depth > 0)
            return Json::object();
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (kind == Kind::IdsAsObjects && isId(it.key()) && !it.value().is_structured())
                out[it.key()] = Json{{"x", 1}};
            else
                out[it.key()] = spoilt(it.value(), kind, depth + 1);
        }
        if (kind == Kind::ArraysForObjects && depth > 0) {
            Json list = Json::array();
            for (auto &member : out)
                list.push_back(member);
            return list;
        }
        return out;
    }
    if (value.is_array() && kind == Kind::RecordsHoldNothing) {
        Json out = Json::array();
        for (const Json &item : value)
            out.push_back(item.is_object() ? Json::object() : item);
        return out;
    }
    if (value.is_array() && kind == Kind::RecordsHoldOnlyNested) {
        Json out = Json::array();
        for (const Json &item : value)
            out.push_back(item.is_object() ? nestedOnly(item) : spoilt(item, kind, depth + 1));
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &item : value)
            out.push_back(spoilt(item, kind, depth + 1));
        // A list of records keeps its first one and loses its last to something else (or gains
        // it, when it has one record): the good rows and the bad one arrive together.
        if (spoilsRecords(kind) && !out.empty() && out.front().is_object()) {
            if (out.size() > 1)
                out.back() = notARecord(kind);
            else
                out.push_back(notARecord(kind));
        }
        return out;
    }
    if (value.is_number()) {
        switch (kind) {
        case Kind::NumbersAsText: return json::text(value).toStdString();
        case Kind::AmountsPastRange: return Json(92233720368547758.08);
        case Kind::Infinite: return kInfinite;
        default: return value;
        }
    }
    if (value.is_string() && kind == Kind::TextAsNumbers)
        return 7;
    return value;
}

// The reply a kind gives for a request, from what the demo data would have answered.
ScriptedReply spoilReply(Kind kind, ScriptedReply demo)
{
    const std::optional<Json> body = json::parse(demo.body);
    if (!body || !demo.contentType.contains("json"))
        return demo;
    switch (kind) {
    case Kind::Truncated:
        demo.body.truncate(demo.body.size() / 2);
        return demo;
    case Kind::DeeplyNested:
        demo.body = QByteArray(10000, '[') + QByteArray(10000, ']');
        return demo;
    case Kind::Infinite:
        demo.body = json::dump(spoilt(*body, kind)).replace(QByteArray("\"") + kInfinite + '"', "1e400");
        return demo;
    default:
        demo.body = json::dump(spoilt(*body, kind));
        return demo;
    }
}

ScriptedReply failureReply(Kind kind)
{
    switch (kind) {
    case Kind::Html: return ScriptedReply::raw(200, "<html><body>Gateway</body></html>");
    case Kind::WrongTypes: return ScriptedReply::json(200, wrongTypes());
    case Kind::EmptyBody: return ScriptedReply::raw(200, QByteArray(), "application/json");
    case Kind::Null: return ScriptedReply::raw(200, "null", "application/json");
    case Kind::ServerError: return ScriptedReply::raw(500, "<h1>Internal Server Error</h1>");
    case Kind::ServerErrorWithMessage: return ScriptedReply::json(500, Json{{"message", "The database is not reachable"}});
    case Kind::KeyMissing: return ScriptedReply::json(200, Json{{"message", "Server busy"}});
    case Kind::Dropped: return ScriptedReply::dropped();
    case Kind::TimedOut: return ScriptedReply::held();
    default: return ScriptedReply::json(200, Json::array({1, "two", nullptr}));
    }
}

bool spoilsDemoData(Kind kind) { return kind >= Kind::ArraysForObjects; }

// The page tells of a failure: an error bar since it opened, or a visible view marked as a load
// error (LoadFailedView, LoadStates' failure, OfflineNote, the list foundation's error).
bool failureTold(QWidget *page)
{
    if (MessageBar::kindHistory().contains(MessageBar::Kind::Error))
        return true;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (w->property(loadstates::errorMark).toBool())
            return true;
        if (auto *list = qobject_cast<RecordList *>(w); list && list->state() == RecordList::State::Error)
            return true;
    }
    return false;
}

// Whether a reply holds a list with a record in it: one a page could show rows of.
bool holdsRecords(const Json &value)
{
    if (value.is_array())
        return std::any_of(value.begin(), value.end(), [](const Json &item) { return item.is_object() || holdsRecords(item); });
    if (value.is_object())
        return std::any_of(value.begin(), value.end(), [](const Json &member) { return holdsRecords(member); });
    return false;
}

// The page tells that records could not be read: a failure as above, or a note, an error bar or
// a message that names records that "could not be read".
bool unreadableTold(QWidget *page)
{
    if (failureTold(page))
        return true;
    for (const QString &shown : MessageBar::history())
        if (shown.contains(QLatin1String("could not be read")))
            return true;
    for (QLabel *label : page->findChildren<QLabel *>())
        if (label->isVisible() && label->text().contains(QLatin1String("could not be read")))
            return true;
    return false;
}

// What a page shows, as text: its visible labels, buttons, fields and choices, and the first rows
// of its lists as their models give them, every cell of them (what they show and what a screen
// reader hears): blank rows and rows of zeros differ from the host's rows, not only their number.
QStringList shownTexts(QWidget *page)
{
    QStringList texts;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *field = qobject_cast<QLineEdit *>(w))
            texts << field->text();
        else if (auto *choice = qobject_cast<QComboBox *>(w))
            texts << choice->currentText() << QString::number(choice->count());
        else if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            texts << QString::number(model->rowCount(view->rootIndex()));
            for (int row = 0; row < std::min(model->rowCount(view->rootIndex()), 50); ++row)
                for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                    const QModelIndex index = model->index(row, column, view->rootIndex());
                    texts << index.data(Qt::DisplayRole).toString() << index.data(Qt::AccessibleTextRole).toString();
                }
        }
    }
    return texts;
}

// How the check tells an empty page from a failed one. An empty state is the list foundation in
// its Empty state, or any view marked "emptyState" (emptyListView, LoadStates' empty view), except
// a list's "nothing matches" views (named "noMatch…" or "noneFound"), which invite nobody to
// create anything. An error is shown when an error bar appeared since the page opened, or a view
// marked "loadError" (LoadStates' failure, the list foundation's error with its Retry) is visible.
// The answer names the empty state shown without an error; empty when there is none.
QString emptyStateAlone(QWidget *page)
{
    if (failureTold(page))
        return {};
    QStringList empty;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const bool noMatch = w->objectName().startsWith(QLatin1String("noMatch")) || w->objectName() == QLatin1String("noneFound");
        const bool marked = w->property(loadstates::emptyMark).toBool() && !noMatch;
        auto *list = qobject_cast<RecordList *>(w);
        if (marked || (list && list->state() == RecordList::State::Empty)) {
            QStringList texts;
            for (QLabel *label : w->findChildren<QLabel *>())
                if (label->isVisible() && !label->text().isEmpty())
                    texts << label->text();
            empty << QStringLiteral("%1 (%2)").arg(w->objectName(), texts.join(QStringLiteral(" / ")));
        }
    }
    return empty.join(QStringLiteral("; "));
}

void addRows(const QList<KindCase> &kinds)
{
    pages::addPageColumns();
    QTest::addColumn<int>("kindOfReply");
    for (const pages::PageCase &page : pages::allPages())
        for (const KindCase &k : kinds)
            pages::addPageRow(page, u' ' + QLatin1String(k.name)) << int(k.kind);
}

// One page under one kind of bad reply.
void checkPage()
{
    QFETCH(QString, route);
    QFETCH(QVariant, argument);
    QFETCH(int, kindOfReply);
    const Kind kind = Kind(kindOfReply);
    // What the page shows with the demo data whole: a page that shows the same with its records
    // stripped shows nothing of them (its other lists, or none), and has nothing to tell.
    QStringList whole;
    const bool strips = kind == Kind::RecordsHoldNothing || kind == Kind::RecordsHoldOnlyNested;
    if (strips) {
        testkit::PageHarness demo(pages::options(QSize(1000, 700)));
        QVERIFY(demo.started());
        QString why;
        QWidget *shown = pages::openSeeded(demo, {route, argument}, why);
        QVERIFY2(shown, qPrintable(why));
        // Quiet twice over: a page whose later reads start from an earlier one's answer is whole.
        QVERIFY(demo.settle());
        whole = shownTexts(demo.currentPage());
    }
    testkit::PageHarness harness(pages::options(QSize(1000, 700)));
    QVERIFY(harness.started());
    // The paths whose replies held records that the spoiling stripped.
    auto stripped = std::make_shared<QStringList>();
    if (spoilsDemoData(kind)) {
        QString errors;
        QVERIFY2(pages::seedDemoData(harness, errors), qPrintable(errors));
        harness.api().setReplyFilter([kind, stripped](const testkit::RecordedRequest &request, ScriptedReply demo) {
            if (kind == Kind::RecordsHoldNothing || kind == Kind::RecordsHoldOnlyNested)
                if (const std::optional<Json> body = json::parse(demo.body); body && holdsRecords(*body) && !stripped->contains(request.path))
                    *stripped << request.path;
            return spoilReply(kind, std::move(demo));
        });
    } else {
        // Nothing ever comes back: every request ends by its own time-out (shortened).
        if (kind == Kind::TimedOut)
            Timeouts::setDivisorForTests(1000);
        const ScriptedReply reply = failureReply(kind);
        harness.api().setFallback([reply](const testkit::RecordedRequest &) { return reply; });
    }

    MessageBar::clearHistory();
    QString why;
    QVERIFY2(pages::open(harness, {route, argument}, why), qPrintable(why));
    QVERIFY(harness.settle());
    QWidget *page = harness.currentPage();
    QVERIFY(page);
    // A reply that is not what was asked for never reads as a success.
    const QStringList shown = MessageBar::history();
    const QList<MessageBar::Kind> kinds = MessageBar::kindHistory();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QVERIFY2(kinds.value(i) != MessageBar::Kind::Success, qPrintable(shown.at(i)));
        if (kinds.value(i) != MessageBar::Kind::Error)
            QVERIFY2(!looksLikeSuccess(shown.at(i)), qPrintable(shown.at(i)));
    }
    // Nothing that says "there are none" unless the page also says its load failed.
    // A page that asked the host and got only failures says so: an error bar or a failure view
    // with Retry, never its defaults or an empty page as if all were well.
    if (!spoilsDemoData(kind) && !harness.api().requests().isEmpty())
        QVERIFY2(failureTold(page), "a failed load shown without a word");
    const QString empty = emptyStateAlone(page);
    QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("an empty state without an error: ") + empty));
    // Records that hold nothing are never shown as blank rows or zeros without a word: the page
    // tells that they could not be read.
    // A page that reads in waves (a list after the one it depends on) may show its last wave after
    // the harness found it quiet: what it shows is judged once it tells or shows what it showed whole.
    if (strips && !stripped->isEmpty() && shownTexts(page) != whole)
        QTRY_VERIFY2(unreadableTold(page) || shownTexts(page) == whole,
                     qPrintable(QStringLiteral("records that hold nothing shown without a word (from %1)")
                                    .arg(stripped->join(QStringLiteral(", ")))));
    // The window still answers: a repaint and a resize go through.
    harness.resize(QSize(420, 700));
    QVERIFY(harness.window().grab().width() > 0);
}

} // namespace

// The host's own failures: an HTML page, the wrong types, nothing, null, an error status, a
// dropped connection, no answer in time, a list where a map belongs.
class GarbageRepliesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Timeouts::setDivisorForTests(1); }
    void pagesSurvive_data()
    {
        addRows({{Kind::Html, "html"}, {Kind::WrongTypes, "wrong types"}, {Kind::EmptyBody, "empty body"},
                 {Kind::Null, "null"}, {Kind::ServerError, "500"}, {Kind::ServerErrorWithMessage, "500 with a message"},
                 {Kind::Dropped, "dropped"},
                 {Kind::TimedOut, "time-out"}, {Kind::JsonList, "json list"}});
    }
    void pagesSurvive() { checkPage(); }
};
TARVEL_TEST(GarbageRepliesTest)

// A 200 reply without the list or the record the page asked for, only a message: the page says
// its data could not be read, never shows it as empty or as its defaults.
class GarbageKeyMissingTest : public QObject {
    Q_OBJECT
private slots:
    void pagesSurvive_data() { addRows({{Kind::KeyMissing, "200 without the key"}}); }
    void pagesSurvive() { checkPage(); }
};
TARVEL_TEST(GarbageKeyMissingTest)

// The demo data with its shapes spoilt: lists where maps belong, ids that are maps, numbers as
// text and text as numbers, records without their keys.
class GarbageShapesTest : public QObject {
    Q_OBJECT
private slots:
    void pagesSurvive_data()
    {
        addRows({{Kind::ArraysForObjects, "arrays for objects"}, {Kind::IdsAsObjects, "ids as objects"},
                 {Kind::NumbersAsText, "numbers as text"}, {Kind::TextAsNumbers, "text as numbers"},
                 {Kind::KeysMissing, "keys missing"}});
    }
    void pagesSurvive() { checkPage(); }
};
TARVEL_TEST(GarbageShapesTest)

// The demo data with its values or bytes spoilt: amounts past the range of 64-bit cents, numbers
// past any range (1e400), cut in half, nested ten thousand deep.
class GarbageValuesTest : public QObject {
    Q_OBJECT
private slots:
    void pagesSurvive_data()
    {
        addRows({{Kind::AmountsPastRange, "amounts past range"}, {Kind::Infinite, "1e400"},
                 {Kind::Truncated, "truncated"}, {Kind::DeeplyNested, "deeply nested"}});
    }
    void pagesSurvive() { checkPage(); }
};
TARVEL_TEST(GarbageValuesTest)

// The demo data with one record of each list replaced by an array, a number or null: the good
// rows are shown and the bad one is named, or the load is refused; never a crash.
class GarbageRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void pagesSurvive_data()
    {
        addRows({{Kind::RecordAsArray, "record as array"}, {Kind::RecordAsNumber, "record as number"},
                 {Kind::RecordAsNull, "record as null"}});
    }
    void pagesSurvive() { checkPage(); }
};
TARVEL_TEST(GarbageRecordsTest)

// The demo data with every record of every list stripped of its fields, or of all but its nested
// lists and maps: a page that was sent such records tells that they could not be read, never
// shows blank rows, zeros or "Unknown" as if they were the host's, nor offers to create what it
// could not read.
class GarbageEmptyRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void pagesSurvive_data()
    {
        addRows({{Kind::RecordsHoldNothing, "records hold nothing"}, {Kind::RecordsHoldOnlyNested, "records hold only nested members"}});
    }
    void pagesSurvive() { checkPage(); }
};
TARVEL_TEST(GarbageEmptyRecordsTest)

#include "tst_garbage_replies.moc"
