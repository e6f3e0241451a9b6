/*
 * Builds a row of icon buttons from one constant table and later names them from the same table.
 * Adding the buttons gives them icons and click handlers but no texts; the naming step pairs
 * button i with table row i, so the returned list must be passed back in the same order. Naming
 * can be repeated whenever the language changes.
 */
#include "screens/auth/MakerProfiles.h"
#include "core/MakerLinks.h"
#include "platform/UrlLauncher.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

namespace {
struct Profile {
    const char *objectName;
    const char *key;
    char32_t icon;
    Icons::Style style;
    QUrl (*address)();
};

const Profile kProfiles[] = {
    {"instagramLink", "login.social.instagram", Icons::Instagram, Icons::Style::Brands, &MakerLinks::instagram},
    {"linkedinLink", "login.social.linkedin", Icons::Linkedin, Icons::Style::Brands, &MakerLinks::linkedin},
    {"youtubeLink", "login.social.youtube", Icons::Youtube, Icons::Style::Brands, &MakerLinks::youtube},
    {"websiteLink", "login.social.website", Icons::Globe, Icons::Style::Solid, &MakerLinks::website},
};
} // namespace

QList<QToolButton *> makerprofiles::addButtons(QHBoxLayout *row, QWidget *parent)
{
    QList<QToolButton *> buttons;
    // This stretch and its twin after the loop share the spare width, which centres the buttons.
    row->addStretch();
    for (const Profile &profile : kProfiles) {
        auto *button = new QToolButton(parent);
        button->setObjectName(QLatin1String(profile.objectName));
        button->setIcon(Icons::icon(profile.icon, profile.style, Theme::color(Theme::Role::Neutral)));
        button->setIconSize(QSize(24, 24));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::StrongFocus);
        // Resolved once, while the button is built; the click handler keeps its own copy.
        const QUrl url = profile.address();
        QObject::connect(button, &QToolButton::clicked, button, [url] { Urls::instance().launch(url); });
        buttons << button;
        row->addWidget(button);
    }
    row->addStretch();
    return buttons;
}

void makerprofiles::name(const QList<QToolButton *> &buttons, const Translations &translations)
{
    // Bounded by both the list and the table, so a list of another length reads past neither.
    for (int i = 0; i < buttons.size() && i < int(std::size(kProfiles)); ++i) {
        buttons[i]->setToolTip(translations.translate(QLatin1String(kProfiles[i].key)));
        buttons[i]->setAccessibleName(buttons[i]->toolTip());
    }
}
