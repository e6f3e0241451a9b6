/*
 * Builds the dashboard's top bar: logo, title and a refresh button whose click is passed on as
 * refreshRequested. Two widgets share the logo's place, a label for the built-in icon and a
 * network image for the organisation's own. showLogo decides between them and can be called again
 * whenever the address may have changed.
 */
#include "screens/home/HomeAppBar.h"
#include "screens/partials/Theme.h"
#include "api/home/HomeController.h"
#include "core/AppConfig.h"
#include "screens/home/HomeWidgets.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/PlainWidgets.h"

#include <QHBoxLayout>
#include <QToolButton>

using homeui::primaryColor;

HomeAppBar::HomeAppBar(const Translations &translations, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appBar"));
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(12, 8, 8, 8);
    m_logo = new QLabel(this);
    m_logo->setFixedSize(16, 16);
    m_logoImage = new NetworkImage(QSize(16, 16), this);
    m_logoImage->setObjectName(QStringLiteral("organisationLogo"));
    bar->addWidget(m_logo);
    bar->addWidget(m_logoImage);
    auto *title = plainLabel(translations.translate(QStringLiteral("menu.dashboard")), this);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 500;"));
    bar->addSpacing(8);
    // The stretch pushes the refresh button to the right edge.
    bar->addWidget(title, 1);
    auto *refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setIcon(Icons::icon(0xF021));
    refresh->setToolTip(translations.translate(QStringLiteral("home.refresh")));
    // The button shows only an icon, so a screen reader needs the tooltip's text as its name.
    refresh->setAccessibleName(refresh->toolTip());
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, &HomeAppBar::refreshRequested);
    bar->addWidget(refresh);
}

void HomeAppBar::showLogo(HomeController &controller)
{
    const std::optional<QString> address = controller.logoAddress();
    if (!address) {
        QPixmap icon(Assets::path(QStringLiteral("images/olmar_app_icon.png")));
        // If the image cannot be loaded, a drawn glyph takes its place. Scaling keeps the
        // proportions, so a 64 by 32 image would become 16 by 8.
        m_logo->setPixmap(icon.isNull() ? Icons::pixmap(0xF1AD, Icons::Style::Solid, 16, Theme::color(Theme::Role::PrimaryText))
                                        : icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_logo->show();
        m_logoImage->hide();
        return;
    }
    m_logo->hide();
    m_logoImage->show();
    // The widgets are already switched at this point, so a refusal here just leaves the network
    // image with what it last held.
    if (!controller.takeLogoReload(*address))
        return;
    // Drawn anew for each load, so it follows the palette's current text colour.
    const QPixmap building = Icons::pixmap(0xF1AD, Icons::Style::Solid, 16, palette().color(QPalette::WindowText));
    m_logoImage->load(*address, building, building);
}
