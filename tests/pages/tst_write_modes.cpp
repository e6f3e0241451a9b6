// Every declared write, driven through its page, in every way a host can leave its outcome
// unknown. Whatever the way, the write arrives once (never a second time by itself, by a second
// press, a reload or the page opened again); a write the host did is told done, with its record
// when it made one; one it did not do is told so, and may be sent again; and while the outcome is
// not known the action is withheld, "Check again" (or the records to choose among) is offered,
// and nothing is told as done or failed.
#include "pages/WriteModes.h"
#include "testkit/TestRegistry.h"

#include "api/WriteCatalog.h"
#include "core/Http.h"
#include "core/WriteOutcome.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace writemodes;

Q_DECLARE_METATYPE(writemodes::Mode)

namespace {
// Modes that only a create can meet: what a look among new records tells.
bool createOnly(Mode mode)
{
    return mode == Mode::BaselineFails || mode == Mode::ColleagueOtherContent || mode == Mode::ColleagueSameContent
        || mode == Mode::RowsWithoutIds;
}

bool applies(const Driver &driver, Mode mode)
{
    if (std::find(driver.skip.begin(), driver.skip.end(), mode) != driver.skip.end())
        return false;
    if (createOnly(mode) && driver.decl->kind != outcome::Kind::Create)
        return false;
    if (mode == Mode::TimedReload && !driver.reload)
        return false;
    if (!driver.decl->lookable)
        return mode == Mode::DroppedBeforeBooking || mode == Mode::BookedThenDropped || mode == Mode::SlowPressedTwice
            || mode == Mode::LeftAndReopened;
    return true;
}

WriteCheckView *checkView(QWidget *page)
{
    if (!page)
        return nullptr;
    for (WriteCheckView *view : page->findChildren<WriteCheckView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

bool shows(QWidget *page, WriteCheckView::Shows what)
{
    WriteCheckView *view = checkView(page);
    return view && view->shows() == what;
}

void click(WriteCheckView *view, const char *name)
{
    auto *b = view ? view->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
    QVERIFY2(b && b->isVisible() && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Chooses, among the candidates shown, the record the host booked for this write.
void chooseOurs(QWidget *page, const Json &ours)
{
    WriteCheckView *view = checkView(page);
    QVERIFY(view);
    const std::vector<Json> &candidates = view->candidates();
    int row = -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const QString id = outcome::idField(candidates[i]);
        if ((!id.isEmpty() && id == outcome::idField(ours)) || (id.isEmpty() && candidates[i] == ours))
            row = int(i);
    }
    QVERIFY2(row >= 0, "the write's own record is among the candidates");
    view->candidateList()->setCurrentRow(row);
    click(view, "thisIsIt");
}

bool toldDone()
{
    for (const QString &text : MessageBar::history())
        if (text.startsWith(QLatin1String("The connection dropped, but")))
            return true;
    return false;
}

bool toldAsFailed()
{
    const QStringList texts = MessageBar::history();
    const QList<MessageBar::Kind> kinds = MessageBar::kindHistory();
    // An outcome not known is neither failed nor done: never on the error bar either.
    const QStringList unknown{outcome::notFoundYetText(), outcome::chooseText(), outcome::lookFailedText()};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].startsWith(QLatin1String("Error")) || texts[i].contains(QLatin1String("Exception")))
            return true;
        if (i < kinds.size() && kinds[i] == MessageBar::Kind::Error && unknown.contains(texts[i]))
            return true;
    }
    return false;
}
} // namespace

// A driver whose page cannot be left and opened again on the same write (its reopening is skipped).
bool noReopen(const Driver &driver)
{
    return std::find(driver.skip.begin(), driver.skip.end(), Mode::LeftAndReopened) != driver.skip.end();
}

class WriteModesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Scene> m_scene;

    int arrivals(const Driver &d)
    {
        // Requests to a path the look also reads are told apart by the driver.
        int n = 0;
        for (const testkit::RecordedRequest &r : m_scene->api().requests(d.writePath)) {
            const Json body = r.json.value_or(Json::object());
            n += d.isWrite ? d.isWrite(body) : !(d.isRead && d.isRead(body));
        }
        return n;
    }

    void leave(const Driver &d, QWidget *page)
    {
        if (d.leave)
            d.leave(*m_scene, page);
        m_scene->backToStart();
        QTRY_COMPARE(m_scene->harness().navigator().pages().size(), 1);
    }

    // The page, unresolved: the action withheld and what the look found shown.
    void expectUnresolved(const Driver &d, QWidget *page, WriteCheckView::Shows what)
    {
        if (d.showsUnresolved)
            QTRY_VERIFY2(d.showsUnresolved(*m_scene, page), "the unresolved write is shown");
        else
            QTRY_VERIFY2(shows(page, what), "the unresolved write is shown with what its look found");
        if (d.offered && page)
            QVERIFY2(!d.offered(*m_scene, page), "an unresolved write's action is withheld");
        QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
    }

    void expectDone(const Driver &d, QPointer<QWidget> page)
    {
        QTRY_VERIFY2(toldDone(), qPrintable(MessageBar::history().join(u'|')));
        QVERIFY(!checkView(page));
        QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
        Q_UNUSED(d);
    }

    void expectNotDone(const Driver &d, QWidget *page)
    {
        const QString text = d.decl->kind == outcome::Kind::Set ? outcome::notSavedText() : outcome::notDoneText();
        QTRY_VERIFY2(MessageBar::history().contains(text), qPrintable(MessageBar::history().join(u'|')));
        if (d.offered && page)
            QTRY_VERIFY2(d.offered(*m_scene, page), "a write known not done may be sent again");
    }

