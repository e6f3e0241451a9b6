// The calendar page against the fake host: the load, the search, markers and agenda, the day
// sheet, marking a task done with its celebration, cancelled rescheduling, and the reload after
// a form closes.
#include "screens/calendar/MeetingFormPage.h"
#include "testkit/Wait.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/ScreenReaderActions.h"
#include "testkit/TestRegistry.h"
#include "CalendarSamples.h"

#include "app/Navigator.h"
#include "core/Preferences.h"
#include "api/crm/Calendar.h"
#include "screens/calendar/CalendarManagementPage.h"
#include "screens/calendar/MonthGrid.h"
#include "screens/calendar/TaskFormPage.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QLineEdit>
#include <QTest>

using testkit::ScriptedReply;

// Declared here by hand; init() passes it to the harness so that open() can reach the page by its
// route.
void registerCalendarRoutes(RouteTable &table);

using testkit::openDialog;

namespace {
// Loads and changes share this path and differ only in the body, which is why the handler and the
// counts below have to look at the action.
const QString kCalendarPagePath = QStringLiteral("/crm/calendar/");

// What a screen reader is offered on a card.
QStringList cardActions(CalendarItemView *list, int row)
{
    // Cards are children of the list's accessible interface, addressed by row. A missing interface
    // or card gives an empty list, so a comparison fails instead of following a null pointer.
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface *card = view ? view->child(row) : nullptr;
    return card && card->actionInterface() ? card->actionInterface()->actionNames() : QStringList();
}

// Works for the page's own lists of items and for those of a view's model alike, since it only
// walks over them. The order is kept, so the tests can check sorting as well.
template <typename Items>
QStringList titles(const Items &items)
{
    QStringList result;
    for (const Json &i : items)
        result << json::str(i, "title");
    return result;
}

} // namespace

