/*
 * Checks how notification switches pass between the stored preferences and a provider, and what
 * the push switch then allows. Tests write preferences first and let the provider load them, or
 * change the provider and read the store back. The preferences are one shared instance, so each
 * test depends on starting with an empty store. Platform scheduling and display are replaced by
 * recording fakes where they matter.
 */
#include "testkit/TestRegistry.h"
#include "testkit/Await.h"
#include "testkit/FakePlatform.h"
#include "core/Preferences.h"
#include "services/NotificationProvider.h"

#include <QSignalSpy>
#include <QTest>

class NotificationProviderTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, so switches saved by one cannot alter the
    // defaults another expects.
    void init() { Preferences::instance().clear(); }

    void defaultsAndLoading()
    {
        NotificationProvider p;
        QVERIFY(p.enablePushNotifications && !p.enableEmailNotifications && p.enableVibration);
        Preferences::instance().setBool(QStringLiteral("enable_vibration"), false);
        testkit::await(p.loadSettings());
        QVERIFY(!p.enableVibration);
        // Only the vibration key was stored, so loading must leave switches without a key at their
        // defaults.
        QVERIFY(p.enableInAppNotifications && !p.enableEmailNotifications);
    }

    void updateChangesOneSwitchAndWritesAllSeven()
    {
        NotificationProvider p;
        QSignalSpy spy(&p, &NotificationProvider::changed);
        // Only the email field is set; the fields left alone must not overwrite the provider's
        // current values.
        NotificationSwitches change;
        change.enableEmailNotifications = true;
        p.updateSettings(change);
        // Runs the event loop until the signal arrives, as the update may finish after the call
        // returns; more than one signal is accepted.
        QTRY_VERIFY(spy.count() >= 1);
        QVERIFY(p.enableEmailNotifications && p.enablePushNotifications);
        const QStringList keys = Preferences::instance().keys();
        // The store began empty, so an exact count shows that unchanged switches are written as
        // well.
        QCOMPARE(keys.size(), 7);
        QCOMPARE(Preferences::instance().getBool(QStringLiteral("enable_email_notifications")), std::optional<bool>(true));
        QCOMPARE(Preferences::instance().getBool(QStringLiteral("enable_sound_notifications")), std::optional<bool>(true));
    }

    void unreadCountKeepsNotifications()
    {
        NotificationProvider p;
        QSignalSpy spy(&p, &NotificationProvider::changed);
        p.updateUnreadCounts(3, 5);
        QCOMPARE(p.unreadCount, 5);
        // Checked without waiting, so the signal has to be emitted before updateUnreadCounts
        // returns.
        QCOMPARE(spy.count(), 1);
    }

    void pushSwitchGovernsTaskAndNotifications()
    {
        // The fakes go in before either provider initializes, and both providers share their
        // records.
        auto &scheduler = testkit::installFakeScheduler();
        auto &notes = testkit::installFakeNotifications();
        Preferences::instance().setBool(QStringLiteral("enable_push_notifications"), false);
        NotificationProvider off;
        testkit::await(off.initialize());
        off.showNotification(QStringLiteral("2 new messages"));
        // These records must still be empty here, or the later count of one would not prove that
        // the second provider alone showed its message.
        QVERIFY(scheduler.registered.isEmpty());
        QVERIFY(notes.shown.isEmpty());

        Preferences::instance().setBool(QStringLiteral("enable_push_notifications"), true);
        NotificationProvider on;
        testkit::await(on.initialize());
        QVERIFY(scheduler.isRegistered(QStringLiteral("pollNotifications")));
        // The registration is looked up by one string and carries another as its task name; the
        // dispatcher is found by the task name, so the two are not interchangeable.
        QCOMPARE(scheduler.registered.value(QStringLiteral("pollNotifications")).taskName, QStringLiteral("pollUnreadNotifications"));
        QCOMPARE(scheduler.registered.value(QStringLiteral("pollNotifications")).period, std::chrono::seconds(900));
        QCOMPARE(scheduler.registered.value(QStringLiteral("pollNotifications")).initialDelay, std::chrono::seconds(0));  // as the messages page registers it
        QVERIFY(scheduler.dispatcher(QStringLiteral("pollUnreadNotifications")));
        on.showNotification(QStringLiteral("2 new messages"));
        QCOMPARE(notes.shown.size(), 1);
    }
};
TARVEL_TEST(NotificationProviderTest)

#include "tst_notification_provider.moc"
