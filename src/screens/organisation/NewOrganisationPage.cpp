#include "screens/organisation/NewOrganisationPage.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/PreferenceKeys.h"
#include "core/StandardOrg.h"
#include "screens/organisation/OrganisationChrome.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/crm/PlaceSheets.h"
#include "screens/partials/PlainWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace api::organisation;

namespace {
const char *const kStepTitles[4] = {"Basic Information", "Contact Information", "Address", "Logo"};

// Covers its parent and takes every click while it shows.
QWidget *coveringLayer(QWidget *parent, Theme::Role veil, const QString &name)
{
    auto *layer = new QWidget(parent);
    layer->setObjectName(name);
    layer->setAttribute(Qt::WA_StyledBackground);
    layer->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(name, Theme::css(Theme::withAlpha(veil, 0.45))));
    auto *centre = new QVBoxLayout(layer);
    centre->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 48, layer), 0, Qt::AlignCenter);
    layer->hide();
    return layer;
}

void keepCovering(QWidget *layer)
{
    layer->setGeometry(layer->parentWidget()->rect());
    layer->raise();
}
} // namespace

NewOrganisationPage::NewOrganisationPage(std::optional<Json> organisation, QWidget *parent)
    : QWidget(parent), m_organisation(std::move(organisation)), m_tasks(new PageTasks(this)), m_writes(new CheckedWrites(m_tasks))
{
    connect(m_tasks, &PageTasks::busyChanged, this, [this](int, bool busy) {
        if (busy || m_tasks->isBusy())
            return;
        m_saving = false;
        renderSteps();
    });
    if (m_organisation && !m_organisation->is_object())
        m_organisation.reset();
    m_phone.country = m_mobile.country = unitedStates();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(organisationTitleBar(QStringLiteral("Organisation Details"), this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("wizardForm"));
    auto *steps = new QVBoxLayout(form);
    steps->setContentsMargins(16, 16, 16, 16);
    QWidget *(NewOrganisationPage::*builders[4])() = {&NewOrganisationPage::buildNameStep, &NewOrganisationPage::buildContactStep,
                                                     &NewOrganisationPage::buildAddressStep, &NewOrganisationPage::buildLogoStep};
    for (int i = 0; i < 4; ++i) {
        const QString title = QLatin1String(kStepTitles[i]);
        auto *header = new QPushButton(QStringLiteral("%1   %2").arg(i + 1).arg(title), form);
        header->setObjectName(QStringLiteral("stepHeader%1").arg(i));
        header->setAccessibleName(title);
        header->setFlat(true);
        header->setStyleSheet(QStringLiteral("text-align: left; font-weight: bold; padding: 8px;"));
        connect(header, &QPushButton::clicked, this, [this, i] { setCurrentStep(i); });
        m_headers[size_t(i)] = header;
        steps->addWidget(header);

        auto *content = new QWidget(form);
        auto *contentColumn = new QVBoxLayout(content);
        contentColumn->setContentsMargins(32, 0, 0, 8);
        // Called through a local copy: GCC 12's bounds check misreads the index of the array
        // element when the call goes through it directly.
        QWidget *(NewOrganisationPage::*const build)() = builders[i];
        contentColumn->addWidget((this->*build)());
        auto *controls = new QHBoxLayout;
        auto *saveButton = new QPushButton(i == Logo ? QStringLiteral("Finish") : QStringLiteral("Save"), content);
        saveButton->setObjectName(QStringLiteral("saveStep%1").arg(i));
        saveButton->setDefault(true);
        connect(saveButton, &QPushButton::clicked, this, &NewOrganisationPage::save);
        m_saveButtons[size_t(i)] = saveButton;
        controls->addWidget(saveButton);
        if (i > 0) {
            // Steps change by their headers; the back button moves to the step above.
            auto *back = new QPushButton(QStringLiteral("Back"), content);
            back->setObjectName(QStringLiteral("backStep%1").arg(i));
            back->setFlat(true);
            connect(back, &QPushButton::clicked, this, [this, i] { setCurrentStep(i - 1); });
            controls->addWidget(back);
        }
        controls->addStretch();
        contentColumn->addLayout(controls);
        m_contents[size_t(i)] = content;
        steps->addWidget(content);
    }
    steps->addStretch();
    // Nothing is typed into a step while its save is out: what the host holds is what was sent.
    m_writes->lockWhileOut(form);
    scroll->setWidget(form);
    column->addWidget(scroll, 1);

    // Only the form is covered while a step saves: the title bar's back arrow stays usable.
    m_savingLayer = coveringLayer(scroll, Theme::Role::Overlay, QStringLiteral("savingLayer"));
    m_nameSavingLayer = coveringLayer(m_name, Theme::Role::Surface, QStringLiteral("nameSavingLayer"));

    if (m_organisation)
        initializeControllers(true);
    renderSteps();
    showUnresolvedWrite();
    // A creation decided (here or on another page) gives the name and its Save back.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, &NewOrganisationPage::renderSteps);

    QPointer<NewOrganisationPage> self(this);
    [](QPointer<NewOrganisationPage> self) -> QCoro::Task<void> {
        User user;
        try {
            user = co_await DatabaseHelper::instance().fetchUserbyid();
        } catch (const std::exception &e) {
            qDebug().noquote() << "Error reading the session record:" << errorText(e);
            co_return;
        }
        if (!self)
            co_return;
        self->m_currentUser = user;
        if (self->m_organisation && !json::str(*self->m_organisation, "name").trimmed().isEmpty())
            self->m_nameLocked = true;
        self->renderSteps();
    }(self);
}

void NewOrganisationPage::setCurrentStep(int step)
{
    if (step < BasicInformation || step > Logo)
        return;
    m_step = step;
    renderSteps();
}

void NewOrganisationPage::renderSteps()
{
    for (int i = 0; i < 4; ++i) {
        m_contents[size_t(i)]->setVisible(i == m_step);
        const bool active = i <= m_step;
        m_headers[size_t(i)]->setStyleSheet(QStringLiteral("text-align: left; font-weight: bold; padding: 8px; color: %1;")
                                                .arg(Theme::css(active ? Theme::Role::Primary : Theme::Role::MutedText)));
    }
    // The name of a creation not known yet stays as it was sent until it is decided.
    const bool creating = createUnresolved();
    m_name->setReadOnly(m_nameLocked || m_saving || creating);
    m_name->setEnabled(!(m_nameLocked || m_saving || creating));
    m_saveButtons[BasicInformation]->setEnabled(!creating);
    m_tax->setEnabled(!m_saving);
    m_taxNumber->setEnabled(!m_saving);
    m_taxRow->setVisible(m_tax->isChecked());
    // A step whose save is unresolved takes nothing until it is decided: what it shows stays what
    // was sent. The other steps go on.
    if (m_organisation) {
        const std::pair<int, const char *> detailSteps[] = {{ContactInformation, "contact"}, {Address, "address"}};
        for (const auto &[index, name] : detailSteps) {
            Json body = Json::object();
            body["org_id"] = json::at(*m_organisation, "id");
            const api::Write<StepReply> step = stepWrite(std::move(body), QLatin1String(name));
            m_contents[size_t(index)]->setEnabled(!CheckedWrites::isUnresolved(step.decl(), step.record()));
        }
    }
    renderSaving();
}

void NewOrganisationPage::renderSaving()
{
    m_savingLayer->setVisible(m_saving);
    m_nameSavingLayer->setVisible(m_saving && m_step == BasicInformation);
    if (m_saving) {
        keepCovering(m_savingLayer);
        keepCovering(m_nameSavingLayer);
    }
}

void NewOrganisationPage::save()
{
    // A creation not known yet is decided from its check, never sent again by Save.
    if (m_saving || (m_step == BasicInformation && createUnresolved()))
        return;
    // Nothing is sent while a field of the step answers with a message.
    if (m_step == ContactInformation && !validateContactStep())
        return;
    if (m_step == BasicInformation && !m_nameLocked) {
        const bool named = !m_name->text().isEmpty();
        m_nameError->setText(named ? QString() : QStringLiteral("Please enter company or organisation name"));
        m_nameError->setVisible(!named);
        if (!named)
            return;
    }
    runSave();
}

// The contact step's own fields; the name belongs to the first step, whose save checks it.
bool NewOrganisationPage::validateContactStep()
{
    const QString emailMessage = emailProblem(m_email->text());
    const bool phoneOk = isValidPhoneNumber(m_phone.field->text(), m_phone.country);
    const bool mobileOk = isValidPhoneNumber(m_mobile.field->text(), m_mobile.country);
    const std::pair<QLabel *, QString> shown[] = {
        {m_emailError, emailMessage},
        {m_phone.error, phoneOk ? QString() : QStringLiteral("Invalid phone number")},
        {m_mobile.error, mobileOk ? QString() : QStringLiteral("Invalid mobile number")},
    };
    bool valid = true;
    for (const auto &[label, message] : shown) {
        label->setText(message);
        label->setVisible(!message.isEmpty());
        valid = valid && message.isEmpty();
    }
    return valid;
}

QCoro::Task<void> NewOrganisationPage::runSave()
{
    QPointer<NewOrganisationPage> self(this);
    m_saving = true;
    renderSteps();
    switch (m_step) {
    case BasicInformation: co_await submitName(); break;
    case ContactInformation: co_await submitContactInfo(); break;
    case Address: co_await submitAddress(); break;
    default: co_await uploadLogo(); break;
    }
    if (!self)
        co_return;
    // A step's write still out keeps the page saving until it ends (busyChanged).
    m_saving = m_tasks->isBusy();
    renderSteps();
}

namespace {
QString stepFailureText(const std::exception &e) { return QStringLiteral("Error: ") + errorText(e); }
} // namespace

std::function<void(StepReply)> NewOrganisationPage::stepSaved()
{
    QPointer<NewOrganisationPage> self(this);
    return [self](StepReply reply) {
        if (!self)
            return;
        if (!reply.unanswered)  // found done: the routine has told it
            MessageBar::show(self, reply.message);
        if (reply.accepted())
            self->showChartOfAccountsPrompt();
    };
}

std::function<void(Json)> NewOrganisationPage::organisationMade(QString name)
{
    QPointer<NewOrganisationPage> self(this);
    return [self, name](Json id) {
        if (self)
            QCoro::connect(self->adoptOrganisation(id, name), self.data(), [] {});
    };
}

PageTasks::ErrorHandler NewOrganisationPage::stepFailed()
{
    // The host's refusal is told in its own words, as its answer is; the create's the same way.
    return createFailed();
}

PageTasks::ErrorHandler NewOrganisationPage::createFailed()
{
    QPointer<NewOrganisationPage> self(this);
    return [self](const std::exception &e) {
        if (!self)
            return;
        const auto *refused = dynamic_cast<const api::ApiError *>(&e);
        if (refused && refused->kind() == api::Failure::Refused)
            MessageBar::show(self, refused->message(), MessageBar::Kind::Plain);
        else
            MessageBar::showError(self, stepFailureText(e));
    };
}

QCoro::Task<bool> NewOrganisationPage::submitStep(api::Write<StepReply> write)
{
    // Through the page's writes: answered, or found done after no answer, it goes on; not known
    // yet, the step shows "Check again" and its Save looks instead of sending again.
    m_writes->send<StepReply>(m_step, std::move(write), stepSaved(), stepFailed());
    co_return true;
}

QCoro::Task<bool> NewOrganisationPage::submitName()
{
    QPointer<NewOrganisationPage> self(this);
    const QString name = m_name->text();
    try {
        if (m_organisation) {
            // Named: GCC 12 destroys a temporary handed into co_await twice.
            api::Write<StepReply> rename = stepWrite(nameBody(json::at(*m_organisation, "id"), name), QStringLiteral("name"));
            rename.judgedAgainst(*m_organisation);
            co_return co_await submitStep(std::move(rename));
        }
        // A creation whose outcome is not known yet is looked for by the routine before anything
        // is sent again.
        m_writes->send<Json>(m_step, createWrite(name, m_currentUser.username), organisationMade(name), createFailed());
    } catch (const std::exception &e) {
        if (self)
            MessageBar::showError(this, stepFailureText(e));
    }
    co_return true;
}

void NewOrganisationPage::showUnresolvedWrite()
{
    // Left unresolved by a wizard closed meanwhile: shown as it was left, and its step's Save
    // looks for it rather than sending it again.
    // A new organisation's creation is this wizard's own: one of an earlier wizard is taken up
    // from its head row on the organisations page (takeUpDraft), never by a new wizard.
    if (!m_organisation)
        return;
    if (std::optional<api::Write<StepReply>> step = unresolvedStep(json::at(*m_organisation, "id"))) {
        const Json &info = json::at(step->body(), "info");
        const int kind = &step->decl() == &api::declared::organisationLogo ? Logo
            : info.contains("name")                                       ? BasicInformation
            : info.contains("street")                                     ? Address
                                                                          : ContactInformation;
        setCurrentStep(kind);
        m_writes->showIfUnresolved<StepReply>(kind, *step, stepSaved(), stepFailed());
    }
}

void NewOrganisationPage::takeUpDraft(const QString &draft)
{
    const std::optional<api::Pending> pending =
        api::PendingWrites::instance().pending(api::declared::createOrganisation, api::draftKey(draft));
    if (m_organisation || !pending)
        return;
    m_writes->adoptDraft(draft);
    const QString name = json::str(pending->sent, "name");
    m_name->setText(name);
    setCurrentStep(BasicInformation);
    m_writes->showIfUnresolved<Json>(BasicInformation, createWriteOf(pending->sent), organisationMade(name), createFailed());
    renderSteps();
}

bool NewOrganisationPage::createUnresolved() const
{
    return !m_organisation && m_writes->isUnresolvedHere(api::declared::createOrganisation);
}

QCoro::Task<bool> NewOrganisationPage::adoptOrganisation(Json id, QString name)
{
    QPointer<NewOrganisationPage> self(this);
    if (name.isEmpty())
        name = m_name->text();
    // Found among organisations the host lists without their ids: made, but the wizard cannot name
    // it, and no id is ever written as the text "null". The user picks it from the organisations.
    if (json::textOrEmpty(id).trimmed().isEmpty()) {
        m_nameLocked = true;
        renderSteps();
        MessageBar::show(this, tr("The organisation was created, but the server lists it without its number: choose it "
                                  "from your organisations to go on."));
        co_return false;
    }
    // The new organisation becomes the current one even when nobody is left to see it.
    prefs::orgId.set(json::text(id));
    const std::optional<Json> refreshed = co_await StandardOrg(this).loadUserData();
    if (!self)
        co_return false;
    const Json &organisation = refreshed ? json::at(*refreshed, "organisation") : Json();
    if (organisation.is_object()) {
        m_organisation = organisation;
    } else {
        // The organisation exists though the refresh did not answer: what the next steps need
        // is its id, so a second Save renames it rather than creating another.
        Json created = Json::object();
        created["id"] = id;
        created["name"] = name.toStdString();
        m_organisation = created;
    }
    m_nameLocked = true;
    initializeControllers(false);
    renderSteps();
    showChartOfAccountsPrompt();
    co_return true;
}

QCoro::Task<bool> NewOrganisationPage::submitInfo(std::function<Json(const Json &)> body, QString stepName)
{
    QPointer<NewOrganisationPage> self(this);
    try {
        if (!m_organisation)
            throw AppError(QStringLiteral("The organisation has not been created yet"));
        api::Write<StepReply> step = stepWrite(body(json::at(*m_organisation, "id")), stepName);
        // Judged against the organisation as the wizard holds it.
        step.judgedAgainst(*m_organisation);
        co_return co_await submitStep(std::move(step));
    } catch (const std::exception &e) {
        if (self)
            MessageBar::showError(this, stepFailureText(e));
    }
    co_return false;
}

QCoro::Task<bool> NewOrganisationPage::submitContactInfo()
{
    ContactInfo info;
    info.tax = m_tax->isChecked();
    info.taxNumber = m_taxNumber->text();
    info.phone = sanitizePhoneNumber(m_phone.field->text(), m_phone.country);
    info.mobile = sanitizePhoneNumber(m_mobile.field->text(), m_mobile.country);
    info.website = m_website->text();
    info.email = m_email->text();
    // A named function, not a temporary in the co_await: GCC 12 destroys such a temporary twice.
    std::function<Json(const Json &)> body = [info](const Json &id) { return contactInfoBody(id, info); };
    co_return co_await submitInfo(std::move(body), QStringLiteral("contact"));
}

QCoro::Task<bool> NewOrganisationPage::submitAddress()
{
    const AddressInfo info{m_street->text(), m_street2->text(), m_city->text(),
                           m_stateText->text(), m_zip->text(), m_country->text()};
    std::function<Json(const Json &)> body = [info](const Json &id) { return addressBody(id, info); };
    co_return co_await submitInfo(std::move(body), QStringLiteral("address"));
}

QCoro::Task<bool> NewOrganisationPage::uploadLogo()
{
    QPointer<NewOrganisationPage> self(this);
    try {
        if (!m_organisation)
            throw AppError(QStringLiteral("The organisation has not been created yet"));
        QByteArray bytes;
        if (m_logoFile) {
            QFile file(*m_logoFile);
            if (!file.open(QIODevice::ReadOnly))
                throw PlatformError(file.errorString());
            bytes = file.read(logoSizeLimit + 1);
            if (bytes.size() > logoSizeLimit)
                throw AppError(QStringLiteral("Logo must be less than 4MB"));
        }
        // Without an answer the organisation is read again: a logo other than the one it showed
        // before is the upload done; not known yet, Finish looks instead of uploading again.
        const Json id = json::at(*m_organisation, "id");
        api::Write<StepReply> upload = logoWrite(id, bytes, json::str(*m_organisation, "logo_url"));
        co_return co_await submitStep(std::move(upload));
    } catch (const std::exception &e) {
        if (self)
            MessageBar::showError(this, stepFailureText(e));
    }
    co_return false;
}

WizardFields NewOrganisationPage::currentFields() const
{
    WizardFields f;
    f.email = m_email->text();
    f.phone = m_phone.field->text();
    f.mobile = m_mobile.field->text();
    f.street = m_street->text();
    f.city = m_city->text();
    f.country = m_country->text();
    f.taxNumber = m_taxNumber->text();
    f.tax = m_tax->isChecked();
    f.hasLogo = m_logoFile.has_value() || m_logoAddress.has_value();
    return f;
}

void NewOrganisationPage::showChartOfAccountsPrompt()
{
    const QList<OrganisationSetup::Item> pending = pendingItems(currentFields());
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("setupPrompt"));
    dialog->setWindowTitle(QStringLiteral("Organization Setup"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(dialog);
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    QLabel *title = plainLabel(QStringLiteral("Organization Setup"), content);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    column->addWidget(title);
    auto *buttons = new QDialogButtonBox(dialog);
    const auto openChart = [this, dialog] {
        dialog->accept();
        // The chart-of-accounts set-up needs the organisation; without one there is nothing to set up.
        if (m_organisation)
            if (Navigator *nav = Navigator::of(this))
                nav->pushNamed(QStringLiteral("/accounting/chart-of-accounts"), QVariant::fromValue(*m_organisation));
    };
    if (!pending.isEmpty()) {
        column->addWidget(plainLabel(QStringLiteral("The following items are pending:"), content));
        for (OrganisationSetup::Item item : pending) {
            auto *row = new QHBoxLayout;
            auto *sign = new QLabel(content);
            sign->setPixmap(Icons::pixmap(Icons::TriangleExclamation, Icons::Style::Solid, 16, Theme::color(Theme::Role::Warning)));
            row->addWidget(sign);
            QLabel *name = plainLabel(pendingItemTitle(item), content);
            name->setObjectName(QStringLiteral("pendingItem"));
            row->addWidget(name, 1);
            column->addLayout(row);
        }
        QLabel *question = plainLabel(
            QStringLiteral("Would you like to complete these items first or proceed to Chart of Accounts setup?"), content);
        question->setWordWrap(true);
        column->addWidget(question);
        QPushButton *first = buttons->addButton(QStringLiteral("Complete Setup First"), QDialogButtonBox::RejectRole);
        first->setFlat(true);
        const int step = stepOf(pending.first());
        connect(first, &QPushButton::clicked, this, [this, dialog, step] {
            dialog->reject();
            setCurrentStep(step);
        });
        QPushButton *anyway = buttons->addButton(QStringLiteral("Continue Anyway"), QDialogButtonBox::AcceptRole);
        anyway->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 6px 12px;")
                                  .arg(Theme::css(Theme::Role::WarningFill), Theme::css(Theme::Role::OnWarningFill)));
        connect(anyway, &QPushButton::clicked, this, openChart);
    } else {
        for (const char *line : {"Great! Your organization setup is complete.",
                                 "Would you like to set up your Chart of Accounts now? This is an essential step for "
                                 "managing your finances."}) {
            QLabel *label = plainLabel(QLatin1String(line), content);
            label->setWordWrap(true);
            column->addWidget(label);
        }
        QPushButton *setUp = buttons->addButton(QStringLiteral("Set Up Chart of Accounts"), QDialogButtonBox::AcceptRole);
        setUp->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 6px 12px;")
                                 .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
        connect(setUp, &QPushButton::clicked, this, openChart);
    }
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    outer->addWidget(buttons);
    dialog->resize(420, 320);
    dialog->open();
}
