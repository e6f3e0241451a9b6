// Whatever the API host sends back (HTML, the wrong types, nothing, an error page, a dropped
// connection, no answer in time), every page opens, stays usable and the program does not crash.
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "core/Http.h"
#include "screens/partials/MessageBar.h"

#include <QTest>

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
} // namespace

class GarbageRepliesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        Timeouts::setDivisorForTests(1);
    }

    void pagesSurvive_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<int>("kind");
        const char *kinds[] = {"html", "wrong types", "empty body", "500", "dropped", "time-out", "json list"};
        for (const pages::PageCase &page : pages::allPages())
            for (int k = 0; k < 7; ++k)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(page.label(), QLatin1String(kinds[k]))))
                    << page.route << page.argument << k;
    }

    void pagesSurvive()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(int, kind);
        ScriptedReply reply;
        switch (kind) {
        case 0: reply = ScriptedReply::raw(200, "<html><body>Gateway</body></html>"); break;
        case 1: reply = ScriptedReply::json(200, wrongTypes()); break;
        case 2: reply = ScriptedReply::raw(200, QByteArray(), "application/json"); break;
        case 3: reply = ScriptedReply::raw(500, "<h1>Internal Server Error</h1>"); break;
        case 4: reply = ScriptedReply::dropped(); break;
        case 5:
            // Nothing ever comes back: every request ends by its own time-out (shortened).
            Timeouts::setDivisorForTests(1000);
            reply = ScriptedReply::held();
            break;
        default: reply = ScriptedReply::json(200, Json::array({1, "two", nullptr})); break;
        }
        testkit::PageHarness harness(pages::options(QSize(1000, 700)));
        QVERIFY(harness.started());
        harness.api().setFallback([reply](const testkit::RecordedRequest &) { return reply; });

        MessageBar::clearHistory();
        QString why;
        QVERIFY2(pages::open(harness, {route, argument}, why), qPrintable(why));
        QVERIFY(harness.settle());
        QVERIFY(harness.currentPage());
        // A reply that is not what was asked for never reads as a success.
        const QStringList shown = MessageBar::history();
        const QList<MessageBar::Kind> kinds = MessageBar::kindHistory();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QVERIFY2(kinds.value(i) != MessageBar::Kind::Success, qPrintable(shown.at(i)));
            if (kinds.value(i) != MessageBar::Kind::Error)
                QVERIFY2(!looksLikeSuccess(shown.at(i)), qPrintable(shown.at(i)));
        }
        // The window still answers: a repaint and a resize go through.
        harness.resize(QSize(420, 700));
        QVERIFY(harness.window().grab().width() > 0);
    }
};
TARVEL_TEST(GarbageRepliesTest)

#include "tst_garbage_replies.moc"