// The tests open the page with open(), act on it through its widgets or methods, then check the
// request log, the MessageBar and the lists. Because loads and changes have separate scripted
// answers, a change can succeed or vanish while the load after it fails, and the other way round.
class CalendarPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    ScriptedReply m_load;    // what a load answers
    ScriptedReply m_change;  // what every other calendar request answers

    // Returns once the first load is over, whether it worked or failed, so a test can take loads()
    // as its starting count. Null if the route opened some other page.
    CalendarManagementPage *open()
    {
        auto *page = qobject_cast<CalendarManagementPage *>(m_harness->open(QStringLiteral("/sales/calendar")));
        if (page)
            testkit::waitFor([page] { return !page->isLoading(); }, "the page never finished loading", 10000);
        return page;
    }
    // Counts the whole traffic on the calendar path, changes included: a change followed by a
    // reload adds two, a refused change adds one.
    int loads() { return int(m_harness->api().requests(kCalendarPagePath).size()); }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        // Without this route the harness could not open "/sales/calendar".
        options.routes = {registerCalendarRoutes};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
        MessageBar::clearHistory();
        m_load = ScriptedReply::json(200, samples::week());
        m_change = ScriptedReply::json(200, Json::object());
        // Both replies are read as each request arrives, so a test may assign m_load or m_change
        // at any point. A request without a JSON body gets m_change.
        m_harness->api().handle(kCalendarPagePath, [this](const testkit::RecordedRequest &r) {
            return r.json && json::str(*r.json, "action") == QLatin1String("get_calendar_details") ? m_load : m_change;
        });
        // Partners have a path of their own, so fetching them does not disturb loads().
        m_harness->api().reply(QStringLiteral("/crm/partners"), ScriptedReply::json(200, samples::partners()));
    }

    void cleanup() { m_harness.reset(); }

    void loadsOnceAndShowsTodaysAgendaAndMarkers()
    {
        CalendarManagementPage *page = open();
        QVERIFY(page);
        // Compared as raw bytes, which also fixes the order of the keys and of the three kinds
        // asked for.
        QCOMPARE(m_harness->api().requests(kCalendarPagePath).first().body,
                 QByteArray("{\"action\":\"get_calendar_details\",\"org_id\":\"9\",\"myuser\":\"4\","
                            "\"types\":[\"Meeting\",\"Task\",\"Reminder\"],\"include_partners\":true}"));
        QCOMPARE(json::dump(*m_harness->api().requests(QStringLiteral("/crm/partners")).first().json),
                 QByteArray("{\"org_id\":\"9\",\"search_key\":\"\",\"filter\":\"all\",\"userid\":\"4\"}"));
        // Tasks, meetings, reminders; the lower-case kind shows nowhere.
        QCOMPARE(titles(page->agenda()->itemModel()->items()), QStringList({"Call the bank", "Budget review", "Pay rent"}));
        // The reply gives reminder, meeting, task, but markers and agenda go task, meeting,
        // reminder. The kind decides and not the hour: "Call the bank" at 11:00 stands before "Pay
        // rent" at 08:00.
        QCOMPARE(calendar::markersByDay(page->items()).value(QDate::currentDate()),
                 QList<calendar::Kind>({calendar::Kind::Task, calendar::Kind::Meeting, calendar::Kind::Reminder}));
        QCOMPARE(page->selectedDay().date(), QDate::currentDate());
        // The tab opens on today, so tomorrow's "File receipts" is loaded but not listed.
        QCOMPARE(titles(page->tasksList()->itemModel()->items()), QStringList{"Call the bank"});
        // open() waits for the calendar load only, so the partners may still be on their way and
        // have to be waited for.
        QTRY_COMPARE(page->partners().size(), 1);
    }

    // The search narrows the filtered lists and the day sheet, while the agenda keeps its three
    // rows. Closing the search drops its text.
    void searchKeepsKindWordsAndMarkersIgnoreIt()
    {
        CalendarManagementPage *page = open();
        page->toggleSearch();
        QVERIFY(!page->searchFields().first()->isHidden());
        // Text typed into one of the search fields becomes the search text of the whole page.
        page->searchFields().at(1)->setText(QStringLiteral("meet"));
        QCOMPARE(page->searchText(), QStringLiteral("meet"));
        // Neither the title nor the description of this meeting contains "meet"; it is found
        // through its kind, "Meeting".
        QCOMPARE(titles(page->filteredItems().meetings), QStringList{"Budget review"});
        QCOMPARE(titles(page->filteredItems().tasks), QStringList{"Call the bank"});  // "meeting" in its description
        QVERIFY(page->filteredItems().reminders.empty());
        // The search leaves two of today's three items, so a count of three shows that the agenda
        // is not filtered.
        QCOMPARE(page->agenda()->itemModel()->rowCount(), 3);

        page->_showDayDetailsModal(QDate::currentDate());
        QTRY_VERIFY(page->daySheet() && page->daySheet()->isVisible());
        // Unlike the agenda, the sheet follows the search: "Pay rent" is missing from it.
        QCOMPARE(titles(page->daySheetList()->itemModel()->items()), QStringList({"Call the bank", "Budget review"}));
        page->daySheet()->close();

        // Hiding the search also empties it; otherwise the lists would stay narrowed with no field
        // in sight to show why.
        page->toggleSearch();
        QCOMPARE(page->searchText(), QString());
        QCOMPARE(page->filteredItems().reminders.size(), size_t(1));
    }

    void tappingADayOpensItsSheetEveryTime()
    {
        CalendarManagementPage *page = open();
        MonthGrid *grid = page->monthGrid();
        const QDate today = QDate::currentDate();
        // The grid is clicked at the centre of the day's rectangle, as the cells are not widgets
        // of their own.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(today).center());
        QTRY_VERIFY(page->daySheet() && page->daySheet()->isVisible());
        page->daySheet()->close();
        // The sheet goes some time after close(). Waiting until it is gone makes sure that the
        // next check sees a new sheet and not the old one.
        QTRY_VERIFY(!page->daySheet());
        // The day is already selected, so this click changes no selection; the sheet must open on
        // the click itself.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(today).center());
        QTRY_VERIFY(page->daySheet() && page->daySheet()->isVisible());
        // The selected day is kept as midnight of that date, whatever the time of the click.
        QCOMPARE(page->selectedDay(), QDateTime(today, QTime(0, 0)));
    }

    // A screen reader hears each day of the grid (its date, today, the kinds of items it holds),
    // which one is selected, and presses a day as a click does.
    void aScreenReaderHearsAndPressesTheGridsDays()
    {
        CalendarManagementPage *page = open();
        MonthGrid *grid = page->monthGrid();
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(spoken);
        const QDate today = QDate::currentDate();
        // The grid's days in the order of its accessible cells; the loop pairs the two lists one
        // by one.
        const QList<QDate> days = grid->visibleDays();
        QAccessibleInterface *todayCell = nullptr;
        QAccessibleInterface *otherCell = nullptr;
        QDate other;
        int shown = 0;
        // Two counters run here: i goes over all accessible children, header buttons included,
        // while shown counts day cells only and picks the matching date.
        for (int i = 0; i < spoken->childCount(); ++i) {
            QAccessibleInterface *child = spoken->child(i);
            // A header button is a real widget and so has a QObject behind it; a day cell has
            // none, which is how the two are told apart.
            if (!child || child->object())
                continue;  // the header's buttons
            // value() gives an invalid date past the end instead of failing hard, so surplus cells
            // show up as a failed check.
            const QDate day = days.value(shown++);
            QCOMPARE(child->role(), QAccessible::Button);
            QVERIFY2(child->text(QAccessible::Name).startsWith(QLocale().toString(day, QStringLiteral("dddd, d MMMM yyyy"))),
                     qPrintable(child->text(QAccessible::Name)));
            // Asking the parent for the child's index must give back i itself, with the header
            // buttons counted in, or a screen reader would lose its place in the grid.
            QCOMPARE(spoken->indexOfChild(child), i);
            if (day == today)
                todayCell = child;
            else if (!otherCell && day.month() == today.month()) {
                // Takes the first day of this month that is not today, for instance the 2nd when
                // today is the 1st.
                otherCell = child;
                other = day;
            }
        }
        // Catches days that have no cell, which the loop alone would not notice.
        QCOMPARE(shown, int(days.size()));
        QVERIFY(todayCell && otherCell);
        // Today holds a task, a meeting and a reminder, and is selected.
        QVERIFY2(todayCell->text(QAccessible::Name).endsWith(QStringLiteral(", today, tasks, meetings, reminders")),
                 qPrintable(todayCell->text(QAccessible::Name)));
        QVERIFY(todayCell->state().selected);
        QVERIFY(!otherCell->state().selected);
        QCOMPARE(otherCell->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // Pressing selects at once, so the selection is checked without waiting; only the sheet
        // needs time to open.
        otherCell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(page->selectedDay().date(), other);
        QVERIFY(otherCell->state().selected);
        // The same interface is asked again after the press: its state is worked out anew, so the
        // old day must no longer count as selected.
        QVERIFY(!todayCell->state().selected);
        QTRY_VERIFY(page->daySheet() && page->daySheet()->isVisible());
    }

    // The day sheet's Add makes way for the meeting form, which takes what is typed; the sheet
    // comes back, with the reloaded day, once the form closes.
    void theDaySheetsAddOpensAFormThatTakesInput()
    {
        CalendarManagementPage *page = open();
        page->_showDayDetailsModal(QDate::currentDate());
        QTRY_VERIFY(page->daySheet() && page->daySheet()->isVisible());
        QToolButton *add = nullptr;
        // The button is looked up by the name a screen reader hears; the pointer stays null if the
        // sheet has no such button.
        for (auto *b : page->daySheet()->findChildren<QToolButton *>())
            if (b->accessibleName() == QLatin1String("Add"))
                add = b;
        QVERIFY(add);
        // Taken before the click, so that the reload at the end is measured against a count from
        // before the form opened.
        const int before = loads();
        QTest::mouseClick(add, Qt::LeftButton);
        auto *form = qobject_cast<MeetingFormPage *>(m_harness->currentPage());
        // Each try looks up the current page again and assigns it, since the form may not be there
        // yet right after the click. The outer parentheses keep the assignment a single macro
        // argument and condition.
        QTRY_VERIFY((form = qobject_cast<MeetingFormPage *>(m_harness->currentPage())));
        // The sheet may be hidden or destroyed by now; both count as out of the way.
        QTRY_VERIFY(!page->daySheet() || !page->daySheet()->isVisible());
        // A modal dialog left open would block the mouse and keyboard for the form beneath it.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        form->subjectField()->setFocus();
        QTest::keyClicks(form->subjectField(), QStringLiteral("Site visit"));
        QCOMPARE(form->subjectField()->text(), QStringLiteral("Site visit"));

        // The form is left without saving, and still the sheet comes back and the calendar is read
        // again.
        m_harness->navigator().pop();
        QTRY_VERIFY(page->daySheet() && page->daySheet()->isVisible());
        QTRY_VERIFY(loads() > before);
    }

    void markingTodaysTaskDoneCelebratesThenReloads()
    {
        CalendarManagementPage *page = open();
        const int before = loads();
        Json done = Json::object();
        // One of two answers the tests use for success; the others carry a status of "success"
        // instead.
        done["updated"] = true;
        m_change = ScriptedReply::json(200, done);
        // The first task in the list is today's, which brings the celebration; the last is
        // tomorrow's, which does not.
        page->_markTaskDone(page->items().tasks.front());
        QTRY_VERIFY(page->overlay());
        // The overlay takes the place of the plain message, so that text must not appear beside
        // it.
        QVERIFY(!MessageBar::history().contains(QStringLiteral("Marked as done")));
        // Two more requests are the change itself and the reload after it.
        QTRY_VERIFY(loads() >= before + 2);  // the reload runs while the overlay shows
        QTRY_VERIFY_WITH_TIMEOUT(!page->overlay(), 5000);
        // The message follows the overlay, so it is looked for only once the overlay has gone.
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Nice! Task completed"));
        // The log counts from zero, so with one request before the change, before is 1 and at(1)
        // is the change.
        QCOMPARE(json::str(*m_harness->api().requests(kCalendarPagePath).at(before).json, "task_action"), QStringLiteral("done"));
    }

    // A task card's Mark Done button and a swipe across the card, both answered with a refusal:
    // the error shows and the card is still there, unchanged.
    void refusedMarkDoneByButtonOrSwipeKeepsTheCard()
    {
        CalendarManagementPage *page = open();
        // Tab 1 holds the tasks. The list must be visible and filled before its rows have
        // rectangles that can be clicked.
        page->tabBar()->setCurrentIndex(1);
        CalendarItemView *list = page->tasksList();
        QTRY_VERIFY(list->isVisible() && list->itemModel()->rowCount() > 0);
        m_change = ScriptedReply::json(500, samples::message("Task is locked"));
        // The titles before any attempt; both refusals must leave the list equal to this.
        const QStringList shown = titles(list->itemModel()->items());

        // The button is part of the card's drawing, so the click goes to the viewport at the place
        // the list reports for it.
        const QRect button = list->actionRect(0, ItemAction::MarkDone);
        QVERIFY(!button.isEmpty());
        MessageBar::clearHistory();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
        QTRY_VERIFY(MessageBar::lastText().startsWith(QLatin1String("Error: ")));
        QVERIFY(m_harness->settle());
        QCOMPARE(titles(list->itemModel()->items()), shown);

        const QRect card = list->visualRect(list->itemModel()->index(0));
        // Without this the error from the button would satisfy the wait for the error from the
        // swipe.
        MessageBar::clearHistory();
        // The swipe goes from right to left: pressed 10 pixels inside the right edge, released 5
        // pixels inside the left one, at the same height.
        const QPoint from(card.right() - 10, card.center().y());
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(card.left() + 5, card.center().y()));
        QTRY_VERIFY(MessageBar::lastText().startsWith(QLatin1String("Error: ")));
        QVERIFY(m_harness->settle());
        QCOMPARE(titles(list->itemModel()->items()), shown);
    }

    // Marked done from its card, the answer dropped and the look failing: the card offers only to
    // be opened (its form shows the change), and neither its buttons, keys nor a swipe send it
    // again. Found done, the task is listed done.
    void aCardWhoseMarkIsUnknownOffersOnlyToOpen()
    {
        CalendarManagementPage *page = open();
        page->tabBar()->setCurrentIndex(1);
        CalendarItemView *list = page->tasksList();
        QTRY_VERIFY(list->isVisible() && list->itemModel()->rowCount() > 0);
        // Counts the requests that mark something done and leaves out loads; each match adds 1,
        // since a bool counts as 0 or 1.
        const auto marks = [this] {
            int n = 0;
            for (const testkit::RecordedRequest &r : m_harness->api().requests(kCalendarPagePath))
                n += r.json && json::str(*r.json, "task_action") == QLatin1String("done");
            return n;
        };
        // With the answer dropped, the page cannot tell whether the host made the change. The 500
        // for the look that follows keeps the question open.
        m_change = ScriptedReply::dropped();
        m_load = ScriptedReply::json(500, samples::message("busy"));
        const QRect button = list->actionRect(0, ItemAction::MarkDone);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
        QTRY_COMPARE(marks(), 1);
        // The mark being sent is not enough to go on: the task has to be recorded as unresolved
        // first, which comes only after the answer is lost.
        QTRY_VERIFY(api::crm::itemUnresolved(json::at(list->itemModel()->item(0), "id")));
        QVERIFY(m_harness->settle());
        QCOMPARE(list->actionsOf(0), QList<ItemAction>{ItemAction::Open});
        // An empty rectangle means that the button is not on the card, so there is no place to
        // click.
        QVERIFY(list->actionRect(0, ItemAction::MarkDone).isEmpty());
        QCOMPARE(cardActions(list, 0), QStringList{QAccessibleActionInterface::pressAction()});
        // The helper must report failure: the action is refused to a screen reader as well, not
        // just left off the list of names.
        QVERIFY(!testkit::takeAccessibleAction(QAccessible::queryAccessibleInterface(list)->child(0), QStringLiteral("Mark Done")));

        // Keys go to the current row of the focused list, so both are set first; otherwise the two
        // presses below would prove nothing.
        list->setCurrentIndex(list->itemModel()->index(0));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_D);
        QTest::keyClick(list, Qt::Key_R);
        const QRect card = list->visualRect(list->itemModel()->index(0));
        // The same swipe that sends a change for an ordinary card.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(card.right() - 10, card.center().y()));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(card.left() + 5, card.center().y()));
        QVERIFY(m_harness->settle());
        // Still the one mark from the first click, after two keys and a swipe.
        QCOMPARE(marks(), 1);
        // Looks for a visible dialog of whatever kind, since one would mean that a key or the
        // swipe had started a change.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!(qobject_cast<QDialog *>(w) && w->isVisible()), "no date picker opens for a card whose change is unknown");
    }

    // A screen reader's "Press" opens a card as a click does, on the agenda, a list tab and the
    // day sheet; a task card's buttons are its further actions, each doing what its button does.
    void aScreenReaderOpensCardsAndTakesTheirActions()
    {
        // Takes the same path as a user of assistive tools: open from the agenda, act on the Tasks
        // tab, open from the day sheet.
        CalendarManagementPage *page = open();
        // The agenda shows this task as well but offers only to open it; the further actions
        // belong to the cards on the list tabs.
        QCOMPARE(cardActions(page->agenda(), 0), QStringList{QAccessibleActionInterface::pressAction()});
        QVERIFY(testkit::pressRowAccessibly(page->agenda(), 0));
        QTRY_VERIFY(qobject_cast<TaskFormPage *>(m_harness->currentPage()));  // "Call the bank"
        m_harness->navigator().pop();
        QTRY_COMPARE(m_harness->currentPage(), page);
        // Leaving the form starts a reload. It has to be over before requests are counted further
        // down.
        QTRY_VERIFY(!page->isLoading());

        page->tabBar()->setCurrentIndex(1);
        CalendarItemView *tasks = page->tasksList();
        QTRY_VERIFY(tasks->isVisible() && tasks->itemModel()->rowCount() > 0);
        QCOMPARE(cardActions(tasks, 0), (QStringList{QAccessibleActionInterface::pressAction(), "Mark Done", "Reschedule"}));
        // The actions depend on the kind of card, and they can be asked for even though the
        // reminders tab is not the one showing.
        QCOMPARE(cardActions(page->remindersList(), 0), (QStringList{QAccessibleActionInterface::pressAction(), "Snooze"}));
        Json done = Json::object();
        done["status"] = "success";
        m_change = ScriptedReply::json(200, done);
        // Taken just before the action, so that the next request in the log, at index before, is
        // the change.
        const int before = loads();
        QVERIFY(testkit::takeAccessibleAction(QAccessible::queryAccessibleInterface(tasks)->child(0), QStringLiteral("Mark Done")));
        QTRY_VERIFY(loads() > before);
        QCOMPARE(json::str(*m_harness->api().requests(kCalendarPagePath).at(before).json, "task_action"), QStringLiteral("done"));
        // Lets the reload after the change finish, so that the sheet opens on a list that is no
        // longer about to be replaced.
        QVERIFY(m_harness->settle());

        page->_showDayDetailsModal(QDate::currentDate());
        QTRY_VERIFY(page->daySheet() && page->daySheet()->isVisible());
        QVERIFY(testkit::pressRowAccessibly(page->daySheetList(), 0));
        QTRY_VERIFY(!page->daySheet() || !page->daySheet()->isVisible());
        // The check takes any of the calendar forms, as it is about the sheet making way for the
        // form and not about which kind opens.
        QTRY_VERIFY(qobject_cast<CalendarFormBase *>(m_harness->currentPage()));
    }

    // A new meeting whose answer never came is its form's own: a second new meeting form opens
    // empty and usable; the first heads the calendar, and its row opens it again in the meeting
    // form with what was sent and what its look found.
    void aMeetingNotKnownYetHeadsTheCalendarAndOpensAgainInItsForm()
    {
        CalendarManagementPage *page = open();
        QVERIFY(page);
        // Only the answer to the save is lost; loads still give the sample week. That week has no
        // "Supplier visit", so the look succeeds and finds nothing, which is shown as NotFoundYet.
        m_change = ScriptedReply::dropped();
        auto *form = new MeetingFormPage(page->partners(), QDateTime(QDate::currentDate(), QTime(10, 0)), std::nullopt);
        m_harness->push(form);
        QTest::keyClicks(form->subjectField(), QStringLiteral("Supplier visit"));
        form->locationField()->setText(QStringLiteral("Dock 3"));
        form->inviteField()->setText(QStringLiteral("ann@example.com"));
        QTest::mouseClick(form->addAddressButton(), Qt::LeftButton);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(form->findChild<WriteCheckView *>() && form->findChild<WriteCheckView *>()->isVisible());
        QCOMPARE(form->findChild<WriteCheckView *>()->shows(), WriteCheckView::Shows::NotFoundYet);
        // Saving again could book the meeting twice while the first attempt is still unknown.
        QVERIFY(!form->saveButton()->isEnabled());

        // Same partners, day and hour as the first form, so the pending meeting must not be picked
        // up merely because the start agrees.
        auto *second = new MeetingFormPage(page->partners(), QDateTime(QDate::currentDate(), QTime(10, 0)), std::nullopt);
        m_harness->push(second);
        QVERIFY(second->subjectField()->text().isEmpty());
        // The view may be missing or just hidden; both mean that the second form has nothing to
        // check.
        QVERIFY(!second->findChild<WriteCheckView *>() || !second->findChild<WriteCheckView *>()->isVisible());
        QTest::keyClicks(second->subjectField(), QStringLiteral("Stock take"));
        QVERIFY(second->saveButton()->isEnabled());
        // The second form lies on top, so it is taken off first; after the other one the calendar
        // is the current page again.
        m_harness->navigator().popPage(second);
        m_harness->navigator().popPage(form);
        QTRY_COMPARE(m_harness->currentPage(), page);

        ClickableFrame *row = nullptr;
        // Found by object name and looked up again on each try, because the row appears some time
        // after the page is back.
        QTRY_VERIFY((row = page->findChild<ClickableFrame *>(QStringLiteral("unresolvedDraft"))) && row->isVisible());
        QVERIFY2(row->accessibleName().startsWith(QStringLiteral("New meeting \u201CSupplier visit\u201D")), qPrintable(row->accessibleName()));
        QTest::mouseClick(row, Qt::LeftButton);
        // The form is current right after the click, so no waiting is needed here.
        auto *again = qobject_cast<MeetingFormPage *>(m_harness->currentPage());
        QVERIFY(again);
        // Subject, location and attendee were typed into the first form and exist nowhere in the
        // loaded week, so they can only come from what was kept of that save.
        QCOMPARE(again->subjectField()->text(), QStringLiteral("Supplier visit"));
        QCOMPARE(again->locationField()->text(), QStringLiteral("Dock 3"));
        QCOMPARE(again->attendees(), Json::array({"ann@example.com"}));
        QTRY_VERIFY(again->findChild<WriteCheckView *>() && again->findChild<WriteCheckView *>()->isVisible());
        QCOMPARE(again->findChild<WriteCheckView *>()->shows(), WriteCheckView::Shows::NotFoundYet);
        // Reopening does not lift the block: the outcome is still unknown, so saving stays off
        // here too.
        QVERIFY(!again->saveButton()->isEnabled());
    }

    // A task of another day gets a plain message and no overlay. A refusal without words is told
    // by its status code.
    void markingAnotherDaysTaskDoneOrFailing()
    {
        CalendarManagementPage *page = open();
        m_change = ScriptedReply::json(200, done200());
        page->_markTaskDone(page->items().tasks.back());  // tomorrow's
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Marked as done"));
        QVERIFY(!page->overlay());
        QVERIFY(m_harness->settle());  // the reload after the change has run

        // Counted only after settle(), so the reload of the successful change is not taken for one
        // caused by the refusal.
        const int before = loads();
        // Refused without words: told by its status, and nothing is looked for.
        m_change = ScriptedReply::json(400, Json::object());
        page->_markTaskDone(page->items().tasks.back());
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error: 400"));
        QVERIFY(m_harness->settle());
        // The one extra request is the refused change itself.
        QCOMPARE(loads(), before + 1);  // no reload
    }

    // Cancelling either picker ends the rescheduling with no request; only when both are accepted
    // does a change go out.
    void cancelledPickersSendNothing()
    {
        CalendarManagementPage *page = open();
        const int before = loads();
        page->_rescheduleTask(page->items().tasks.front());
        auto *date = openDialog<DatePickerDialog>();
        QVERIFY(date);
        date->reject();
        // Gives the page time to go on after the rejection, so that a request sent by mistake
        // would be in the log when it is counted.
        QTest::qWait(20);
        page->_rescheduleTask(page->items().reminders.front());
        date = openDialog<DatePickerDialog>();
        // Accepting the date leads on to the time picker, so the second cancel happens one step
        // later than the first.
        date->accept();
        auto *time = openDialog<TimePickerDialog>();
        QVERIFY(time);
        time->reject();
        QTest::qWait(20);
        // Covers both cancelled attempts, as the count was taken before the first.
        QCOMPARE(loads(), before);

        Json rescheduled = Json::object();
        rescheduled["status"] = "success";
        m_change = ScriptedReply::json(200, rescheduled);
        // The date is accepted as offered, which is the reminder's own day, today; only the time
        // is changed, to 14:30.
        page->_rescheduleTask(page->items().reminders.front());
        openDialog<DatePickerDialog>()->accept();
        auto *picker = openDialog<TimePickerDialog>();
        picker->editor()->setTime(QTime(14, 30));
        picker->accept();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Task rescheduled"));
        const Json body = *m_harness->api().requests(kCalendarPagePath).at(before).json;
        QCOMPARE(json::str(body, "task_action"), QStringLiteral("reschedule"));
        // Id 1 is the reminder "Pay rent": reminders are moved through the same task_action as
        // tasks, and the message speaks of a task too.
        QCOMPARE(json::at(body, "id"), Json(1));
        // The start is sent with milliseconds, though the sample items come without them.
        QCOMPARE(json::str(body, "start_datetime"), samples::at(0, "14:30:00.000"));
    }

    void closingAFormReloads()
    {
        CalendarManagementPage *page = open();
        const int before = loads();
        page->openItem(page->items().tasks.front());
        QTRY_VERIFY(qobject_cast<TaskFormPage *>(m_harness->currentPage()));
        // The form is popped without a save, and still exactly one load follows.
        m_harness->navigator().pop();
        QTRY_COMPARE(loads(), before + 1);
        QTRY_VERIFY(!page->isLoading());
    }

    void anErrorReplyWithoutEventsIsShownAndTheListsStay()
    {
        CalendarManagementPage *page = open();
        m_load = ScriptedReply::json(500, samples::message("Database down"));
        // The first load has filled the lists; this second one fails and must not empty them.
        page->_loadTasksAndEventsForDay();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error loading tasks/events: Exception: Database down"));
        QTRY_VERIFY(!page->isLoading());
        // "Call the bank" and "File receipts" are still there. The item of kind "task" in lower
        // case is not counted.
        QCOMPARE(page->items().tasks.size(), size_t(2));
    }

    // A calendar that never loaded is no empty month, also once the error bar has gone: the
    // failure and "Retry" stand in place of the tabs.
    void firstLoadThatFailsOffersRetry_data()
    {
        // Column names and types must match the QFETCH calls in the test, or the values are not
        // found at run time.
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("500 with a message") << 500 << samples::message("Database down")
                                            << "Error loading tasks/events: Exception: Database down";
        QTest::newRow("200 without the events") << 200 << samples::message("Server busy")
                                                << "Error loading tasks/events: Exception: Unexpected reply from the server";
        // Every plain key gone from each event: none could be placed or opened.
        Json keyless = Json::object();
        // One event is empty and the other has only partners, so neither can be used and the
        // message counts 2.
        keyless["events"] = Json::array({Json::object(), Json{{"partners", Json::array({12})}}});
        QTest::newRow("200 with events that are no items") << 200 << keyless
                                                           << "Error loading tasks/events: 2 event(s) could not be read";
    }
    void firstLoadThatFailsOffersRetry()
    {
        QFETCH(int, status);
        QFETCH(Json, body);
        QFETCH(QString, error);
        // Set before open(), because opening the page starts the first load at once.
        m_load = ScriptedReply::json(status, body);
        CalendarManagementPage *page = open();
        QVERIFY(page);
        auto *failed = page->findChild<LoadFailedView *>();
        QTRY_VERIFY(failed && failed->isVisible());
        QCOMPARE(failed->errorText(), error);
        // With the error bar hidden, the failure has to remain visible in the page itself.
        MessageBar::hideError(page);
        QVERIFY(!page->agenda()->isVisible() && !page->tasksList()->isVisible());

        // The host recovers before the click, so "Retry" gets the full week and the tabs take the
        // place of the failure view.
        m_load = ScriptedReply::json(200, samples::week());
        QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!failed->isVisible());
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->agenda()->isVisible());
        QCOMPARE(page->items().tasks.size(), size_t(2));
    }

    // Events beside one that is no item show, and the one is named, never dropped unsaid.
    void anEventThatIsNoItemIsNamed()
    {
        Json load = samples::week();
        // The week has five events and this makes six. Only the empty one is counted as
        // unreadable; the lower-case kind is not shown but is not named as an error either.
        load["events"].push_back(Json::object());
        m_load = ScriptedReply::json(200, load);
        CalendarManagementPage *page = open();
        QVERIFY(page);
        // The load is already over when open() returns, so the message is checked without waiting.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading tasks/events: 1 event(s) could not be read"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QCOMPARE(titles(page->agenda()->itemModel()->items()), QStringList({"Call the bank", "Budget review", "Pay rent"}));
    }

    void tasksDayStepsByCalendarDay()
    {
        CalendarManagementPage *page = open();
        page->stepTasksDay(1);
        QCOMPARE(page->tasksDay(), QDate::currentDate().addDays(1));
        // Stepping changes what the tab lists, not just its date: tomorrow has one task.
        QCOMPARE(titles(page->tasksList()->itemModel()->items()), QStringList{"File receipts"});
        page->stepTasksDay(-1);
        QCOMPARE(page->tasksDay(), QDate::currentDate());

        // Next to the nights the clocks change in London, each step is one date (24 hours would land
        // on the 31st in March and stay on the 26th in October).
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        // The C library takes over a changed TZ only when tzset() is called, so the variable alone
        // would not switch the zone.
        tzset();
        // 23:30 on the 29th plus 24 hours is 00:30 summer time on the 31st, as the 30th has only
        // 23 hours.
        page->showTasksOf(QDateTime(QDate(2025, 3, 29), QTime(23, 30)));
        page->stepTasksDay(1);
        // Kept and compared after the zone is restored: a failing QCOMPARE leaves the function at
        // once and would leave later tests running on London time.
        const QDate springForward = page->tasksDay();
        // 00:30 summer time plus 24 hours is 23:30 winter time on the same 26th, as that day has
        // 25 hours.
        page->showTasksOf(QDateTime(QDate(2025, 10, 26), QTime(0, 30)));
        page->stepTasksDay(1);
        const QDate fallBack = page->tasksDay();
        // A null value means that TZ was not set at all, which is different from set but empty, so
        // it is removed again instead of being written back.
        if (oldZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldZone);
        tzset();
        QCOMPARE(springForward, QDate(2025, 3, 30));
        QCOMPARE(fallBack, QDate(2025, 10, 27));
    }

private:
    // Not a slot, so QTest does not run it as a test.
    static Json done200()
    {
        Json reply = Json::object();
        reply["status"] = "success";
        return reply;
    }
};
TARVEL_TEST(CalendarPageTest)

#include "tst_calendar_page.moc"
