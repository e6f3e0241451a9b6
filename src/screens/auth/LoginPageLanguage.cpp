/*
 * Loads the sign-in page's texts and lets the user change their language. At loading the current
 * language is used; later a row of the sheet passes its code to _setLocale(), which remembers it
 * and loads its texts. Both routes fill a separate Translations object and replace the page's
 * texts only when loading succeeds, then clear the busy state either way.
 */
#include "screens/auth/LoginPage.h"
#include "core/Preferences.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The sign-in page's language: the languages offered, the sheet that chooses one, and loading it.

namespace {
struct LanguageChoice {
    const char *flag;
    const char *name;
    const char *code;
};
// The code names the language file to load and is also stored as the preference, so a new row
// needs a code that Translations can load.
const LanguageChoice kLoginLanguages[] = {
    {"🇺🇸", "English", "en"},
    {"🇫🇷", "Français", "fr"},
    {"🇸🇦", "العربية", "ar"},
    {"🇨🇳", "中文", "zh"},
    {"🇮🇳", "हिंदी", "hi"},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Language

void LoginPage::_loadTranslations()
{
    Translations loaded;
    if (loaded.loadCurrent()) {
        _translations = loaded;
        // From here _locale holds the loaded language code in place of its initial "en_US";
        // retranslate() comes after both members are set.
        _locale = loaded.languageCode();
        retranslate();
    }
    _isBusy = false;
    refresh();
}

void LoginPage::_setLocale(const QString &code)
{
    // The choice is stored before loading, so it is kept even if the texts cannot be loaded and
    // the page stays in its former language.
    Preferences::instance().setString(QStringLiteral("language"), code);
    Translations loaded;
    if (loaded.load(code)) {
        _translations = loaded;
        _locale = code;
        retranslate();
    }
    _isBusy = false;
    refresh();
}

void LoginPage::openLanguageSheet()
{
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("languageSheet"));
    // open() does not block, so the sheet outlives this method and has to free itself when closed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(translate(QStringLiteral("login.language.select")));
    auto *layout = new QVBoxLayout(sheet);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(sheet);
    icon->setPixmap(Icons::pixmap(Icons::Globe, Icons::Style::Solid, 24, Theme::color(Theme::Role::Neutral)));
    auto *title = new QLabel(translate(QStringLiteral("login.language.select")), sheet);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(icon);
    header->addWidget(title, 1);
    layout->addLayout(header);
    for (const auto &choice : kLoginLanguages) {
        const QString name = QString::fromUtf8(choice.name);
        auto *row = new QPushButton(QString::fromUtf8(choice.flag) + QStringLiteral("  ") + name, sheet);
        row->setObjectName(QStringLiteral("language_") + QLatin1String(choice.code));
        row->setAccessibleName(name);
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        const QString code = QLatin1String(choice.code);
        connect(row, &QPushButton::clicked, this, [this, sheet, code] {
            sheet->accept();
            _setLocale(code);
        });
        layout->addWidget(row);
    }
    // A sheet along the bottom edge of the page.
    sheet->adjustSize();
    const QPoint bottomLeft = mapToGlobal(QPoint(0, height()));
    // For a page 400 wide and 700 high at (100, 50), the bottom left is (100, 750); a sheet 300
    // high is then placed at (100, 450), 400 wide.
    sheet->setGeometry(bottomLeft.x(), bottomLeft.y() - sheet->height(), width(), sheet->height());
    sheet->open();
}

