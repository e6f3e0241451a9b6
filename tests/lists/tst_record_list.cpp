/*
 * Drives RecordList through its search box, pager, buttons and keys, and checks how it loads,
 * shows and keeps its rows. A test gives the list a loader coroutine and starts it with show() or
 * reload(); the loader answers at once, waits on a Gate, or posts to a fake host. The test then
 * waits for a state or a signal count before it compares, since replies and layout can come
 * through the event loop. Gated loads are numbered in the order they start, so gates and answers
 * must be added beforehand. The card tests measure CardDelegate in a RecordList and in a plain
 * QListView.
 */
#include "testkit/TestRegistry.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"

#include "api/ApiCall.h"
#include "core/AppError.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/ListPager.h"
#include "screens/partials/list/RecordList.h"

#include <algorithm>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <qcoro/qcorosignal.h>

using namespace std::chrono_literals;

// Holds a load back until the test opens it, so the test decides the order replies arrive in.
class Gate : public QObject {
    Q_OBJECT
signals:
    // A signal is not remembered, so it must be emitted after the load has begun to wait; emitted
    // earlier it is lost and the load never ends.
    void opened();
};

namespace {
// Ids count up from `firstId` in the order of the names: people({"Ann", "Bob"}) gives ids 1 and 2,
// and people({"Fay"}, 6) gives id 6.
std::vector<Json> people(std::initializer_list<const char *> names, int firstId = 1)
{
    std::vector<Json> rows;
    for (const char *name : names) {
        Json row = Json::object();
        row["id"] = firstId++;
        row["name"] = name;
        rows.push_back(row);
    }
    return rows;
}

std::vector<list::Column> nameColumn() { return {list::Column::text(QStringLiteral("Name"), "name")}; }

// Every row on one page, any number of them selectable, loading a copy of `rows` at each load.
void showEveryRow(RecordList &list, const std::vector<Json> &rows)
{
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.setPageSizes({0}, 0);
    // A copy each time: the compiler may move a returned reference's target.
    list.setLoader([&rows]() -> QCoro::Task<std::vector<Json>> { co_return std::vector<Json>(rows); });
    // Showing the list starts its first load. The loader keeps a reference to `rows`, so the
    // caller's vector must outlive the list, and editing it changes what the next reload brings.
    list.show();
}

QStringList shownNames(const RecordList &list)
{
    QStringList out;
    for (int r = 0; r < list.model()->rowCount(); ++r)
        out << json::str(list.model()->rowAt(r), "name");
    return out;
}

// Each call waits for its own gate and answers its own rows, or throws when there are none.
struct GatedLoads {
    // Same index as `answers`. Gates are held by pointer because a QObject can be neither copied
    // nor moved when the vector grows.
    std::vector<std::unique_ptr<Gate>> gates;
    // nullopt makes the load throw, while an empty vector is a good answer that has no rows.
    std::vector<std::optional<std::vector<Json>>> answers;
    // Doubles as the index of the next load, so a test must add an answer for each load it starts.
    int calls = 0;
    int finished = 0;  // loads whose gate opened

    void add(std::optional<std::vector<Json>> rows)
    {
        gates.push_back(std::make_unique<Gate>());
        answers.push_back(std::move(rows));
    }
    // The coroutine holds its own copy of the shared pointer in its frame, so gates, answers and
    // counters live until the load ends, even if the list and its loader are gone by then.
    static QCoro::Task<std::vector<Json>> run(std::shared_ptr<GatedLoads> self)
    {
        const size_t call = size_t(self->calls++);
        co_await qCoro(self->gates[call].get(), &Gate::opened);
        // Counted before the throw as well as before the answer, so a failing load is seen to
        // finish too. The list hears of the outcome after this, which is why tests process events
        // once more.
        ++self->finished;
        if (!self->answers[call])
            throw AppError(QStringLiteral("Gate failed"));
        co_return *self->answers[call];
    }
    static RecordList::Loader loader(const std::shared_ptr<GatedLoads> &self)
    {
        return [self] { return run(self); };
    }
};

Json rowsBody(const std::vector<Json> &rows)
{
    Json body = Json::object();
    body["rows"] = Json(rows);
    return body;
}

Json refusal()
{
    Json body = Json::object();
    body["message"] = "Server down";
    return body;
}

QCoro::Task<Json> postForPeople()
{
    return api::post(QStringLiteral("/lists/people"), Json::object(), api::ReplyRules{}, api::Repeatable);
}

QCoro::Task<std::vector<Json>> loadFromHost()
{
    co_return list::takeRows(co_await postForPeople(), "rows");
}
} // namespace

