/*
 * Drives SettingsPage against a fake host and a fake task scheduler and checks what is stored
 * locally, what is sent and what the user is told. openSettings pushes the page and waits until it
 * has loaded; a test then works the controls and compares Preferences, the requests recorded under
 * kUserEdit and the MessageBar history. A chosen language is sent at once, while dark mode and the
 * notification switches stay local until Apply. Several tests follow a save whose answer is late,
 * unreadable or never comes, also after the page has gone. Provider flags, preferences and
 * messages are shared state, so init sets them up before the page is opened.
 */
#include "core/WriteOutcome.h"
#include "testkit/TestRegistry.h"
#include "testkit/FakeApiHost.h"
#include "testkit/FakePlatform.h"
#include "testkit/ScreenReaderActions.h"
#include "MenuFixture.h"
#include "core/Http.h"
#include "core/Preferences.h"
#include "core/QuickActions.h"
#include "screens/home/QuickActionEditor.h"
#include "screens/home/SettingsPage.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "services/NotificationProvider.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

void registerMenuRoutes(RouteTable &table);

using testkit::ScriptedReply;

namespace {
// Both the key under which replies are scripted and the one under which the host's recorded
// requests are looked up.
const QString kUserEdit = QStringLiteral("/organisation/useredit/");
// Shown when the host refuses and its reply has no message text that can be used.
const QString kFailure = QStringLiteral("Your settings could not be sent. Please try again.");
const QString kRecord = QStringLiteral(R"({"label":"New invoice","icon":62832})");

// What the host answers while the page loads. The organisation is a separate part of the reply,
// and the rows for users and accounts need it.
Json linkReply(bool withOrganisation)
{
    Json reply = *json::parse(R"({"user":{"org_id":"7","first_name":"Ann"}})");
    if (withOrganisation)
        reply["organisation"] = *json::parse(R"({"name":"Acme","country":"KE"})");
    return reply;
}

// The provider is a singleton, so flags switched by one test would reach the next. These values,
// all on but e-mail, are also the ones that the Arabic and the reset test expect in the request.
void resetProvider()
{
    NotificationProvider &p = NotificationProvider::instance();
    p.enableInAppNotifications = p.enablePushNotifications = p.enableMessageNotifications = true;
    p.enableSystemNotifications = p.enableSoundNotifications = p.enableVibration = true;
    p.enableEmailNotifications = false;
}

void chooseLanguage(SettingsPage *page, int index)
{
    auto *box = page->findChild<QComboBox *>(QStringLiteral("languageBox"));
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated; QComboBox keeps that signal for a choice by the
    // user. The helper emits it, so the page sees a choice. Index 0 is English, 1 French and 2
    // Arabic.
    emit box->activated(index);
}

// Unfolds the section before looking for the switch. setChecked(true) changes nothing when it is
// already open, so a test can call this several times. The switch carries its preference key as
// object name.
QCheckBox *notificationSwitch(SettingsPage *page, const char *preference)
{
    page->findChild<QToolButton *>(QStringLiteral("notificationsExpander"))->setChecked(true);
    return page->findChild<QCheckBox *>(QLatin1String(preference));
}
}

class SettingsPageTest : public QObject {
    Q_OBJECT
    testkit::FakeApiHost *host = nullptr;
    // Borrowed, like host and root: the test never deletes them, and init fetches them anew each
    // time.
    testkit::FakeTaskScheduler *scheduler = nullptr;
    AppRoot *root = nullptr;
    std::unique_ptr<testkit::PageHarness> m_harness;

