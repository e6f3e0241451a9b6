// The sign-in page's own behaviour that needs no API host: biometric switch, language sheet,
// form checks, layout and links.
#include "testkit/TestRegistry.h"
#include "LoginFixture.h"
#include "core/MakerLinks.h"
#include "testkit/Await.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>

using namespace logintest;


// Page tests set the fake device, preferences and secrets before open(), because the page acts on
// them as it opens. Results that arrive through the event loop are polled with QTRY macros; where
// nothing should happen there is nothing to poll for, so a short fixed wait comes before the
// checks.
class LoginPageTest : public QObject {
    Q_OBJECT
private slots:
    void noBiometricsHidesTheSwitchAndNeverAsks_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("biometrics");
        QTest::addColumn<bool>("queriesFail");
        QTest::newRow("no sensor") << true << false << false;
        QTest::newRow("not supported") << false << true << false;
        QTest::newRow("desktop") << false << false << false;
        // Both answers would be yes here, so only the failing query can keep the switch hidden.
        QTest::newRow("query fails") << true << true << true;
    }
    void noBiometricsHidesTheSwitchAndNeverAsks()
    {
        QFETCH(bool, supported);
        QFETCH(bool, biometrics);
        QFETCH(bool, queriesFail);
        LoginFixture f;
        f.device->supported = supported;
        f.device->biometrics = biometrics;
        f.device->failQueries = queriesFail;
        // A complete stored login: with a capable device this makes the page ask at opening, as
        // switchingOffForgetsTheLogin shows. Only the device's answers can therefore hold the
        // prompt back here.
        Preferences::instance().setBool("usebiometrics", true);
        Preferences::instance().setString("username", "ann@example.com");
        f.secrets->entries.insert("password", "secret");
        QVERIFY(f.open());
        QTest::qWait(20);
        QVERIFY(!f.page->canCheckBiometrics());
        QVERIFY(f.find("biometricRow")->isHidden());
        QVERIFY(f.find("biometricButton")->isHidden());
        // The fake gathers the reason text of each request, so an empty list means that the user
        // was not prompted.
        QVERIFY(f.device->reasons.isEmpty());
        QCOMPARE(f.routeName(), QStringLiteral("/login"));
    }

    void desktopServiceAnswersNotAvailable()
    {
        // The real desktop service rather than the fake, so no page or fixture is needed.
        DesktopDeviceAuth desktop;
        QVERIFY(!testkit::await(desktop.isDeviceSupported()));
        QVERIFY(!testkit::await(desktop.canCheckBiometrics()));
        try {
            // await() passes the failure on as an exception. If none comes, QFAIL on the next line
            // fails the test.
            testkit::await(desktop.authenticate("why"));
            QFAIL("the desktop has no device authentication");
        } catch (const DeviceAuthError &e) {
            QCOMPARE(e.code(), QStringLiteral("NotAvailable"));
        }
    }

    void switchingOnRemembersWhatWasTyped()
    {
        LoginFixture f;
        f.device->supported = f.device->biometrics = true;
        QVERIFY(f.open());
        QTRY_VERIFY(!f.find("biometricRow")->isHidden());
        // The row offers the switch as soon as the device can do it, but the sign-in button stays
        // hidden while no login is stored.
        QVERIFY(f.find("biometricButton")->isHidden());
        // Typed before the click, since switching on stores what the fields hold.
        f.type("ann@example.com", "s3cret");
        f.click("biometricSwitch");
        QTRY_VERIFY(f.page->useBiometrics());
        QCOMPARE(f.device->reasons, QStringList{english("login.biometric.setup")});
        // Comparing with a filled optional also fails when the key is missing, not only when its
        // value differs.
        QCOMPARE(Preferences::instance().getBool("usebiometrics"), std::optional<bool>(true));
        QCOMPARE(Preferences::instance().getString("username"), std::optional<QString>("ann@example.com"));
        // Polled, unlike the preferences above, so the write to the secret store may finish a
        // little later.
        QTRY_COMPARE(f.secrets->entries.value("password"), QStringLiteral("s3cret"));
        QVERIFY(f.find<QCheckBox>("biometricSwitch")->isChecked());
        QVERIFY(!f.find("biometricButton")->isHidden());
        // The password is never kept among the preferences.
        for (const QString &key : Preferences::instance().keys())
            QVERIFY(Preferences::instance().value(key).toString() != QStringLiteral("s3cret"));
    }

    void switchingOnRefusedOrFailedStoresNothing_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("declined") << false;
        QTest::newRow("platform failure") << true;
    }
    // Both rows have the device answer no, and the second adds an error code. A plain refusal
    // stays silent, while a failure shows the set-up error.
    void switchingOnRefusedOrFailedStoresNothing()
    {
        QFETCH(bool, fails);
        LoginFixture f;
        f.device->supported = f.device->biometrics = true;
        f.device->answer = false;
        if (fails)
            f.device->failCode = QStringLiteral("NotEnrolled");
        QVERIFY(f.open());
        QTRY_VERIFY(!f.find("biometricRow")->isHidden());
        f.type("ann@example.com", "s3cret");
        f.click("biometricSwitch");
        // Waits until the prompt was really requested, then a moment longer for the page to handle
        // the result. Without this the checks below would hold before anything had happened.
        QTRY_COMPARE(f.device->reasons.size(), 1);
        QTest::qWait(10);
        QVERIFY(!f.page->useBiometrics());
        QVERIFY(!f.find<QCheckBox>("biometricSwitch")->isChecked());
        // The key must be absent, not merely false: a refused set-up writes nothing, whereas
        // switching off later stores false.
        QVERIFY(!Preferences::instance().containsKey("usebiometrics"));
        QVERIFY(!Preferences::instance().containsKey("username"));
        QVERIFY(f.secrets->entries.isEmpty());
        QCOMPARE(f.messageShown(), fails ? english("login.biometric.setupError") : QString());
    }

    void switchingOffForgetsTheLogin()
    {
        LoginFixture f;
        f.device->supported = f.device->biometrics = true;
        f.device->answer = false;  // the sign-in offered at opening is declined
        Preferences::instance().setBool("usebiometrics", true);
        Preferences::instance().setString("username", "ann@example.com");
        f.secrets->entries.insert("password", "s3cret");
        // A second entry, to show that switching off removes the password alone and does not empty
        // the store.
        f.secrets->entries.insert("other", "kept");
        QVERIFY(f.open());
        // The click toggles, so the page must first have taken up the stored setting; otherwise
        // the click could switch biometrics on instead of off.
        QTRY_VERIFY(f.page->useBiometrics());
        QCOMPARE(f.device->reasons, QStringList{english("login.biometric.reason")});
        QVERIFY(!f.find("biometricButton")->isHidden());
        f.click("biometricSwitch");
        QTRY_VERIFY(!f.secrets->entries.contains("password"));
        QVERIFY(!f.page->useBiometrics());
        // The setting stays behind as an explicit false, while the user name is removed
        // altogether.
        QCOMPARE(Preferences::instance().getBool("usebiometrics"), std::optional<bool>(false));
        QVERIFY(!Preferences::instance().containsKey("username"));
        QVERIFY(f.secrets->entries.contains("other"));
        QVERIFY(f.find("biometricButton")->isHidden());
        QCOMPARE(f.device->reasons.size(), 1);  // switching off asks nothing
    }

    void biometricFailureAtOpeningIsShownByItsCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("locked out") << "LockedOut" << "login.biometric.lockedOut";
        QTest::newRow("not enrolled") << "NotEnrolled" << "login.biometric.notEnrolled";
        QTest::newRow("not available") << "NotAvailable" << "login.biometric.notAvailable";
        // A code without a text of its own falls back to the general message.
        QTest::newRow("other code") << "OtherOperatingSystem" << "login.biometric.error.not_available";
        QTest::newRow("no code: not shown") << "" << "";
    }
    void biometricFailureAtOpeningIsShownByItsCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        LoginFixture f;
        f.device->supported = f.device->biometrics = true;
        f.device->failCode = code;
        Preferences::instance().setBool("usebiometrics", true);
        Preferences::instance().setString("username", "ann@example.com");
        f.secrets->entries.insert("password", "s3cret");
        QVERIFY(f.open());
        QTRY_COMPARE(f.device->reasons.size(), 1);
        QTest::qWait(10);
        // An empty key stands for no message at all, so it is not looked up as a translation.
        QCOMPARE(f.messageShown(), key.isEmpty() ? QString() : english(key));
        // A failed prompt does not count as a missing sensor: biometrics stay available, and the
        // stored user name is not filled into the form.
        QVERIFY(f.page->canCheckBiometrics());
        QCOMPARE(f.email()->text(), QString());
        QCOMPARE(f.routeName(), QStringLiteral("/login"));
    }

    void invalidFormShowsFieldErrorsAndKeepsTheText()
    {
        LoginFixture f;
        QVERIFY(f.open());
        // Both values are filled in but refused: an address ending in a single letter and a
        // password of two characters. Below, three characters are enough to clear the password
        // error.
        f.type("ann@example.c", "ab");
        f.click("signIn");
        QTRY_COMPARE(f.messageShown(), english("login.error.details"));
        QVERIFY(!f.page->isBusy());
        QCOMPARE(f.find<QLabel>("emailError")->text(), english("login.email.invalid"));
        QCOMPARE(f.find<QLabel>("passwordError")->text(), english("login.password.invalid"));
        QCOMPARE(f.email()->text(), QStringLiteral("ann@example.c"));
        QCOMPARE(f.password()->text(), QStringLiteral("ab"));
        // An empty e-mail field asks for the address; fixed fields lose their errors.
        f.type("", "abc");
        f.click("signIn");
        // The text changes from "invalid" to "required", which shows that the second click has
        // been handled before the password error is checked.
        QTRY_COMPARE(f.find<QLabel>("emailError")->text(), english("login.email.required"));
        QVERIFY(f.find("passwordError")->isHidden());
    }

    void languageSheetSwitchesThePageLanguage()
    {
        LoginFixture f;
        QVERIFY(f.open());
        // No language is stored in a fresh fixture, so open() has waited for "en".
        QCOMPARE(f.page->localeName(), QStringLiteral("en"));
        f.click("languageButton");
        QDialog *sheet = f.find<QDialog>("languageSheet");
        QVERIFY(sheet);
        QStringList rows;
        for (const char *code : {"en", "fr", "ar", "zh", "hi"}) {
            // Rows are found by code, such as "language_fr", so the names below are compared in
            // the order of this loop and not in their order on the sheet. Each language is named
            // in its own script, whatever the page's language.
            auto *row = sheet->findChild<QAbstractButton *>(QStringLiteral("language_") + QLatin1String(code));
            QVERIFY(row);
            rows << row->accessibleName();
        }
        QCOMPARE(rows, (QStringList{"English", "Français", "العربية", "中文", "हिंदी"}));
        sheet->findChild<QAbstractButton *>("language_fr")->click();
        // The lookup gives null only once the sheet is destroyed, so the sheet pointer must not be
        // used from here on.
        QTRY_VERIFY(!f.find<QDialog>("languageSheet"));
        QCOMPARE(Preferences::instance().getString("language"), std::optional<QString>("fr"));
        QCOMPARE(f.page->localeName(), QStringLiteral("fr"));
        // A separate instance supplies the expected French texts, since english() cannot.
        Translations fr;
        fr.load("fr");
        QCOMPARE(f.find<QAbstractButton>("signIn")->text(), fr.translate("login.button"));
        QCOMPARE(f.email()->accessibleName(), fr.translate("login.email.label"));
    }

    void aLanguageWithoutFileKeepsThePageAsItWas()
    {
        LoginFixture f;
        Preferences::instance().setString("language", "de");
        // Opened without the wait: the page never reports "de", so open() would use up its full
        // five seconds and then warn.
        QVERIFY(f.open(false));
        QTest::qWait(20);
        QCOMPARE(f.page->localeName(), QStringLiteral("en_US"));
        // With no file loaded, the button shows the translation key itself.
        QCOMPARE(f.find<QAbstractButton>("signIn")->text(), QStringLiteral("login.button"));
    }

    void passwordEyeShowsAndHidesTheText()
    {
        LoginFixture f;
        QVERIFY(f.open());
        QCOMPARE(f.password()->echoMode(), QLineEdit::Password);
        f.click("togglePassword");
        QCOMPARE(f.password()->echoMode(), QLineEdit::Normal);
        // The accessible name tells what the next click does: while the text is readable, it
        // offers to hide it.
        QCOMPARE(f.find("togglePassword")->accessibleName(), english("login.password.hide"));
        f.click("togglePassword");
        QCOMPARE(f.password()->echoMode(), QLineEdit::Password);
    }

    void wideWindowsCentreANarrowColumn()
    {
        LoginFixture f;
        QVERIFY(f.open());
        f.nav->resize(900, 700);
        // At 900 pixels the column is held at 400 and the card has a graphics effect. At 500
        // pixels, further down, the column grows beyond 400 and the effect is gone.
        QTRY_COMPARE(f.find("loginColumn")->width(), 400);
        QVERIFY(f.find("formCard")->graphicsEffect());
        // The language button floats above the form, in the bottom corner, also after the form
        // has been shown again.
        f.click("signIn");
        QWidget *language = f.find("languageButton");
        // childAt() returns the topmost child at that point, so equality shows that nothing covers
        // the button.
        QTRY_COMPARE(f.page->childAt(language->geometry().center()), language);
        QVERIFY(language->geometry().bottomRight().x() > 800);
        f.nav->resize(500, 700);
        QTRY_VERIFY(f.find("loginColumn")->width() > 400);
        QVERIFY(!f.find("formCard")->graphicsEffect());
    }

    void linksOpenTheMakersPagesAndSignUp()
    {
        LoginFixture f;
        RouteTable::instance().add("/signup", [](const RouteSettings &) -> QWidget * { return new QLabel("sign up"); });
        QVERIFY(f.open());
        for (const char *name : {"instagramLink", "linkedinLink", "youtubeLink", "websiteLink"})
            f.click(name);
        // The fake records addresses in click order, so this checks both the targets and which
        // link leads to which.
        QCOMPARE(f.urls->opened, (QList<QUrl>{MakerLinks::instagram(), MakerLinks::linkedin(), MakerLinks::youtube(),
                                              MakerLinks::website()}));
        QCOMPARE(f.find("instagramLink")->accessibleName(), english("login.social.instagram"));
        f.click("signUpLink");
        // Only "/signup" is left in the list, so the sign-up page replaces the sign-in page and is
        // not stacked on top of it.
        QTRY_COMPARE(f.nav->routeNames(), QStringList{"/signup"});
        RouteTable::instance().remove("/signup");
    }

    // The page opens with the focus in the e-mail field: what is typed goes there at once.
    void typingGoesToTheEmailFieldAtOnce()
    {
        LoginFixture f;
        QVERIFY(f.open());
        QWidget *window = f.nav->window();
        window->activateWindow();
        // Qt reports a focus widget only for the active window, so activation must be complete
        // before the focus is checked.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.email()));
        // Keys are sent to the window and not to the field, so they arrive wherever the focus is,
        // as real typing does.
        for (char key : {'a', 'n', 'n'})
            QTest::keyClick(window->windowHandle(), key);
        QCOMPARE(f.email()->text(), QStringLiteral("ann"));
    }

    void everyControlHasANameAndTakesFocus()
    {
        LoginFixture f;
        f.device->supported = f.device->biometrics = true;
        Preferences::instance().setBool("usebiometrics", true);
        // The prompt at opening is declined, so the page stays open for the walk over its
        // controls.
        f.device->answer = false;
        QVERIFY(f.open());
        QTRY_VERIFY(f.page->useBiometrics());
        // This search goes through all levels and includes hidden widgets, so controls that are
        // not shown at the moment are held to the same rules.
        const auto controls = f.page->findChildren<QWidget *>();
        for (QWidget *w : controls) {
            if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLineEdit *>(w))
                continue;
            if (w->parentWidget() && qobject_cast<QLineEdit *>(w->parentWidget()))
                continue;  // the line edits' own decoration buttons
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            // Tests the Tab bit of the policy: StrongFocus contains it and passes, while
            // ClickFocus and NoFocus do not.
            QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(w->objectName()));
        }
    }
};

TARVEL_TEST(LoginPageTest)
#include "tst_login_page.moc"
