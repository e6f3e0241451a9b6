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
    void cleanup()
    {
        QApplication::setPalette(m_original);
        Preferences::instance().remove(QStringLiteral("primaryColor"));
        Preferences::instance().remove(QStringLiteral("isDarkMode"));
    }

    void rolesFollowTheTheme()
    {
        QApplication::setPalette(ThemeProvider::getPatchedTheme(false));
        QVERIFY(!Theme::isDark());
        QCOMPARE(Theme::color(Role::ErrorFill), QColor(0xc6, 0x28, 0x28));
        QCOMPARE(Theme::color(Role::Card), QColor(0xff, 0xff, 0xff));
        QCOMPARE(Theme::css(Role::SuccessFill), QStringLiteral("#2e7d32"));

        QApplication::setPalette(ThemeProvider::getPatchedTheme(true));
        QVERIFY(Theme::isDark());
        QCOMPARE(Theme::color(Role::Card), QColor(0x21, 0x21, 0x21));
        QCOMPARE(Theme::color(Role::Text), QColor(0xee, 0xee, 0xee));
        for (Role role : {Role::Card, Role::Text, Role::MutedText, Role::Error, Role::ErrorSurface,
                          Role::WarningSurface, Role::InfoSurface, Role::NeutralSurface, Role::SuccessSurface, Role::StatusBlue})
            QVERIFY2(Theme::color(role, true) != Theme::color(role, false), qPrintable(QString::number(int(role))));
        QCOMPARE(Theme::css(Theme::withAlpha(Role::OnPrimary, 0.5)), QStringLiteral("rgba(255,255,255,128)"));
    }

    void primaryIsTheStoredChoice()
    {
        QCOMPARE(Theme::color(Role::Primary), QColor(0x21, 0x96, 0xf3));
        Preferences::instance().setInt(QStringLiteral("primaryColor"), 0xFF4CAF50);
        QCOMPARE(Theme::color(Role::Primary, false), QColor(0x4c, 0xaf, 0x50));
        QCOMPARE(Theme::color(Role::Primary, true), QColor(0x4c, 0xaf, 0x50));
    }

    // The message bar and the tickets' status pills take their fills from the roles.
    void pagesUseTheRoles()
    {
        Preferences::instance().setBool(QStringLiteral("isDarkMode"), false);
        AppRoot root;
        QWidget window;
        window.resize(400, 300);
        root.updateThemeMode(true);
        MessageBar::show(&window, QStringLiteral("Nope"), MessageBar::Kind::Error);
        auto *bar = window.findChild<MessageBar *>(QStringLiteral("messageBar"));
        QVERIFY(bar);
        QCOMPARE(bar->property("barColor").value<QColor>(), QColor(0xb7, 0x1c, 0x1c));
        QVERIFY(bar->styleSheet().contains(QStringLiteral("#b71c1c")));
        QCOMPARE(TicketsPage::_getStatusColor(QStringLiteral("open")), QColor(0x42, 0xa5, 0xf5));

        root.updateThemeMode(false);
        QVERIFY(!root.isDark());
        QVERIFY(!Theme::isDark());
        MessageBar::show(&window, QStringLiteral("Done"), MessageBar::Kind::Success);
        QCOMPARE(bar->property("barColor").value<QColor>(), QColor(0x2e, 0x7d, 0x32));
        MessageBar::show(&window, QStringLiteral("Note"));
        QCOMPARE(bar->property("barColor").value<QColor>(), QColor(0x32, 0x32, 0x32));
        QCOMPARE(TicketsPage::_getStatusColor(QStringLiteral("open")), QColor(0x21, 0x96, 0xf3));
    }
};

TARVEL_TEST(ThemeTest)
#include "tst_theme.moc"