private slots:
    void everyWriteInEveryMode_data()
    {
        QTest::addColumn<int>("driver");
        QTest::addColumn<Mode>("mode");
        const std::vector<Driver> all = drivers();
        // "k/n": only every n-th row from the k-th, so that shards of the table run side by side.
        const QStringList shard = qEnvironmentVariable("TARVEL_WRITE_MODES_SHARD").split(u'/');
        const int shards = shard.size() == 2 ? std::max(1, shard[1].toInt()) : 1;
        const int ours = shard.size() == 2 ? shard[0].toInt() - 1 : 0;
        int row = 0;
        for (size_t i = 0; i < all.size(); ++i)
            for (Mode mode : allModes())
                if (applies(all[i], mode) && row++ % shards == ours)
                    QTest::addRow("%s (%s): %s", all[i].decl->id, qPrintable(all[i].name), qPrintable(modeName(mode)))
                        << int(i) << mode;
    }

    void everyWriteInEveryMode()
    {
        QFETCH(int, driver);
        QFETCH(Mode, mode);
        const Driver d = drivers().at(size_t(driver));
        m_scene = std::make_unique<Scene>();
        m_scene->useBook(d);
        testkit::FakeRecordBook &book = m_scene->book();
        if (d.setUp)
            d.setUp(*m_scene);
        const bool create = d.decl->kind == outcome::Kind::Create;
        using W = testkit::FakeRecordBook::Write;
        switch (mode) {
        case Mode::DroppedBeforeBooking:
            book.setWrite(W::LoseWrite);
            break;
        case Mode::BookedThenDropped:
        case Mode::ColleagueOtherContent:
        case Mode::ColleagueSameContent:
        case Mode::RowsWithoutIds:
            book.setWrite(W::LoseAnswer);
            break;
        case Mode::TimedOutAfterSending:
        case Mode::SlowPressedTwice:
            book.setWrite(W::HoldAnswer);
            break;
        case Mode::LookFailsOnce:
            book.setWrite(W::LoseAnswer);
            book.failReadsAfterWrite(1);
            break;
        case Mode::BaselineFails:
            book.setWrite(W::LoseAnswer);
            break;
        case Mode::BookedAfterTheLook:
            book.setWrite(W::BookLate);
            break;
        case Mode::HostNormalises:
            book.setWrite(W::LoseAnswer);
            book.setNormalises(true, 12);
            book.setMasked(d.masked);
            break;
        case Mode::TimedReload:
        case Mode::LeftAndReopened:
            // Unresolved: a create not found yet; a set or a transition whose look failed.
            book.setWrite(create ? W::LoseWrite : W::LoseAnswer);
            if (!create)
                book.failReadsAfterWrite(1);
            break;
        }
        if (mode == Mode::RowsWithoutIds)
            book.setListsWithoutIds(true);
        if (mode == Mode::ColleagueSameContent)
            book.setOnWrite([&book](const Json &sent) { book.colleagueBooks(sent); });
        if (mode == Mode::ColleagueOtherContent) {
            QVERIFY2(d.otherContent, "a create's driver says what a look-alike of other content is");
            book.setOnWrite([&book, other = d.otherContent](const Json &sent) { book.colleagueBooks(other(sent)); });
        }

        // A page that goes by itself once the write is done (a session opened replaces its page).
        QPointer<QWidget> page = d.open(*m_scene);
        QVERIFY(page);
        MessageBar::clearHistory();
        if (mode == Mode::BaselineFails)
            book.failReads(1);
        d.press(*m_scene, page);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(arrivals(d), 1);

        if (mode == Mode::TimedOutAfterSending)
            QTRY_COMPARE(Http::expireSentRequestsForTests(Http::SentRequests::Writes), 1);
        if (mode == Mode::SlowPressedTwice) {
            // While it is out a second press sends nothing.
            if (d.offered && d.offered(*m_scene, page))
                d.press(*m_scene, page);
            QVERIFY(QTest::qWaitFor([&] { return m_scene->api().answerHeld(testkit::ScriptedReply::json(200, book.answerFor(book.lastBooked()))) == 1; }));
            m_scene->harness().settle();
            QCOMPARE(arrivals(d), 1);
            QVERIFY2(!toldAsFailed(), qPrintable(MessageBar::history().join(u'|')));
            return;
        }
        m_scene->harness().settle();

        if (!d.decl->lookable) {
            expectUnresolved(d, page, WriteCheckView::Shows::SendAgainOnly);
            if (mode == Mode::LeftAndReopened) {
                leave(d, page);
                page = d.open(*m_scene);
                expectUnresolved(d, page, WriteCheckView::Shows::SendAgainOnly);
            }
            QCOMPARE(arrivals(d), 1);
            return;
        }

        switch (mode) {
        case Mode::DroppedBeforeBooking:
            if (create)
                expectUnresolved(d, page, WriteCheckView::Shows::NotFoundYet);
            else
                expectNotDone(d, page);
            break;
        case Mode::BookedThenDropped:
        case Mode::TimedOutAfterSending:
        case Mode::ColleagueOtherContent:
        case Mode::HostNormalises:
        case Mode::RowsWithoutIds:
            expectDone(d, page);
            break;
        case Mode::LookFailsOnce:
            expectUnresolved(d, page, WriteCheckView::Shows::CheckAgain);
            click(checkView(page), "checkAgain");
            m_scene->harness().settle();
            expectDone(d, page);
            break;
        case Mode::BaselineFails:
        case Mode::ColleagueSameContent:
            expectUnresolved(d, page, WriteCheckView::Shows::Candidates);
            if (mode == Mode::ColleagueSameContent && !noReopen(d)) {
                // Left and opened again, the same records are offered to choose among; where the
                // write is kept on disk (the till's tab), the records are not kept with it and one
                // "Check again" reads them again.
                leave(d, page);
                page = d.open(*m_scene);
                QVERIFY(page);
                m_scene->harness().settle();
                const bool keptElsewhere = api::PendingWrites::instance().records(*d.decl).isEmpty();
                QTRY_VERIFY(shows(page, WriteCheckView::Shows::Candidates) || (keptElsewhere && shows(page, WriteCheckView::Shows::CheckAgain)));
                if (shows(page, WriteCheckView::Shows::CheckAgain)) {
                    click(checkView(page), "checkAgain");
                    m_scene->harness().settle();
                }
                expectUnresolved(d, page, WriteCheckView::Shows::Candidates);
            }
            chooseOurs(page, book.lastBooked());
            m_scene->harness().settle();
            expectDone(d, page);
            break;
        case Mode::BookedAfterTheLook:
            if (!create) {
                expectNotDone(d, page);
                break;
            }
            expectUnresolved(d, page, WriteCheckView::Shows::NotFoundYet);
            book.bookLate();
            click(checkView(page), "checkAgain");
            m_scene->harness().settle();
            expectDone(d, page);
            break;
        case Mode::TimedReload:
        case Mode::LeftAndReopened: {
            const auto still = create ? WriteCheckView::Shows::NotFoundYet : WriteCheckView::Shows::CheckAgain;
            expectUnresolved(d, page, still);
            if (mode == Mode::TimedReload) {
                d.reload(*m_scene, page);
            } else {
                leave(d, page);
                page = d.open(*m_scene);
                QVERIFY(page);
            }
            m_scene->harness().settle();
            expectUnresolved(d, page, still);
            break;
        }
        case Mode::SlowPressedTwice:
            break;
        }
        m_scene->harness().settle();
        QCOMPARE(arrivals(d), 1);
    }

    void cleanup()
    {
        if (m_scene)
            m_scene->api().setKeepAlive(false);
        m_scene.reset();
    }

    // Every declared write has its driver: a new write cannot be added without being driven here.
    void everyDeclaredWriteIsDriven()
    {
        QStringList driven;
        for (const Driver &d : drivers())
            driven << QString::fromLatin1(d.decl->id);
        QStringList missing;
        for (const api::WriteDecl *decl : api::declared::all())
            if (!driven.contains(QLatin1String(decl->id)))
                missing << QString::fromLatin1(decl->id);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("declared writes without a driver: ") + missing.join(u", ")));
    }
};

TARVEL_TEST(WriteModesTest)
#include "tst_write_modes.moc"