class RecordListTest : public QObject {
    Q_OBJECT
private slots:
    void staleReplyIsDropped()
    {
        auto loads = std::make_shared<GatedLoads>();
        loads->add(people({"Old"}));
        loads->add(people({"New"}));
        RecordList list(nameColumn());
        list.setLoader(GatedLoads::loader(loads));
        list.reload();
        list.reload();
        QCOMPARE(list.state(), RecordList::State::Loading);
        emit loads->gates[1]->opened();
        QTRY_COMPARE(list.state(), RecordList::State::Rows);
        // Made once New is in place, so its count covers what the late Old reply causes and
        // nothing else.
        QSignalSpy loaded(&list, &RecordList::loaded);
        emit loads->gates[0]->opened();
        QTRY_COMPARE(loads->finished, 2);
        // A wait for a count of 0 would pass at once, so the list first gets a turn to handle the
        // late reply.
        QCoreApplication::processEvents();
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(shownNames(list), QStringList{QStringLiteral("New")});
    }

    // Passes if both loads can run to their end after the list is deleted, one with rows and one
    // with an exception. `loads` belongs to the test, so it can still be counted.
    void destroyedWhileLoading()
    {
        auto loads = std::make_shared<GatedLoads>();
        loads->add(people({"Late"}));
        loads->add(std::nullopt);
        auto *list = new RecordList(nameColumn());
        list->setLoader(GatedLoads::loader(loads));
        list->reload();
        list->reload();
        delete list;
        emit loads->gates[0]->opened();
        emit loads->gates[1]->opened();  // the failing one must not touch the list either
        QTRY_COMPARE(loads->finished, 2);
        QCoreApplication::processEvents();
    }

    // The host gives the scripted replies for a path in turn: the first load gets the 500, the
    // retry the 200.
    void errorShowsRetryThatReloads()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-1"));
        testkit::FakeApiHost host;
        QVERIFY(host.start());
        host.reply(QStringLiteral("/lists/people"), testkit::ScriptedReply::json(500, refusal()));
        host.reply(QStringLiteral("/lists/people"), testkit::ScriptedReply::json(200, rowsBody(people({"Ann", "Bob"}))));
        RecordList list(nameColumn());
        list.setLoader(loadFromHost);
        list.show();  // the first show loads
        QTRY_COMPARE(list.state(), RecordList::State::Error);
        QCOMPARE(list.errorText(), QStringLiteral("Exception: Server down"));
        QVERIFY(list.retryButton()->isVisible());

