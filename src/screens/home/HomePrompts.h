#pragma once
// The dialogs the dashboard opens after a refresh: the organisation prompt, which has one way
// out (creating the organisation), and the list of set-up items the organisation still lacks.
#include <QList>
#include <functional>
#include "api/home/OrganisationSetup.h"

class QDialog;
class QWidget;
class Translations;

namespace HomePrompts {

// `onCreate` runs once the prompt has closed itself.
QDialog *organisationPrompt(QWidget *parent, const Translations &translations, std::function<void()> onCreate);
// `onComplete` runs once the dialog is accepted; "maybe later" rejects it.
QDialog *setupCompletion(QWidget *parent, const Translations &translations,
                         const QList<OrganisationSetup::Item> &missing, std::function<void()> onComplete);

} // namespace HomePrompts