    // Returns null when the route is refused, when another page opens or when loading takes longer
    // than five seconds, so callers check the result first. Each call pushes /start and /settings
    // again on top of what is there.
    SettingsPage *openSettings()
    {
        Navigator *nav = root->navigator();
        nav->pushNamed(QStringLiteral("/start"));
        if (!nav->pushNamed(QStringLiteral("/settings")))
            return nullptr;
        auto *page = qobject_cast<SettingsPage *>(nav->currentPage());
        // The organisation and the user arrive with the reply to /users/link/; clicking earlier
        // would test a page that is still half filled.
        if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, 5000))
            return nullptr;
        return page;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options = menutest::options(testkit::SessionStart::SignedIn);
        // The window stays hidden unless a test needs real geometry or painting and calls
        // root->show(). Most checks therefore ask isVisibleTo(page), which does not depend on the
        // window.
        options.show = false;
        m_harness = std::make_unique<testkit::PageHarness>(options);
        Preferences &p = Preferences::instance();
        // These two ids come back in the request body as "org_id" and as the user's "id".
        p.setString(QStringLiteral("org_id"), QStringLiteral("7"));
        p.setString(QStringLiteral("userid"), QStringLiteral("5"));
        resetProvider();
        scheduler = &testkit::installFakeScheduler();
        registerMenuRoutes(RouteTable::instance());
        MessageBar::clearHistory();
        // A failed check in init makes QTest skip the test function, so no test runs with host or
        // root unset.
        QVERIFY(m_harness->started());
        host = &m_harness->api();
        // The default answer for loading; organisationRowsNeedTheOrganisation scripts its own for
        // the same path.
        host->reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, linkReply(true)));
        // Called for its effect only, before root() is read in the next line.
        m_harness->navigator();
        root = m_harness->root();
    }

    void cleanup()
    {
        // The harness goes first; the pointers borrowed from it are cleared right after, so that
        // nothing can use them before the next init.
        m_harness.reset();
        root = nullptr;
        host = nullptr;
        RouteTable::instance().remove(QStringLiteral("/settings"));
        // A divisor of 1 leaves the time-outs at full length, so a shortened one cannot carry over
        // into the next test.
        Timeouts::setDivisorForTests(1);
    }

    void arabicIsStoredAppliedAndSent()
    {
        // Stored before the page opens; otherwise the editor would fill in the default actions.
        // The record has neither route nor action and still has to be sent as it is.
        Preferences::instance().setStringList(QStringLiteral("quick_actions"), {kRecord});
        host->reply(kUserEdit, ScriptedReply::json(200, *json::parse(R"({"message":"Settings saved"})")));
        SettingsPage *page = openSettings();
        QVERIFY(page);
        QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("languageBox"))->currentText(), QStringLiteral("English"));
        QVERIFY(page->organisation());

        chooseLanguage(page, 2);
        // Stored and applied right after the choice, without waiting for the host; only the
        // request itself is waited for below.
        QCOMPARE(Preferences::instance().getString(QStringLiteral("language")), std::optional<QString>(QStringLiteral("ar")));
        QCOMPARE(root->locale().language(), QLocale::Arabic);
        QVERIFY(host->waitForRequest(kUserEdit));
        const auto request = host->requests(kUserEdit).first();
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer test-token"));
        QVERIFY(request.json);
        // quick_actions is a list of strings that each hold JSON. The record is therefore wrapped
        // as a JSON string and dumped, which adds the quotes and escapes that the body must
        // contain.
        const Json expected = *json::parse(QByteArray(R"({"org_id":"7","user":{"id":"5","userlanguage":"ar",)"
            R"("quick_actions":[)") + json::dump(json::from(kRecord)) + QByteArray(R"(],)"
            R"("settings":{"isDarkMode":false,"primaryColor":4280391411,"notifications":{)"
            R"("enableInAppNotifications":true,"enablePushNotifications":true,"enableEmailNotifications":false,)"
            R"("enableMessageNotifications":true,"enableSystemNotifications":true,"enableSoundNotifications":true,)"
            R"("enableVibration":true}}}})"));
        // Compared as text, so the order of the keys counts too.
        QCOMPARE(json::dump(*request.json), json::dump(expected));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Settings saved"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Info);
        // The page keeps the language it opened with.
        QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("applyChangesButton"))->text(), QStringLiteral("Apply changes"));
    }

    // A wheel notch or an arrow key over the closed box must not change and send the language.
    void languageChangesOnAChoiceOnly()
    {
        host->reply(kUserEdit, ScriptedReply::json(200, *json::parse(R"({"message":"Settings saved"})")));
        SettingsPage *page = openSettings();
        QVERIFY(page);
        auto *box = page->findChild<QComboBox *>(QStringLiteral("languageBox"));
        const QPointF centre = QRectF(box->rect()).center();
        // One notch down (-120), sent straight to the box. A plain QComboBox would move on to the
        // next language.
        QWheelEvent notch(centre, box->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &notch);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        // In an ordinary box this letter would jump to "Français".
        QTest::keyClick(box, Qt::Key_F);  // typing does not choose either
        QCOMPARE(box->currentText(), QStringLiteral("English"));
        QCOMPARE(page->languageCode(), QStringLiteral("en"));
        // The preference may never have been written, and a missing one counts as English.
        QCOMPARE(Preferences::instance().getString(QStringLiteral("language")).value_or("en"), QStringLiteral("en"));

        // The arrow key opened the list; a choice made there is stored and sent, once.
        QTRY_VERIFY(box->view()->isVisible());
        // Row 1 is French. Selecting it in the open list and pressing Return is the way a user
        // chooses, and it makes the box emit its own signal.
        box->view()->setCurrentIndex(box->model()->index(1, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        QCOMPARE(box->currentText(), QStringLiteral("Français"));
        QCOMPARE(Preferences::instance().getString(QStringLiteral("language")), std::optional<QString>(QStringLiteral("fr")));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Settings saved"));
        const auto sent = host->requests(kUserEdit);
        // One request in total: the wheel and the keys before sent nothing, and the choice was not
        // sent twice.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].json->at("user").at("userlanguage"), Json("fr"));
    }

    void darkModeIsLocal_data()
    {
        QTest::addColumn<bool>("screenReader");
        QTest::newRow("a click") << false;
        QTest::newRow("a screen reader's toggle") << true;
    }

    void darkModeIsLocal()
    {
        QFETCH(bool, screenReader);
        SettingsPage *page = openSettings();
        QVERIFY(page);
        // The action for applying appears only once something has changed, so it has to be hidden
        // at first for the later check to mean anything.
        QVERIFY(!page->findChild<QToolButton *>(QStringLiteral("applyReloadAction"))->isVisibleTo(page));
        auto *dark = page->findChild<QCheckBox *>(QStringLiteral("darkModeSwitch"));
        // A toggle through the accessibility interface can change the box without the clicked
        // signal that click() emits, so both ways are tried.
        if (screenReader)
            QVERIFY(testkit::toggleAccessibly(dark));
        else
            dark->click();
        QTRY_VERIFY(page->hasChanges());
        QCOMPARE(Preferences::instance().getBool(QStringLiteral("isDarkMode")), std::optional<bool>(true));
        QVERIFY(root->isDark());
        QVERIFY(page->findChild<QToolButton *>(QStringLiteral("applyReloadAction"))->isVisibleTo(page));
        // Lets outstanding traffic finish first; without it the empty list could just mean that a
        // request was still on its way.
        QVERIFY(host->settle());
        QVERIFY(host->requests(kUserEdit).isEmpty());
    }

    // The page follows the theme at once: its icons and the quick actions header take the new
    // theme's text colour and background, not those of the theme it was opened in.
    void theIconsAndHeaderFollowTheThemeAtOnce()
    {
        root->show();
        SettingsPage *page = openSettings();
        QVERIFY(page);
        QVERIFY(!root->isDark());
        const auto inkOf = [](const QImage &image) {
            // The colour of the glyph: the pixel least like transparency.
            QColor ink;
            // Keeps the first pixel with the highest alpha, which passes over the half-transparent
            // edges of a glyph: of alphas 0, 90 and 255 the last one gives the colour. A fully
            // transparent image returns an invalid colour.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > (ink.isValid() ? ink.alpha() : 0))
                        ink = QColor::fromRgba(image.pixel(x, y));
            return ink;
        };
        // Reads the pixmaps afresh at each call, since a change of theme may replace them. Labels
        // without a pixmap and those in folded sections are left out.
        const auto glyphLightness = [&] {
            QList<int> found;
            for (QLabel *label : page->findChildren<QLabel *>())
                if (!label->pixmap().isNull() && label->isVisibleTo(page)) {
                    found << inkOf(label->pixmap().toImage()).lightness();
                }
            return found;
        };
        const auto headerWindow = [page] {
            return page->findChild<QToolButton *>(QStringLiteral("quickActionsHeader"))->palette().color(QPalette::Button).lightness();
        };
        const QList<int> light = glyphLightness();
        // Without this the loop below would pass on a page that shows no icon at all.
        QVERIFY(!light.isEmpty());
        // Lightness runs from 0 to 255, so 128 parts dark ink from light ink.
        for (int l : light)
            QVERIFY2(l < 128, "a dark glyph on the light theme");
        const int lightButton = headerWindow();
        page->findChild<QCheckBox *>(QStringLiteral("darkModeSwitch"))->click();
        QTRY_VERIFY(root->isDark());
        const auto allLight = [&] {
            const QList<int> dark = glyphLightness();
            // all_of is true for an empty list, hence the extra test: no icons must not count as
            // all light.
            return !dark.isEmpty() && std::all_of(dark.begin(), dark.end(), [](int l) { return l > 128; });
        };
        // Polled, because the icons may be redrawn a moment after the root reports the dark theme.
        QTRY_VERIFY2(allLight(), "a glyph kept the light theme's dark ink");
        // Compared with the value taken before the switch, so the test does not depend on the
        // exact colours of either theme.
        QVERIFY2(headerWindow() < lightButton, "the header kept the light theme's background");
    }

    void fitsANarrowWindowWithoutSidewaysScrolling()
    {
        // Sized before the page opens, so the page is laid out narrow from the start.
        root->resize(400, 800);
        root->show();
        SettingsPage *page = openSettings();
        QVERIFY(page);
        notificationSwitch(page, "enable_push_notifications");  // opens the longest texts
        page->findChild<QToolButton *>(QStringLiteral("quickActionsHeader"))->click();
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
        QVERIFY(scroll);
        // Gives the unfolded sections time to be laid out; read at once, the scroll range could
        // still be the old one.
        QTest::qWait(50);
        // A maximum of 0 means that the content is no wider than the viewport.
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        auto *language = page->findChild<QComboBox *>(QStringLiteral("languageBox"));
        // The right edge of the box in viewport coordinates, so that a box cut off at the side is
        // noticed even when nothing can be scrolled.
        QVERIFY(language->mapTo(scroll->viewport(), QPoint(language->width(), 0)).x() <= scroll->viewport()->width());
    }

    void pushSwitchCancelsAndRestoresPolling()
    {
        SettingsPage *page = openSettings();
        QVERIFY(page);
        // Registered by hand so that there is a polling task to cancel when the switch goes off.
        scheduler->registerPeriodicTask(QStringLiteral("pollNotifications"), QStringLiteral("pollUnreadNotifications"),
                                        std::chrono::seconds(900), std::chrono::seconds(900));
        QCheckBox *push = notificationSwitch(page, "enable_push_notifications");
        QVERIFY(push->isChecked());
        QVERIFY(testkit::toggleAccessibly(push));  // as a screen reader turns it off
        QCOMPARE(scheduler->cancelled, QStringList{QStringLiteral("pollNotifications")});
        QVERIFY(!scheduler->isRegistered(QStringLiteral("pollNotifications")));
        QVERIFY(!NotificationProvider::instance().enablePushNotifications);
        // Flag 1 is the push switch; the page's own copy has to change along with the provider's.
        QVERIFY(!page->notificationFlags()[1]);
        // Turned on again, now by a click: the polling task must be back in the scheduler, not
        // just the flag.
        push->click();
        QVERIFY(scheduler->isRegistered(QStringLiteral("pollNotifications")));
        QTRY_COMPARE(Preferences::instance().getBool(QStringLiteral("enable_push_notifications")), std::optional<bool>(true));
        // The switches are stored locally; nothing goes to the host without Apply.
        QVERIFY(host->requests(kUserEdit).isEmpty());
    }

    void failedRequestShowsWhyAndWritesNothing_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");  // "*": any text
        QTest::newRow("500 with message") << ScriptedReply::json(500, *json::parse(R"({"message":"Server exploded"})"))
                                          << "Server exploded";
        // The message is a number and not a text, so it cannot be shown and the page's own wording
        // takes its place.
        QTest::newRow("message of the wrong type") << ScriptedReply::json(400, *json::parse(R"({"message":5})")) << kFailure;
    }
    void failedRequestShowsWhyAndWritesNothing()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        SettingsPage *page = openSettings();
        QVERIFY(page);
        // The editor has stored the defaults while the page was built; only the request may write it now.
        Preferences::instance().remove(QStringLiteral("quick_actions"));
        host->reply(kUserEdit, reply);
        chooseLanguage(page, 1);
        // init cleared the history, so the first message to arrive belongs to this request.
        QTRY_VERIFY(!MessageBar::history().isEmpty());
        if (message != QLatin1String("*"))
            QCOMPARE(MessageBar::lastText(), message);
        QVERIFY(!MessageBar::lastText().isEmpty());
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        // The list was removed above and only a successful save writes it back, so its absence
        // shows that the failed one wrote nothing.
        QVERIFY(!Preferences::instance().containsKey(QStringLiteral("quick_actions")));
        QCOMPARE(root->navigator()->currentPage(), page);
        // The chosen language stays in the box after the failure; the page neither closes nor goes
        // back to English.
        QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("languageBox"))->currentText(), QStringLiteral("Français"));
    }

    // The change went out and its answer never came, and no read lists a user's settings: told at
    // once as not known, on the neutral bar and in the check view with "Send again" and "It was not
    // done", never on the error bar and never as sent.
    void anUnansweredSaveIsShownInTheCheckView_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        // A held reply leaves the request open until the test makes it time out; a dropped one
        // ends without an answer.
        QTest::newRow("time-out") << ScriptedReply::held();
        QTest::newRow("dropped") << ScriptedReply::dropped();
        // Answers that are not the host's JSON object say nothing of the change either.
        QTest::newRow("500 html") << ScriptedReply::raw(500, "<html><body>Bad gateway</body></html>");
        // A status of 200 is not enough to count as saved; without a JSON object in the body the
        // outcome stays unknown.
        QTest::newRow("200 empty body") << ScriptedReply::raw(200, "", "application/json");
        QTest::newRow("200 list") << ScriptedReply::json(200, *json::parse("[1]"));
    }
    void anUnansweredSaveIsShownInTheCheckView()
    {
        QFETCH(ScriptedReply, reply);
        SettingsPage *page = openSettings();
        QVERIFY(page);
        Preferences::instance().remove(QStringLiteral("quick_actions"));
        host->reply(kUserEdit, reply);
        chooseLanguage(page, 1);
        // Only the held request needs a push to end. The call returns how many requests it timed
        // out, and that must be the one save.
        if (QByteArray(QTest::currentDataTag()) == "time-out")
            QCOMPARE(host->timeOutOnceSent(Http::SentRequests::Writes), 1);
        // (The menu's window is not on screen here: shown is shown within the page.)
        const auto shown = [page]() -> WriteCheckView * {
            // The page may hold more than one check view, some of them hidden, so the first that
            // would be visible is taken, or null when there is none.
            for (WriteCheckView *v : page->findChildren<WriteCheckView *>())
                if (v->isVisibleTo(page))
                    return v;
            return nullptr;
        };
        QTRY_VERIFY2(shown(), qPrintable(MessageBar::history().join(u'|')));
        WriteCheckView *view = shown();
        QCOMPARE(view->shows(), WriteCheckView::Shows::SendAgainOnly);
        QVERIFY(view->findChild<QPushButton *>(QStringLiteral("sendAgain"))->isVisibleTo(view));
        QVERIFY(view->findChild<QPushButton *>(QStringLiteral("saidNotDone"))->isVisibleTo(view));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Info);
        // Looks at the whole history, so an error bar that was shown briefly and then replaced is
        // caught as well.
        QVERIFY(!MessageBar::kindHistory().contains(MessageBar::Kind::Error));
        QVERIFY(!Preferences::instance().containsKey(QStringLiteral("quick_actions")));
        // The save is not repeated on its own; sending again is left to the user.
        QCOMPARE(host->requests(kUserEdit).size(), 1);
    }

    // One save lost: Settings opened again shows it with "Send again" and "It was not done", and a
    // later change of the settings goes as it is (it sends every setting, so it replaces the lost one).
    void aLostSaveIsShownAgainAndLaterChangesStillGo()
    {
        // A QPointer, so the test can see when the first page has really been deleted.
        QPointer<SettingsPage> page = openSettings();
        QVERIFY(page);
        // Read by the handler at each request: the first save gets no answer, and once this is
        // true a later one does.
        bool answering = false;
        host->handle(kUserEdit, [&answering](const testkit::RecordedRequest &) {
            return answering ? ScriptedReply::json(200, *json::parse(R"({"message":"Saved"})")) : ScriptedReply::dropped();
        });
        chooseLanguage(page, 1);
        QTRY_COMPARE(host->requests(kUserEdit).size(), 1);
        // Takes the page as a parameter because it is used on two pages, the first and the one
        // opened after it.
        const auto shown = [](SettingsPage *p) -> WriteCheckView * {
            for (WriteCheckView *v : p->findChildren<WriteCheckView *>())
                if (v->isVisibleTo(p))
                    return v;
            return nullptr;
        };
        QTRY_VERIFY(shown(page));
        root->navigator()->popPage(page);
        // Waits until the old page is destroyed, so the view found next belongs to the new page
        // and the lost save must have been remembered outside the old one.
        QTRY_VERIFY(!page);
        page = openSettings();
        QVERIFY(page);
        QTRY_VERIFY2(shown(page), "the lost save is shown when Settings opens again");
        QCOMPARE(shown(page)->shows(), WriteCheckView::Shows::SendAgainOnly);
        answering = true;
        // Arabic this time and not French, so the two request bodies have to differ; an equal body
        // would mean that the lost save was sent again.
        chooseLanguage(page, 2);
        QTRY_COMPARE(host->requests(kUserEdit).size(), 2);
        QVERIFY(json::dump(*host->requests(kUserEdit).last().json) != json::dump(*host->requests(kUserEdit).first().json));
        QTRY_VERIFY2(MessageBar::history().contains(QStringLiteral("Saved")), qPrintable(MessageBar::history().join(u'|')));
        // The later save carries all settings and so settles the lost one: its view has to go.
        QTRY_VERIFY(!shown(page));
    }

    void applyLeavesHomeAloneAndTheRequestOutlivesThePage()
    {
        // The delay lets the page close before the answer arrives.
        host->reply(kUserEdit, ScriptedReply::json(200, *json::parse(R"({"message":"Saved"})")).after(200));
        QPointer<SettingsPage> page = openSettings();
        QVERIFY(page);
        // Opening the page stored the defaults. With the key removed, its return below can only
        // come from the success handler.
        Preferences::instance().remove(QStringLiteral("quick_actions"));
        notificationSwitch(page, "enable_email_notifications")->click();
        page->findChild<QPushButton *>(QStringLiteral("applyChangesButton"))->click();
        // Apply leaves /home as the only route; both /start and /settings are gone from the stack.
        QTRY_COMPARE(root->navigator()->routeNames(), QStringList{QStringLiteral("/home")});
        QTRY_VERIFY(!page);
        QCOMPARE(Preferences::instance().getBool(QStringLiteral("enable_email_notifications")), std::optional<bool>(true));
        QVERIFY(host->waitForRequest(kUserEdit));
        const Json body = *host->requests(kUserEdit).first().json;
        const Json flags = body.at("user").at("settings").at("notifications");
        // The switch was off by default, so a true here is the change made above and not a value
        // that was there anyway.
        QCOMPARE(flags["enableEmailNotifications"], Json(true));
        // The success still writes after the page has gone.
        QTRY_COMPARE(Preferences::instance().getStringList(QStringLiteral("quick_actions")),
                     std::optional<QStringList>(QuickActions::encodeAll(QuickActions::defaults())));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Saved"));
    }

    // Unanswered once the page has gone: the bar names where it can be decided, never a "Check
    // again" that no view offers.
    void anUnansweredSaveAfterThePageWentSaysWhereToDecideIt()
    {
        // Dropped after a delay, so the page is already gone when the missing answer becomes
        // known.
        host->reply(kUserEdit, ScriptedReply::dropped().after(200));
        QPointer<SettingsPage> page = openSettings();
        QVERIFY(page);
        notificationSwitch(page, "enable_email_notifications")->click();
        page->findChild<QPushButton *>(QStringLiteral("applyChangesButton"))->click();
        QTRY_VERIFY(!page);
        QVERIFY(host->waitForRequest(kUserEdit));
        // Only the beginning is fixed here; the rest of the text may say where to go.
        QTRY_VERIFY(MessageBar::lastText().startsWith(QLatin1String("The server did not answer: the settings may not have been saved")));
        QVERIFY(!MessageBar::lastText().contains(QLatin1String("Check again")));
    }

    void resetThenApplySendsTheDefaults()
    {
        SettingsPage *page = openSettings();
        QVERIFY(page);
        // Vibration goes off and e-mail goes on, each against its default, so the reset has to
        // work in both directions.
        notificationSwitch(page, "enable_vibration")->click();
        notificationSwitch(page, "enable_email_notifications")->click();
        page->findChild<QPushButton *>(QStringLiteral("resetNotificationsButton"))->click();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Notification settings reset"));
        page->findChild<QPushButton *>(QStringLiteral("applyChangesButton"))->click();
        QVERIFY(host->waitForRequest(kUserEdit));
        const Json body = *host->requests(kUserEdit).first().json;
        const Json flags = body.at("user").at("settings").at("notifications");
        // The same values as in resetProvider. All seven flags are sent, not only the two that
        // were touched.
        QCOMPARE(json::dump(flags), QByteArray(R"({"enableInAppNotifications":true,"enablePushNotifications":true,)"
            R"("enableEmailNotifications":false,"enableMessageNotifications":true,"enableSystemNotifications":true,)"
            R"("enableSoundNotifications":true,"enableVibration":true})"));
    }

    void editorChangesAreStoredAndSent()
    {
        SettingsPage *page = openSettings();
        QVERIFY(page);
        QuickActionEditor *editor = page->quickActionEditor();
        QVERIFY(editor && !editor->isExpanded());
        // No actions were stored before, so opening the page made the editor write its defaults.
        QCOMPARE(Preferences::instance().getStringList(QStringLiteral("quick_actions")),
                 std::optional<QStringList>(QuickActions::encodeAll(QuickActions::defaults())));
        editor->setExpanded(true);
        editor->chips().at(5)->click();  // products
        // Four default actions and the new one make five; taking out the invoice leaves four.
        QTRY_COMPARE(editor->selectedList()->count(), 5);
        QListWidget *list = editor->selectedList();
        list->itemWidget(list->item(0))->findChild<QToolButton *>(QStringLiteral("remove"))->click();  // the invoice
        QTRY_COMPARE(list->count(), 4);
        // The order counts: the remaining defaults keep theirs and the added one comes last. An
        // entry leads either to a route or to a named action, as the appointment does.
        const QStringList expected = {
            QStringLiteral(R"({"icon":61788,"label":"home.quick_actions.quote","route":"/sales/quotations/new"})"),
            QStringLiteral(R"({"icon":62720,"label":"home.quick_actions.customer","route":"/crm/partners/new"})"),
            QStringLiteral(R"({"icon":62068,"label":"home.quick_actions.appointment","action":"_openMeetingForm"})"),
            QStringLiteral(R"({"icon":62568,"label":"home.quick_actions.products","route":"/inventory/products"})"),
        };
        QCOMPARE(Preferences::instance().getStringList(QStringLiteral("quick_actions")), std::optional<QStringList>(expected));

        host->reply(kUserEdit, ScriptedReply::json(200, *json::parse(R"({"message":"Saved"})")));
        page->findChild<QPushButton *>(QStringLiteral("applyChangesButton"))->click();
        QVERIFY(host->waitForRequest(kUserEdit));
        // The stored strings are sent as strings, one JSON text each, and not unpacked into
        // objects.
        const Json sent = host->requests(kUserEdit).first().json->at("user").at("quick_actions");
        Json wanted = Json::array();
        for (const QString &text : expected)
            wanted.push_back(text.toStdString());
        QCOMPARE(json::dump(sent), json::dump(wanted));
    }

    void organisationRowsNeedTheOrganisation()
    {
        bool down = true;
        host->handle(QStringLiteral("/users/link/"), [&down](const testkit::RecordedRequest &) {
            // The failed load still lets the page open, only without an organisation. The flag is
            // read at each request, so a later opening gets the good reply.
            return down ? ScriptedReply::raw(500, "<html>down</html>") : ScriptedReply::json(200, linkReply(true));
        });
        SettingsPage *page = openSettings();
        QVERIFY(page);
        page->findChild<QPushButton *>(QStringLiteral("usersRow"))->click();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Please select an organization first"));
        // The row refuses with a message and opens nothing: /users needs to know the organisation.
        QCOMPARE(root->navigator()->currentPage(), page);

        down = false;
        // Opened a second time, because the first page keeps what it loaded, which was no
        // organisation.
        page = openSettings();
        QVERIFY(page);
        page->findChild<QPushButton *>(QStringLiteral("chartOfAccountsRow"))->click();
        QCOMPARE(root->navigator()->currentRouteName(), QStringLiteral("/accounting/chart-of-accounts"));
        // The organisation from the reply is handed on as the route's argument.
        QCOMPARE(json::str(root->navigator()->currentArgument().value<Json>(), "name"), QStringLiteral("Acme"));
    }
};

TARVEL_TEST(SettingsPageTest)
#include "tst_settings_page.moc"
