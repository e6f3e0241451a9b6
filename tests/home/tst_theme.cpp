/*
 * Checks that colours asked for by role fit the light or dark theme in use, and that widgets take
 * their colours from those roles. The theme reaches the roles through the application's palette,
 * and the user's own colour through Preferences. Both outlive a single test, so the palette is
 * saved before each one and put back afterwards, and the two stored keys are removed.
 */
#include "testkit/TestRegistry.h"
#include "app/AppRoot.h"
#include "core/Preferences.h"
#include "screens/help/TicketsPage.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/Theme.h"

#include <QApplication>
#include <QTest>

using Role = Theme::Role;

// Colours by role follow the theme the application shows.
class ThemeTest : public QObject {
    Q_OBJECT
    QPalette m_original;

private slots:
    void init() { m_original = QApplication::palette(); }
    // Runs after a failed check too, so a test that stops halfway does not hand its dark palette
    // or chosen colour to the next one.
    void cleanup()
    {
        QApplication::setPalette(m_original);
        Preferences::instance().remove(QStringLiteral("primaryColor"));
        Preferences::instance().remove(QStringLiteral("isDarkMode"));
    }

    void rolesFollowTheTheme()
    {
        // Without a second argument the role functions follow the palette, so it has to be set
        // before they are asked.
        QApplication::setPalette(ThemeProvider::getPatchedTheme(false));
        QVERIFY(!Theme::isDark());
        QCOMPARE(Theme::color(Role::ErrorFill), QColor(0xc6, 0x28, 0x28));
        QCOMPARE(Theme::color(Role::Card), QColor(0xff, 0xff, 0xff));
        QCOMPARE(Theme::css(Role::SuccessFill), QStringLiteral("#2e7d32"));

        QApplication::setPalette(ThemeProvider::getPatchedTheme(true));
        QVERIFY(Theme::isDark());
        QCOMPARE(Theme::color(Role::Card), QColor(0x21, 0x21, 0x21));
        QCOMPARE(Theme::color(Role::Text), QColor(0xee, 0xee, 0xee));
        // Passing the theme as an argument gives either colour whatever palette is set, so the two
        // can be compared directly. A role listed here must differ between the themes.
        for (Role role : {Role::Card, Role::Text, Role::MutedText, Role::Error, Role::ErrorSurface,
                          Role::WarningSurface, Role::InfoSurface, Role::NeutralSurface, Role::SuccessSurface, Role::StatusBlue})
            QVERIFY2(Theme::color(role, true) != Theme::color(role, false), qPrintable(QString::number(int(role))));
        // Half of 255 is 127.5, which comes out as 128 in the style sheet text.
        QCOMPARE(Theme::css(Theme::withAlpha(Role::OnPrimary, 0.5)), QStringLiteral("rgba(255,255,255,128)"));
    }

    // The stored choice, kept as it is when it reads, else darkened (or, for text on the dark
    // window, lightened) in its own hue until white text on it, and it as text, read at 4.5:1.
    void primaryIsTheStoredChoiceMadeReadable_data()
    {
        // The colours include a full alpha byte: 0xFF2196F3 is 4280391411, more than a signed
        // 32-bit number can hold.
        QTest::addColumn<qint64>("chosen");
        QTest::newRow("the default blue") << qint64(0xFF2196F3);
        QTest::newRow("a light green") << qint64(0xFF4CAF50);
        QTest::newRow("yellow") << qint64(0xFFFFEB3B);
        QTest::newRow("a dark blue") << qint64(0xFF0D47A1);
    }
    void primaryIsTheStoredChoiceMadeReadable()
    {
        QFETCH(qint64, chosen);
        Preferences::instance().setInt(QStringLiteral("primaryColor"), chosen);
        const QColor choice = QColor::fromRgba(QRgb(chosen));
        // White is the text drawn on the fill. The other two are the window colours that the
        // primary colour has to be readable on when it is used as text.
        const QColor white(0xff, 0xff, 0xff), lightWindow(0xef, 0xef, 0xef), darkWindow(0x30, 0x30, 0x30);
        for (bool dark : {false, true}) {
            const QColor fill = Theme::color(Role::Primary, dark);
            QVERIFY2(Theme::contrast(white, fill) >= 4.5, qPrintable(fill.name()));
            // Changing the lightness in 8-bit channels can shift the hue slightly. The plain
            // difference is enough here because none of the chosen hues is near red, where the
            // scale wraps round.
            QVERIFY(qAbs(fill.toHsl().hslHue() - choice.toHsl().hslHue()) <= 2);  // its own hue, to the rounding
            const QColor ink = Theme::color(Role::PrimaryText, dark);
            QVERIFY2(Theme::contrast(ink, dark ? darkWindow : lightWindow) >= 4.5, qPrintable(ink.name()));
        }
        // The dark blue already reads well under white text, so it has to come back unchanged and
        // not be darkened further.
        if (chosen == 0xFF0D47A1)
            QCOMPARE(Theme::color(Role::Primary, false), QColor(0x0d, 0x47, 0xa1));
        Preferences::instance().remove(QStringLiteral("primaryColor"));
    }

    // The message bar and the tickets' status pills take their fills from the roles.
    void pagesUseTheRoles()
    {
        Preferences::instance().setBool(QStringLiteral("isDarkMode"), false);
        AppRoot root;
        QWidget window;
        window.resize(400, 300);
        // Light mode was stored above, so the dark theme has to come from this call.
        root.updateThemeMode(true);
        MessageBar::show(&window, QStringLiteral("Nope"), MessageBar::Kind::Error);
        auto *bar = window.findChild<MessageBar *>(QStringLiteral("messageBar"));
        QVERIFY(bar);
        // The dark theme has its own error fill, #b71c1c, where the light one has #c62828. The
        // bar's property and its style sheet have to agree on it.
        QCOMPARE(bar->property("barColor").value<QColor>(), QColor(0xb7, 0x1c, 0x1c));
        QVERIFY(bar->styleSheet().contains(QStringLiteral("#b71c1c")));
        QCOMPARE(TicketsPage::_getStatusColor(QStringLiteral("open")), QColor(0x42, 0xa5, 0xf5));

        root.updateThemeMode(false);
        QVERIFY(!root.isDark());
        QVERIFY(!Theme::isDark());
        MessageBar::show(&window, QStringLiteral("Done"), MessageBar::Kind::Success);
        // The pointer is still the one found in the dark theme, so a second message has to reuse
        // the window's bar and recolour it.
        QCOMPARE(bar->property("barColor").value<QColor>(), QColor(0x2e, 0x7d, 0x32));
        // A message without a kind gets the neutral dark grey, so the success colour before it
        // must not linger.
        MessageBar::show(&window, QStringLiteral("Note"));
        QCOMPARE(bar->property("barColor").value<QColor>(), QColor(0x32, 0x32, 0x32));
        QCOMPARE(TicketsPage::_getStatusColor(QStringLiteral("open")), QColor(0x19, 0x76, 0xd2));
    }
};

TARVEL_TEST(ThemeTest)
#include "tst_theme.moc"