        QTest::mouseClick(list.retryButton(), Qt::LeftButton);
        QTRY_COMPARE(list.state(), RecordList::State::Rows);
        QCOMPARE(shownNames(list), (QStringList{"Ann", "Bob"}));
        // One request for the first load and one for the click: the failed call is not repeated by
        // itself, though it is marked Repeatable.
        QCOMPARE(host.requests(QStringLiteral("/lists/people")).size(), 2);
    }

    // Two ways to be empty: a load without rows shows the text and button given to setEmptyState,
    // while a search that finds nothing has its own text and no button.
    void emptyAndNoMatchStates()
    {
        auto loads = std::make_shared<GatedLoads>();
        loads->add(std::vector<Json>{});
        loads->add(people({"Ann"}));
        RecordList list(nameColumn());
        int added = 0;
        list.setEmptyState(QStringLiteral("No partners yet"), QStringLiteral("Add partner"), [&added] { ++added; });
        list.setLoader(GatedLoads::loader(loads));
        list.show();
        emit loads->gates[0]->opened();
        QTRY_COMPARE(list.state(), RecordList::State::Empty);
        QCOMPARE(list.emptyText(), QStringLiteral("No partners yet"));
        QTest::mouseClick(list.emptyActionButton(), Qt::LeftButton);
        QCOMPARE(added, 1);

        list.reload();
        emit loads->gates[1]->opened();
        QTRY_COMPARE(list.state(), RecordList::State::Rows);
        list.searchBox()->setText(QStringLiteral("zed"));
        // Return applies the search without the typing delay, so the state can be compared
        // straight away.
        QTest::keyClick(list.searchBox(), Qt::Key_Return);
        QCOMPARE(list.state(), RecordList::State::Empty);
        QCOMPARE(list.emptyText(), QStringLiteral("No matching records"));
        QVERIFY(!list.emptyActionButton()->isVisible());
    }

    void searchWaitsForTypingToPause()
    {
        RecordList list(nameColumn());
        list.setSearchDelay(30ms);
        list.setLoader([rows = people({"Anna", "Bob", "Hannah"})]() -> QCoro::Task<std::vector<Json>> { co_return rows; });
        list.show();
        QTRY_COMPARE(list.state(), RecordList::State::Rows);
        QSignalSpy pages(list.model(), &RecordTableModel::pageChanged);
        list.searchBox()->setFocus();
        QTest::keyClicks(list.searchBox(), QStringLiteral("ANN"));
        QCOMPARE(list.model()->filteredCount(), 3);  // nothing applied while typing
        // The search ignores case, so ANN finds Anna and Hannah and leaves out Bob.
        QTRY_COMPARE(list.model()->filteredCount(), 2);
        QCOMPARE(pages.count(), 1);
        QCOMPARE(shownNames(list), (QStringList{"Anna", "Hannah"}));
    }

    void pagerAndPeriodicReloadKeepPlaceAndSelection()
    {
        int calls = 0;
        RecordList list(nameColumn());
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Five rows, two to a page: pages of 2, 2 and 1, with Cy and Dee on the second.
        list.setPageSizes({2, 5}, 2);
        list.setLoader([&calls, rows = people({"Ann", "Bob", "Cy", "Dee", "Eve"})]() -> QCoro::Task<std::vector<Json>> {
            ++calls;
            co_return rows;
        });
        list.show();
        QTRY_COMPARE(list.state(), RecordList::State::Rows);
        QCOMPARE(list.pager()->pageText(), QStringLiteral("Page 1 of 3"));
        QTest::mouseClick(list.pager()->nextButton(), Qt::LeftButton);
        QCOMPARE(list.pager()->pageText(), QStringLiteral("Page 2 of 3"));
        QCOMPARE(shownNames(list), (QStringList{"Cy", "Dee"}));
        // The index is the place on the page shown: row 1 of page 2 is Dee.
        list.view()->selectionModel()->select(list.model()->index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(list.selectedRows().size(), size_t(1));

        QSignalSpy loaded(&list, &RecordList::loaded);
        list.setReloadInterval(20ms);
        QVERIFY(list.isReloadScheduled());
        // The timer may fire more than once before the checks run, so this and the count of calls
        // are lower limits.
        QTRY_VERIFY(loaded.count() >= 1);
        QVERIFY(calls >= 2);
        QCOMPARE(list.pager()->pageText(), QStringLiteral("Page 2 of 3"));
        const std::vector<Json> selected = list.selectedRows();
        QCOMPARE(selected.size(), size_t(1));
        QCOMPARE(json::str(selected.front(), "name"), QStringLiteral("Dee"));

        list.hide();
        QVERIFY(!list.isReloadScheduled());
    }

    void keyboardReachAndActivation()
    {
        RecordList list(nameColumn());
        auto *kind = new QComboBox;
        kind->setAccessibleName(QStringLiteral("Kind"));
        list.addFilterWidget(kind);
        // One row to a page leaves a second page to go to. The chain below takes enabled widgets
        // alone, so the Next button must be usable.
        list.setPageSizes({1, 10}, 1);
        list.setLoader([rows = people({"Ann", "Bob"})]() -> QCoro::Task<std::vector<Json>> { co_return rows; });
        list.show();
        QTRY_COMPARE(list.state(), RecordList::State::Rows);

        // Tab from the search box reaches the filter, the rows and the pager, in that order.
        QList<QWidget *> chain;
        // The focus chain is a ring through the whole window, so the walk ends when it is back at
        // the search box.
        for (QWidget *w = list.searchBox()->nextInFocusChain(); w != list.searchBox(); w = w->nextInFocusChain())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                chain << w;
        const qsizetype filter = chain.indexOf(kind), rows = chain.indexOf(list.view()),
                        next = chain.indexOf(list.pager()->nextButton()),
                        size = chain.indexOf(list.pager()->pageSizeBox());
        // indexOf gives -1 for a widget that Tab does not reach. With `filter` at 0 or more and
        // each place above the one before, the others cannot be -1 either.
        QVERIFY(filter >= 0 && filter < rows && rows < next && next < size);
        for (QWidget *w : chain)
            QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());

        QSignalSpy activated(&list, &RecordList::rowActivated);
        list.view()->setFocus();
        list.view()->setCurrentIndex(list.model()->index(0, 0));
        QTest::keyClick(list.view(), Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(json::str(activated.first().first().value<Json>(), "name"), QStringLiteral("Ann"));
    }

    void cardsPaintFromTheRow()
    {
        // Declared before the list so that it outlives it: the list's delegate writes here while
        // painting.
        QStringList painted;
        RecordList list(nameColumn(), RecordList::Presentation::Cards);
        list.setCardDelegate(new CardDelegate([&painted](const CardDelegate::Card &card) {
            painted << json::str(card.row, "name");
            card.painter->drawText(card.content, Qt::AlignLeft | Qt::AlignVCenter, json::str(card.row, "name"));
        }, 24));
        list.setLoader([rows = people({"Ann", "Bob"})]() -> QCoro::Task<std::vector<Json>> { co_return rows; });
        list.resize(400, 300);
        list.show();
        QTRY_COMPARE(list.state(), RecordList::State::Rows);
        // grab() renders the list into a pixmap, which calls the paint function now. A card may be
        // painted more than once, so the names are looked up, not counted.
        list.grab();
        QVERIFY(painted.contains(QStringLiteral("Ann")) && painted.contains(QStringLiteral("Bob")));
        const QRect card = list.view()->visualRect(list.model()->index(0, 0));
        QCOMPARE(card.height(), 24 + 2 * (CardDelegate::margin + CardDelegate::padding));
        QVERIFY(card.width() >= list.view()->viewport()->width() - 2);

    }

    // A card whose height follows the list's width (its figures in one column when narrow) is
    // laid out again when only the width changes.
    void cardsFollowTheListsWidth()
    {
        RecordList list(nameColumn(), RecordList::Presentation::Cards);
        auto *delegate = new CardDelegate([](const CardDelegate::Card &) {}, 24);
        delegate->setHeightForWidth([](int width) { return width < 500 ? 60 : 24; });
        list.setCardDelegate(delegate);
        list.setLoader([rows = people({"Ann", "Bob"})]() -> QCoro::Task<std::vector<Json>> { co_return rows; });
        list.resize(900, 400);
        list.show();
        QTRY_COMPARE(list.state(), RecordList::State::Rows);
        const int frame = 2 * (CardDelegate::margin + CardDelegate::padding);
        const auto card = [&list] { return list.view()->visualRect(list.model()->index(1, 0)); };
        QTRY_COMPARE(card().height(), 24 + frame);
        for (const auto &[width, height] : {std::pair{300, 60}, std::pair{900, 24}}) {
            list.resize(width, 400);
            QTRY_COMPARE(card().width(), list.view()->viewport()->width());
            QTRY_COMPARE(card().height(), height + frame);
        }
    }

    // Every row selected stays selected through a reload, as one range (not a range per row),
    // and rows that went away drop out of it.
    void reloadKeepsAWholeSelectionAsOneRange()
    {
        std::vector<Json> rows;
        for (int i = 0; i < 500; ++i)
            rows.push_back(people({"Someone"}, i + 1).front());
        RecordList list(nameColumn());
        showEveryRow(list, rows);
        QTRY_COMPARE(list.state(), RecordList::State::Rows);
        list.view()->selectAll();
        QCOMPARE(list.selectedRows().size(), size_t(500));

        QSignalSpy loaded(&list, &RecordList::loaded);
        list.reload();
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(list.selectedRows().size(), size_t(500));
        // The size of a QItemSelection is its number of ranges, not of rows.
        QCOMPARE(list.view()->selectionModel()->selection().size(), 1);

        rows.erase(rows.begin() + 100);  // id 101 is gone: two runs remain
        list.reload();
        QTRY_COMPARE(loaded.count(), 2);
        // Ids 1 to 100 lie at rows 0 to 99 and ids 102 to 500 at rows 100 to 498, so the selection
        // has no gap.
        QCOMPARE(list.selectedRows().size(), size_t(499));
        QCOMPARE(list.view()->selectionModel()->selection().size(), 1);  // the rows still follow on
    }

    // The selection follows the ids, not the places: rows that come back in another order, or
    // with an id sent as text where it was a number, stay selected; one that went away drops out.
    void reloadFollowsTheIdsInAnyOrderAndForm()
    {
        std::vector<Json> rows = people({"Ann", "Bob", "Cy", "Dee", "Eve"});
        RecordList list(nameColumn());
        showEveryRow(list, rows);
        QTRY_COMPARE(list.state(), RecordList::State::Rows);
        for (int row : {1, 2, 4})  // Bob, Cy, Eve
            list.view()->selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // A search in between keeps the rows and their ids.
        list.searchBox()->setText(QStringLiteral("e"));
        list.searchBox()->clear();

        std::reverse(rows.begin(), rows.end());  // Eve, Dee, Cy, Bob, Ann
        rows[0]["id"] = "5";                     // Eve's id as text
        rows.erase(rows.begin() + 3);            // Bob is gone
        rows.push_back(people({"Fay"}, 6).front());
        QSignalSpy loaded(&list, &RecordList::loaded);
        list.reload();
        QTRY_COMPARE(loaded.count(), 1);
        // The rows are now Eve, Dee, Cy, Ann, Fay. Keeping the old places 1, 2 and 4 would select
        // Dee, Cy and Fay; the ids 2, 3 and 5 give Eve and Cy, in the order shown.
        QStringList selected;
        for (const Json &row : list.selectedRows())
            selected << json::str(row, "name");
        QCOMPARE(selected, (QStringList{"Eve", "Cy"}));
    }

    // Cards take the list's width whatever the list does: no sideways scrolling at 400 or
    // 1200 px, with the vertical scroll bar or without it, after any resize.
    void cardsFollowTheListWidth()
    {
        QListView view;
        RecordTableModel model(nameColumn());
        model.setPageSize(0);
        // Twelve cards of at least 40 px each need 480 px or more in a view 300 px high, so the
        // vertical scroll bar must appear at each width.
        model.setRows(people({"Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jo", "Kai", "Lu"}));
        view.setModel(&model);
        // setItemDelegate does not take ownership; the view given as parent deletes the delegate.
        view.setItemDelegate(new CardDelegate([](const CardDelegate::Card &) {}, 40, &view));
        for (int width : {400, 1200, 400}) {
            view.resize(width, 300);
            view.show();
            QTRY_VERIFY(view.verticalScrollBar()->isVisible());
            QTRY_VERIFY(view.visualRect(model.index(0, 0)).width() == view.viewport()->width());
            QVERIFY(!view.horizontalScrollBar()->isVisible());
            // A hidden bar could still have room to scroll; a maximum of 0 shows that there is
            // none.
            QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        }
    }
};
TARVEL_TEST(RecordListTest)

#include "tst_record_list.moc"
