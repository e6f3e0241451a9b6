#include "app/AppRoot.h"
#include "api/Writes.h"

#include <QMessageBox>
#include "core/PreferenceKeys.h"
#include "core/AppConfig.h"
#include "core/Preferences.h"
#include "screens/partials/AppStyle.h"
#include "screens/partials/FirstPaint.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPropertyAnimation>
#include <QStyle>
#include <QStyleFactory>
#include <memory>
#include <QDebug>

const QStringList AppRoot::supportedLocales = {
    QStringLiteral("en_US"), QStringLiteral("fr_FR"), QStringLiteral("ar_AE"),
    QStringLiteral("zh_CN"), QStringLiteral("hi_IN"),
};

namespace {
AppRoot *g_root = nullptr;

// The program's icon, read as the PNG it is. A QIcon made from the file name asks every image
// format plugin whether it reads the file: that loads all of them and their libraries (TIFF,
// WebP, JPEG, SVG...), about a fifth of the start-up's work and several MiB, before the first paint.
QIcon applicationIcon()
{
    QImageReader reader(Assets::path(QStringLiteral("images/olmar_app_icon.png")), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
} // namespace

QPalette ThemeProvider::getPatchedTheme(bool dark)
{
    // The style only lends its palette: made once and freed (one per theme change used to stay).
    static const QPalette fusion = [] {
        const std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
        return style ? style->standardPalette() : QPalette();
    }();
    QPalette p = fusion;
    // A selected row's white text reads at 4.5:1 or more on the highlight, in both themes.
    p.setColor(QPalette::Highlight, dark ? QColor(0x2a, 0x6f, 0xd6) : QColor(0x1f, 0x6f, 0xb2));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Hints and the lesser texts drawn in it read at 4.5:1 on a field and on the window.
    p.setColor(QPalette::PlaceholderText, dark ? QColor(0xa0, 0xa0, 0xa0) : QColor(0x6b, 0x6b, 0x6b));
    // A locked choice (a combo box or switch in view mode) still shows a value the user reads: it
    // is drawn no fainter than an empty field's placeholder.
    if (!dark) {
        const QColor locked(0x5f, 0x5f, 0x5f);
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            p.setColor(QPalette::Disabled, role, locked);
        return p;
    }
    const QColor window(0x30, 0x30, 0x30), base(0x21, 0x21, 0x21), text(0xee, 0xee, 0xee);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    // White on the buttons: their faces are lighter than the window, and a focused one lighter still.
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(0x90, 0xca, 0xf9));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xb0, 0xb0, 0xb0));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xb0, 0xb0, 0xb0));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xb0, 0xb0, 0xb0));
    return p;
}

AppRoot::AppRoot(QWidget *parent) : QMainWindow(parent), m_navigator(new Navigator(this))
{
    g_root = this;
    setWindowTitle(QStringLiteral("Tarvel Accounting"));
    // Decoding the icon is a tenth of the start-up's work; the window shows without it first.
    afterFirstPaint(this, [this] { setWindowIcon(applicationIcon()); });
    setCentralWidget(m_navigator);
    Navigator::setApplication(m_navigator);
    resize(1100, 760);
    QApplication::setStyle(new AppStyle);
    applyTheme(false);
    _loadSettings();
}

AppRoot::~AppRoot()
{
    if (g_root == this)
        g_root = nullptr;
}

AppRoot *AppRoot::instance() { return g_root; }

void AppRoot::_loadSettings()
{
    m_dark = prefs::isDarkMode.get();
    QString language = prefs::language.read().value_or(QString());
    if (language.isEmpty()) {
        language = QStringLiteral("en");
        if (!prefs::language.set(language))
            qDebug() << "Error loading settings: the preferences could not be written";
    }
    m_locale = QLocale(language);
    applyTheme(false);
    applyLocale();
}

void AppRoot::updateThemeMode(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    applyTheme(true);
}

void AppRoot::updateLocale(const QString &languageCode)
{
    m_locale = QLocale(languageCode);
    applyLocale();
}

void AppRoot::applyTheme(bool animate)
{
    // Cross-fade: a picture of the old look fades out over 200 ms above the new one.
    if (animate && isVisible() && centralWidget()) {
        auto *shot = new QLabel(this);
        shot->setPixmap(grab());
        shot->setGeometry(rect());
        shot->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *effect = new QGraphicsOpacityEffect(shot);
        shot->setGraphicsEffect(effect);
        shot->show();
        auto *fade = new QPropertyAnimation(effect, "opacity", shot);
        fade->setDuration(200);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::finished, shot, &QObject::deleteLater);
        fade->start();
    }
    QApplication::setPalette(ThemeProvider::getPatchedTheme(m_dark));
    emit themeChanged(m_dark);
}

void AppRoot::applyLocale()
{
    QLocale::setDefault(m_locale);
    if (m_translatorInstalled) {
        QCoreApplication::removeTranslator(&m_qtTranslator);
        m_translatorInstalled = false;
    }
    if (m_locale.language() != QLocale::English
        && m_qtTranslator.load(m_locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&m_qtTranslator);
        m_translatorInstalled = true;
    }
    QApplication::setLayoutDirection(m_locale.textDirection());
    emit localeChanged(m_locale);
}

void AppRoot::start(const QString &initialRoute)
{
    if (!m_navigator->pushNamed(initialRoute) && initialRoute != QLatin1String("/"))
        m_navigator->pushNamed(QStringLiteral("/"));
    tellSetAsideWrites();
}

void AppRoot::tellSetAsideWrites()
{
    // The writes whose outcome was not known could not be read back: the user must know that
    // what they sent last time may or may not have been done, and where the damaged record lies.
    const QString setAside = api::PendingWrites::instance().setAside();
    if (setAside.isEmpty())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Tarvel Accounting"),
                                tr("The record of writes whose outcome was not known yet could not be read, so this program "
                                   "cannot tell which of them the server did. Check the records you saved, sent or booked "
                                   "last time before doing them again. The damaged record was kept as:\n%1").arg(setAside),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("writesSetAside"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
