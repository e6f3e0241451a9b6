#pragma once
// The row naming the user's organisation; it opens the organisation, or the wizard to finish it.
#include "screens/home/HomeWidgets.h"

class Translations;

class OrganisationCard : public homeui::RowButton {
public:
    explicit OrganisationCard(const Translations &translations, QWidget *parent = nullptr);
};
