/*
 * Builds the two set-up dialogs and returns them unopened, so the caller decides when to show
 * them. Both stack a title with an icon, a prompt, one row per set-up item made by setupItem, and
 * a default button. That button closes the dialog first and then runs the caller's callback, so
 * whatever the callback opens does not compete with a prompt that is still up. Texts are
 * translated while building; the returned dialogs do not keep the Translations reference.
 */
#include "screens/home/HomePrompts.h"
#include "screens/partials/Theme.h"
#include "core/Translations.h"
#include "screens/home/HomeWidgets.h"
#include "screens/partials/PlainWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using homeui::errorColor;
using homeui::iconLabel;
using homeui::NonDismissableDialog;
using homeui::primaryColor;

namespace HomePrompts {

namespace {

// The row and its children are made without a parent: the row's layout adopts the icon and label,
// and the dialog's layout adopts the row. `name` is kept in a dynamic property as an untranslated
// tag, while `text` also becomes the accessible name because a plain QWidget has no text of its
// own.
QWidget *setupItem(char32_t icon, const QString &text, const char *name)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("setupItem"));
    row->setProperty("item", QString::fromLatin1(name));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(iconLabel(icon, 16, Theme::color(Theme::Role::PrimaryText)));
    auto *label = plainLabel(text);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    row->setAccessibleName(text);
    return row;
}

} // namespace

QDialog *organisationPrompt(QWidget *parent, const Translations &translations, std::function<void()> onCreate)
{
    auto translate = [&translations](const QString &key) { return translations.translate(key); };
    auto *dialog = new NonDismissableDialog(parent);
    dialog->setObjectName(QStringLiteral("organisationPrompt"));
    // Takes the close button off the title bar. Closes that come another way, such as a window
    // manager shortcut, are still refused by the dialog's closeEvent.
    dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
    dialog->setWindowTitle(translate(QStringLiteral("home.org_setup_required")));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QHBoxLayout;
    title->addWidget(iconLabel(0xF1AD, 24, errorColor()));
    auto *titleText = plainLabel(translate(QStringLiteral("home.org_setup_required")));
    titleText->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    title->addWidget(titleText, 1);
    layout->addLayout(title);
    auto *prompt = plainLabel(translate(QStringLiteral("home.org_setup_prompt")));
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    layout->addWidget(setupItem(0xF0B1, translate(QStringLiteral("home.setup_items.organization_details")),
                                "organisation"));
    auto *description = plainLabel(translate(QStringLiteral("home.org_setup_description")));
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(Theme::css(Theme::Role::MutedText)));
    layout->addWidget(description);
    auto *create = new QPushButton(Icons::icon(0xF061), translate(QStringLiteral("home.create_organization")), dialog);
    create->setObjectName(QStringLiteral("createOrganisation"));
    create->setAccessibleName(create->text());
    create->setDefault(true);
    layout->addWidget(create, 0, Qt::AlignRight);
    // The dialog is the context object, so the connection ends with it. `onCreate` must hold a
    // target, since calling an empty std::function throws std::bad_function_call.
    QObject::connect(create, &QPushButton::clicked, dialog, [dialog, onCreate = std::move(onCreate)] {
        // A plain close() would be ignored here; closeForAction lifts that block first. Slots
        // connected directly to finished or accepted run inside this call, before `onCreate`.
        dialog->closeForAction();
        onCreate();
    });
    return dialog;
}

QDialog *setupCompletion(QWidget *parent, const Translations &translations,
                         const QList<OrganisationSetup::Item> &missing, std::function<void()> onComplete)
{
    auto translate = [&translations](const QString &key) { return translations.translate(key); };
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("setupCompletionDialog"));
    dialog->setWindowTitle(translate(QStringLiteral("home.complete_setup")));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QHBoxLayout;
    // A local copy, so the 0.8 alpha softens this icon without touching the theme's colour.
    QColor warning = errorColor();
    warning.setAlphaF(0.8f);
    title->addWidget(iconLabel(0xF071, 24, warning));
    auto *titleText = plainLabel(translate(QStringLiteral("home.complete_setup")));
    titleText->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    title->addWidget(titleText, 1);
    layout->addLayout(title);
    auto *prompt = plainLabel(translate(QStringLiteral("home.complete_setup_prompt")));
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    // Rows follow the order of `missing`, so {Logo, Tax} gives the logo row and then the tax row.
    // An empty list still yields a dialog, with the prompt and buttons but no rows.
    for (OrganisationSetup::Item item : missing) {
        using I = OrganisationSetup::Item;
        const char *name = OrganisationSetup::name(item);
        // There is no default branch: a new Item value gets no row until a case is added, and the
        // compiler can warn about the gap.
        switch (item) {
        case I::Contact:
            layout->addWidget(setupItem(0xF2BB, translate(QStringLiteral("home.setup_items.contact_information")), name));
            break;
        case I::Address:
            layout->addWidget(setupItem(0xF3C5, translate(QStringLiteral("home.setup_items.address")), name));
            break;
        case I::Logo:
            layout->addWidget(setupItem(0xF03E, translate(QStringLiteral("home.setup_items.company_logo")), name));
            break;
        case I::Tax:
            layout->addWidget(setupItem(0xF543, translate(QStringLiteral("home.setup_items.tax_information")), name));
            break;
        }
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *later = new QPushButton(translate(QStringLiteral("home.maybe_later")), dialog);
    later->setObjectName(QStringLiteral("maybeLater"));
    later->setAccessibleName(later->text());
    auto *complete = new QPushButton(Icons::icon(0xF061), translate(QStringLiteral("home.complete_setup_button")), dialog);
    complete->setObjectName(QStringLiteral("completeSetup"));
    complete->setAccessibleName(complete->text());
    complete->setDefault(true);
    buttons->addWidget(later);
    buttons->addWidget(complete);
    layout->addLayout(buttons);
    // Escape takes the same reject path in a plain QDialog, so neither way out runs `onComplete`.
    QObject::connect(later, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(complete, &QPushButton::clicked, dialog, [dialog, onComplete = std::move(onComplete)] {
        dialog->accept();
        onComplete();
    });
    return dialog;
}

} // namespace HomePrompts
