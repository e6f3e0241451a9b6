/*
 * Lays out the greeting card once, in the constructor: three lines of text on a gradient, with two
 * pale clouds to the right. Only the first name changes later, through setFirstName, so the card
 * can be shown before the name is known. The other texts keep the language they were built with.
 */
#include "screens/home/GreetingBanner.h"
#include "screens/partials/Theme.h"
#include "core/Translations.h"
#include "screens/home/HomeWidgets.h"
#include "screens/partials/PlainWidgets.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

using homeui::iconLabel;
using homeui::primaryColor;
using homeui::rgba;

GreetingBanner::GreetingBanner(const Translations &translations, QWidget *parent) : QFrame(parent)
{
    auto translate = [&translations](const QString &key) { return translations.translate(key); };
    const QColor primary = primaryColor();
    auto *banner = this;
    banner->setObjectName(QStringLiteral("greeting"));
    // darker(125) divides the colour's brightness by 1.25 and darker(112) by 1.12, so a brightness
    // of 200 runs from 160 through about 179 to 200, top left to bottom right. The selector by
    // name keeps the gradient off the labels, which are frames too.
    banner->setStyleSheet(QStringLiteral("QFrame#greeting { border-radius: 16px; background: qlineargradient("
                                         "x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:0.5 %2, stop:1 %3); }")
                              // Opaque from end to end: the white greeting reads at 4.5:1 on all of it.
                              .arg(rgba(primary.darker(125), 1.0), rgba(primary.darker(112), 1.0), rgba(primary, 1.0)));
    auto *shadow = new QGraphicsDropShadowEffect(banner);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(Theme::color(Theme::Role::Shadow));
    // The banner takes ownership of the effect, and a widget holds just one: setting another here
    // would delete the shadow.
    banner->setGraphicsEffect(shadow);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(20, 20, 20, 20);
    auto *texts = new QVBoxLayout;
    // Ends in a semicolon so that each label can append its own font size. The transparent
    // background lets the gradient show through.
    const QString onPrimary = QStringLiteral("color: %1; background: transparent;").arg(Theme::css(Theme::Role::OnPrimary));
    auto *hello = plainLabel(translate(QStringLiteral("home.hello")));
    hello->setObjectName(QStringLiteral("hello"));
    hello->setStyleSheet(onPrimary + QStringLiteral("font-size: 14px;"));
    // Starts empty and is kept as a member because setFirstName fills it later.
    m_firstName = plainLabel(QString());
    m_firstName->setObjectName(QStringLiteral("firstName"));
    m_firstName->setStyleSheet(onPrimary + QStringLiteral("font-size: 18px; font-weight: bold;"));
    auto *welcome = plainLabel(translate(QStringLiteral("home.welcome_back")));
    welcome->setStyleSheet(onPrimary + QStringLiteral("font-size: 12px;"));
    texts->addWidget(hello);
    texts->addWidget(m_firstName);
    texts->addWidget(welcome);
    row->addLayout(texts, 1);
    // Two faint clouds as decoration.
    const QColor cloud = Theme::withAlpha(Theme::Role::OnPrimary, 0.25);
    auto *clouds = new QVBoxLayout;
    auto *big = iconLabel(0xF0C2, 40, cloud);
    auto *small = iconLabel(0xF0C2, 24, cloud);
    big->setStyleSheet(QStringLiteral("background: transparent;"));
    small->setStyleSheet(QStringLiteral("background: transparent;"));
    // Faint on purpose: nothing to read, and nothing for a screen reader to say.
    for (QLabel *decoration : {big, small})
        decoration->setProperty("decoration", true);
    // Opposite alignments stagger the clouds: the large one to the right, the small one below it
    // to the left.
    clouds->addWidget(big, 0, Qt::AlignRight);
    clouds->addWidget(small, 0, Qt::AlignLeft);
    row->addLayout(clouds);
}

// Can be called any number of times; an empty name leaves the line blank.
void GreetingBanner::setFirstName(const QString &name) { m_firstName->setText(name); }
