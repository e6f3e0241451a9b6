#pragma once
// The root window: title, light/dark theme, locale (with Qt's own translations for its
// standard dialogs) and the page navigator.
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>
#include "app/Navigator.h"

class ThemeProvider {
public:
    // The palette of a theme; dark or light.
    static QPalette getPatchedTheme(bool dark);
};

class AppRoot : public QMainWindow {
    Q_OBJECT
public:
    // The supported locales, in order.
    static const QStringList supportedLocales;

    explicit AppRoot(QWidget *parent = nullptr);
    ~AppRoot() override;
    static AppRoot *instance();

    Navigator *navigator() const { return m_navigator; }
    bool isDark() const { return m_dark; }
    QLocale locale() const { return m_locale; }

    void updateThemeMode(bool dark);
    void updateLocale(const QString &languageCode);
    // Opens the initial route ("/" unless the program was started with a link).
    void start(const QString &initialRoute = QStringLiteral("/"));
    // Tells of the unresolved writes' record found damaged at start-up, set aside (once, by start).
    void tellSetAsideWrites();

signals:
    void themeChanged(bool dark);
    void localeChanged(const QLocale &locale);

private:
    void _loadSettings();
    void applyTheme(bool animate);
    void applyLocale();

    Navigator *m_navigator;
    bool m_dark = false;
    QLocale m_locale{QLocale::English, QLocale::UnitedStates};
    QTranslator m_qtTranslator;
    bool m_translatorInstalled = false;
};
