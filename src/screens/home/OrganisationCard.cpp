/*
 * Builds the row on RowButton with an empty title, whose label is made bold and can be found by
 * its object name.
 */
#include "screens/home/OrganisationCard.h"
#include "core/Translations.h"

OrganisationCard::OrganisationCard(const Translations &translations, QWidget *parent)
    : RowButton(0xF1AD, QString(), translations.translate(QStringLiteral("home.manage_company")), 0xF362, parent)
{
    setObjectName(QStringLiteral("organisationCard"));
    QLabel *name = titleLabel();
    name->setObjectName(QStringLiteral("organisationName"));
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
}
