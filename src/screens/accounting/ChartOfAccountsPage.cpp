/*
 * Runs the accounting set-up page: it loads the organisation's records, the country's templates
 * and the stored defaults, draws the sections that apply, and submits a chart, a template or the
 * defaults. Data flows one way, from setupLoad() through loaded() into the member lists and the
 * form, and render() rebuilds the content from those. Submissions go through CheckedWrites, and a
 * successful one ends in submitted(), which starts a new load. Edits to template rows live in the
 * template lists until they are applied. offerWrites() must run after each render, since the new
 * buttons do not yet know about submissions with an unknown outcome.
 */
#include "screens/accounting/ChartOfAccountsPage.h"
#include "screens/accounting/ChartDefaultsCard.h"
#include "screens/accounting/ChartRowDialogs.h"
#include "screens/accounting/ChartSetupSections.h"
#include "screens/invoicing/ActionConfirmDialog.h"

#include "api/accounting/ChartOfAccounts.h"
#include "api/accounting/ChartTemplates.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "screens/partials/CountryPicker.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QItemSelectionModel>
#include <QVBoxLayout>

using accounting::setup::RowKind;
using accounting::setup::Section;
namespace setup = accounting::setup;
using api::accounting::TemplateKind;

namespace {
// Appended to the error shown when the confirmation for a template or for the defaults is
// declined.
const QString kCancelled = QStringLiteral("Exception: Operation cancelled by user");

// One load: the organisation's chart, journals and taxes, the templates of its country, then the
// session refresh for the stored defaults. A failed step is reported and the next one still runs,
// except a failed refresh, which ends the load.
} // namespace

// Each step leaves a result, an error text or, for templates, possibly both. loaded() therefore
// looks at results and errors separately rather than treating the load as one success or failure.
struct ChartSetupLoad {
    std::optional<api::accounting::ChartOfAccounts> chart;
    QString chartError;
    std::optional<api::accounting::TemplateLists> templates;
    QString templateError;
    std::optional<Json> organisation;
    QString organisationError;
};

namespace {
// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first co_await. The steps run one after another, and each
// catches its own exception so that it cannot stop the next.
QCoro::Task<ChartSetupLoad> setupLoad(QPointer<QObject> origin, QString country)
{
    ChartSetupLoad load;
    try {
        load.chart = co_await api::accounting::loadChart();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading accounts:" << errorText(e);
        load.chartError = errorText(e);
    }
    // The page may be destroyed during any wait. `origin` is then null, and the remaining requests
    // are skipped.
    if (!origin)
        co_return load;
    try {
        load.templates = co_await api::accounting::loadTemplates(country);
        // A reply can carry some lists together with an error, so both are kept: loaded() uses the
        // lists it got and still reports the text.
        load.templateError = load.templates->error;
    } catch (const std::exception &e) {
        load.templateError = errorText(e);
    }
    if (!origin)
        co_return load;
    try {
        const std::optional<Json> user = co_await StandardOrg(origin).loadUserData();
        // Only an object counts as an organisation. The two messages tell a refresh that gave no
        // user data from one whose data lacks the organisation.
        const Json organisation = user ? json::at(*user, "organisation") : Json();
        if (organisation.is_object())
            load.organisation = organisation;
        else
            load.organisationError = user ? QStringLiteral("The organisation is missing from the session")
                                          : QStringLiteral("The session could not be refreshed");
    } catch (const std::exception &e) {
        load.organisationError = errorText(e);
    }
    co_return load;
}

// Anything that is not an array, null included, becomes an empty list, so callers can iterate
// without checking the type.
QList<Json> listOf(const Json &list) { return list.is_array() ? QList<Json>(list.begin(), list.end()) : QList<Json>{}; }

// Maps the row kind used by the sections to the kind the template calls expect; Account is the
// fallthrough and gives Charts.
TemplateKind templateKind(RowKind kind)
{
    return kind == RowKind::Journal ? TemplateKind::Journals : kind == RowKind::Tax ? TemplateKind::Taxes : TemplateKind::Charts;
}
} // namespace

// The organisation passed in supplies only the name for the title and the first country. The
// stored defaults come from the session refresh, so `_organisation` stays unset until a load
// delivers it. render() runs before the first load so that the scroll area already has content
// when the busy view is lifted.
ChartOfAccountsPage::ChartOfAccountsPage(Json organisation, QWidget *parent)
    : QWidget(parent), _tasks(new PageTasks(this)), _writes(new CheckedWrites(_tasks)),
      _organisationArg(std::move(organisation)), _form(setup::emptyForm())
{
    setObjectName(QStringLiteral("ChartOfAccountsPage"));
    _translations.loadCurrent();
    _country = json::str(_organisationArg, "country");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QString title = translate(QStringLiteral("accounting.chart_of_accounts.management"));
    if (const QString name = json::str(_organisationArg, "name"); !name.isEmpty())
        title += QStringLiteral(" - ") + name;
    const TitleBar top = makeTitleBar(this, title);
    _refresh = addTitleAction(top, Icons::RotateRight, QStringLiteral("Refresh"));
    connect(_refresh, &QToolButton::clicked, this, &ChartOfAccountsPage::_initializeData);
    layout->addWidget(top.bar);

    // The order of the two pages matters: setBusy() relies on index 0 being the loading view and
    // index 1 the scroll area.
    _body = new QStackedWidget(this);
    _body->addWidget(loadingView(_body, translate(QStringLiteral("common.loading"))));
    _scroll = new QScrollArea(_body);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->addWidget(_scroll);
    layout->addWidget(_body, 1);

    render();
    setBusy(true);
    connect(_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // A submission decided or left unknown ends its wait, as an answer does.
        if (_busy && !_tasks->isBusy())
            setBusy(false);
        offerWrites();
    });
    _initializeData();
}

const QList<Json> &ChartOfAccountsPage::templates(RowKind kind) const
{
    return kind == RowKind::Journal ? _journalTemplates : kind == RowKind::Tax ? _taxTemplates : _chartTemplates;
}

// Reuses the const lookup so that the mapping from kind to list exists once. The cast is sound
// because this method is itself non-const and the lists are the page's own members.
QList<Json> &ChartOfAccountsPage::templateList(RowKind kind)
{
    return const_cast<QList<Json> &>(std::as_const(*this).templates(kind));
}

// Returns nullptr when the last render drew no section of this kind. The pointer is good only
// until the next render().
chartsetup::TemplateSection *ChartOfAccountsPage::section(RowKind kind) const
{
    for (const auto &[k, s] : _sections)
        if (k == kind)
            return s;
    return nullptr;
}

// Swaps the whole content for the loading view, which keeps the user from starting anything else
// there. It neither starts nor stops a task, so each path that sets it must also clear it.
void ChartOfAccountsPage::setBusy(bool busy)
{
    _busy = busy;
    _body->setCurrentIndex(busy ? 0 : 1);
}

// Runs at construction, on refresh, after a country is chosen and after each successful
// submission. The page stays busy until loaded() has redrawn it. The coroutine gets a QPointer so
// that it can notice when the page is gone.
void ChartOfAccountsPage::_initializeData()
{
    setBusy(true);
    _tasks->latest<ChartSetupLoad>(Load, setupLoad(QPointer<QObject>(this), _country),
                                   [this](ChartSetupLoad result) { loaded(result); });
}

// Takes over whatever arrived and keeps the earlier data for the parts that failed, so a bad
// refresh does not empty a page that was already filled. A template list that does arrive replaces
// the old one, together with any row edits that were kept in it and not yet applied.
void ChartOfAccountsPage::loaded(const ChartSetupLoad &result)
{
    if (result.chart) {
        _own.charts = listOf(result.chart->coa);
        _own.journals = listOf(result.chart->journals);
        _own.taxes = listOf(result.chart->taxes);
        if (!result.chart->unreadableText().isEmpty())
            MessageBar::showError(this, result.chart->unreadableText());
    } else {
        MessageBar::showError(this, QStringLiteral("Error loading organisations: ") + result.chartError);
    }
    if (result.templates) {
        // Each list is optional on its own. A missing one leaves the previous list alone, while
        // one that is present but not an array empties it.
        if (result.templates->journals)
            _journalTemplates = listOf(*result.templates->journals);
        if (result.templates->taxes)
            _taxTemplates = listOf(*result.templates->taxes);
        if (result.templates->charts)
            _chartTemplates = listOf(*result.templates->charts);
    }
    if (!result.templateError.isEmpty())
        MessageBar::showError(this, QStringLiteral("Error loading data: ") + result.templateError);
    if (result.organisation) {
        _organisation = *result.organisation;
        // The current form goes in along with the organisation, and the suggestions are applied to
        // the result. They draw on `_own`, which is why the lists are updated above first.
        _form = setup::formFromOrganisation(_organisation, _form);
        setup::applySuggestions(_form, _own);
    } else {
        MessageBar::showError(this, QStringLiteral("Error: ") + result.organisationError);
    }
    // Redrawn while the loading view still covers it, so the user does not see the old content
    // flash up.
    render();
    setBusy(false);
}

// Rebuilds the content from scratch rather than updating it. The pointers into the old widgets are
// cleared first, because those widgets are destroyed by the end of this call. Code that needs a
// section or the defaults card afterwards has to look it up again, and selections in the old
// sections are lost.
void ChartOfAccountsPage::render()
{
    _sections.clear();
    _defaults = nullptr;
    if (_content)
        _content->deleteLater();
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("setupContent"));
    auto *column = new QVBoxLayout(_content);
    // Measured at render time: a page 599 pixels wide gets a margin of 8, one 600 wide gets 16.
    const int margin = width() < 600 ? 8 : 16;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(margin);
    column->addWidget(chartsetup::stepsHeader(setup::stepsDone(_own), [this](const QString &k) { return translate(k); }, _content));
    if (_country.isEmpty())
        column->addWidget(countryPrompt());

    const QString prefix = QStringLiteral("accounting.chart_of_accounts.");
    // sectionsShown() decides from the organisation's own records which sections appear and in
    // what order; the switch only builds them.
    for (Section s : setup::sectionsShown(_own)) {
        switch (s) {
        case Section::AccountStructure: {
            QFrame *box = card(_content);
            auto *inner = new QVBoxLayout(box);
            inner->addWidget(chartsetup::statusTile(Icons::BuildingColumns, translate(prefix + QStringLiteral("account_structure")),
                                                    translate(prefix + QStringLiteral("manage_accounts")), _own.hasAccounts(), box));
            inner->addWidget(divider(box));
            if (_own.hasAccounts())
                addOwnSection(inner, RowKind::Account);
            else
                inner->addWidget(chartsetup::warningLine(translate(prefix + QStringLiteral("action_items")), box));
            column->addWidget(box);
            break;
        }
        case Section::ChartTemplates: addTemplateSection(column, RowKind::Account); break;
        case Section::JournalTemplates: addTemplateSection(column, RowKind::Journal); break;
        case Section::TaxTemplates: addTemplateSection(column, RowKind::Tax); break;
        case Section::Journals:
        // The two cases differ only in icon, title and row kind. Their tile is always marked as
        // done, while the one for the account structure depends on hasAccounts().
        case Section::Taxes: {
            const bool journals = s == Section::Journals;
            QFrame *box = card(_content);
            auto *inner = new QVBoxLayout(box);
            inner->addWidget(chartsetup::statusTile(journals ? Icons::Book : Icons::Receipt,
                                                    translate(prefix + (journals ? QStringLiteral("journals_title") : QStringLiteral("taxes_title"))),
                                                    translate(prefix + QStringLiteral("manage_accounts")), true, box));
            inner->addWidget(divider(box));
            addOwnSection(inner, journals ? RowKind::Journal : RowKind::Tax);
            column->addWidget(box);
            break;
        }
        case Section::Defaults:
            _defaults = new chartsetup::DefaultsCard(_form, _own, _country, [this](const QString &k) { return translate(k); }, _content);
            // The card works on a copy, so each edit is copied back here. _submitOrgForm() reads
            // this form, and the next render starts the new card from it. No render is needed now,
            // as the card has already redrawn itself.
            connect(_defaults, &chartsetup::DefaultsCard::formChanged, this, [this](const Json &form) { _form = form; });
            connect(_defaults, &chartsetup::DefaultsCard::saveRequested, this, &ChartOfAccountsPage::_submitOrgForm);
            column->addWidget(_defaults);
            break;
        }
    }
    column->addStretch(1);
    // QScrollArea takes ownership of the new content and deletes the widget it held before.
    _scroll->setWidget(_content);
    offerWrites();
}

// Lists the organisation's own records of one kind. The row that openRequested carries is an index
// into the matching `_own` list, and the final `true` tells _showRowsTable() to read it that way.
void ChartOfAccountsPage::addOwnSection(QVBoxLayout *column, RowKind kind)
{
    const QList<Json> &records = kind == RowKind::Account ? _own.charts : kind == RowKind::Journal ? _own.journals : _own.taxes;
    const QString name = kind == RowKind::Account ? QStringLiteral("Charts of accounts")
                         : kind == RowKind::Journal ? QStringLiteral("Journals")
                                                    : QStringLiteral("Taxes");
    auto *list = new chartsetup::OwnRecordList(records, name, kind == RowKind::Account, _content);
    connect(list, &chartsetup::OwnRecordList::openRequested, this, [this, kind](int row) { _showRowsTable(kind, row, true); });
    column->addWidget(list);
}

// Draws the templates of one kind and connects the section's requests. The section receives the
// full list plus the indexes to show, so an index it sends back fits templates(kind) directly and
// can go to the submit and edit methods unchanged.
void ChartOfAccountsPage::addTemplateSection(QVBoxLayout *column, RowKind kind)
{
    const QString prefix = QStringLiteral("accounting.chart_of_accounts.");
    const auto tr = [&](const char *key) { return translate(prefix + QString::fromLatin1(key)); };
    const QList<Json> &all = templates(kind);
    QList<int> shown;
    const QList<Json> filtered = setup::filteredTemplates(all, _own);
    // Walks both lists together to turn the filtered templates back into indexes of the full list.
    // With A, B, C, D in full and B, D filtered, index 1 matches the first and index 3 the second,
    // giving 1 and 3. This relies on the filter keeping the order: a template that came earlier
    // than its predecessor would not be found.
    for (int i = 0, f = 0; i < all.size() && f < filtered.size(); ++i)
        if (all[i] == filtered[f]) {
            shown << i;
            ++f;
        }
    chartsetup::TemplateSection::Texts texts;
    const QString count = QStringLiteral(": ") + QString::number(all.size());
    if (kind == RowKind::Account) {
        texts = {tr("select_chart"), tr("coa_tooltip"), tr("available_charts") + count, {}, tr("no_charts_available"),
                 QStringLiteral("Unnamed Chart"), QStringLiteral("Select Chart"), QStringLiteral("Advanced Options")};
    } else {
        const bool journals = kind == RowKind::Journal;
        texts = {tr(journals ? "journals_title" : "taxes_title"), tr("bookkeeping_tooltip"),
                 tr(journals ? "available_templates" : "available_tax_templates") + count,
                 tr(journals ? "click_check_to_apply" : "click_check_to_apply_taxes"), tr("no_templates_available"),
                 QStringLiteral("Unnamed Template"), tr(journals ? "select_journal" : "select_tax"), translate(QStringLiteral("common.advanced"))};
        texts.hintIcon = journals ? Icons::Lightbulb : Icons::Receipt;
    }
    auto *section = new chartsetup::TemplateSection(kind, all, shown, texts, kind == RowKind::Account, _content);
    section->setObjectName(kind == RowKind::Account ? QStringLiteral("chartTemplates")
                           : kind == RowKind::Journal ? QStringLiteral("journalTemplates")
                                                      : QStringLiteral("taxTemplates"));
    // Charts take their own route because applying one also brings the journal and tax templates
    // of its country.
    connect(section, &chartsetup::TemplateSection::selectRequested, this, [this, kind](int index) {
        if (kind == RowKind::Account)
            _submitChartForm(index);
        else
            _submitTemplate(kind, index);
    });
    connect(section, &chartsetup::TemplateSection::advancedRequested, this, [this, kind](int index) { _showRowsTable(kind, index, false); });
    connect(section, &chartsetup::TemplateSection::rowRequested, this,
            [this, kind](int index, int row) { _showRowEditor(kind, index, row); });
    connect(section, &chartsetup::TemplateSection::refreshRequested, this, &ChartOfAccountsPage::_initializeData);
    // Choosing a template offers Select only while no submission of the kind is unresolved.
    if (section->view())
        connect(section->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, &ChartOfAccountsPage::offerWrites);
    _sections << qMakePair(kind, section);
    column->addWidget(section);
}

// Shown by render() only while the country is empty; choosing one through askCountry() makes it
// disappear at the next render.
QWidget *ChartOfAccountsPage::countryPrompt()
{
    QFrame *box = card(_content);
    box->setObjectName(QStringLiteral("countryPrompt"));
    auto *row = new QHBoxLayout(box);
    QLabel *text = plainLabel(QStringLiteral("The organisation has no country yet: choose it to see the templates for it."), box);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto *choose = new QPushButton(Icons::icon(Icons::Globe), QStringLiteral("Choose country"), box);
    choose->setAccessibleName(choose->text());
    connect(choose, &QPushButton::clicked, this, &ChartOfAccountsPage::askCountry);
    row->addWidget(choose);
    return box;
}

// The choice is kept in `_country` and used for the reload; nothing is submitted here. Closing the
// picker without a choice changes nothing.
void ChartOfAccountsPage::askCountry()
{
    auto *picker = new CountryPicker({}, QStringLiteral("Country"), QStringLiteral("Search country"), this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, this, [this, picker] {
        if (const std::optional<Country> chosen = picker->chosen()) {
            _country = chosen->isoCode;
            _initializeData();
        }
    });
    picker->open();
}

// Opens the dialog without blocking, so both callbacks run later and must own what they use.
// `finished` covers accepting, rejecting and closing, which means exactly one outcome is handled.
// `declined` may be empty and is checked; `go` is called unchecked and must be set.
void ChartOfAccountsPage::confirm(const QString &text, std::function<void()> go, std::function<void()> declined)
{
    ConfirmTexts texts;
    texts.title = translate(QStringLiteral("common.confirm"));
    texts.content = text;
    texts.cancel = translate(QStringLiteral("common.cancel"));
    texts.confirm = translate(QStringLiteral("common.proceed"));
    auto *dialog = new ActionConfirmDialog(texts, this);
    dialog->setObjectName(QStringLiteral("setupConfirm"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [go = std::move(go), declined = std::move(declined)](int result) {
        if (result == QDialog::Accepted)
            go();
        else if (declined)
            declined();
    });
    dialog->open();
}

// Common end of every answered submission. The server's message wins if there is one. Without it,
// a refusal with status 500 and the fallback "Failed to save settings" reads "Failed to save
// settings (status 500)", while status 0 shows the fallback alone. Success starts a reload, which
// makes the page busy again; a refusal leaves the data and the user's edits in place.
void ChartOfAccountsPage::submitted(const QString &message, bool ok, const QString &fallback, int status)
{
    setBusy(false);
    // A refusal without a message of its own names its status, which is all the user can report.
    const QString told = !message.isEmpty() ? message : ok || status == 0 ? fallback : QStringLiteral("%1 (status %2)").arg(fallback).arg(status);
    MessageBar::show(this, told, ok ? MessageBar::Kind::Plain : MessageBar::Kind::Error);
    if (ok)
        _initializeData();
}

// Sets which submit buttons can be used and, if nothing else is going on, brings an unresolved
// submission back into view. It runs after each render, when the selected template changes and
// when the set of unresolved writes changes, so it has to be harmless when repeated.
void ChartOfAccountsPage::offerWrites()
{
    // A submission whose outcome is not known is looked for, never offered again meanwhile.
    const bool chart = CheckedWrites::isUnresolved(api::declared::submitChart, QStringLiteral("chart"));
    // Journals and taxes are each asked for under their own template prefix, so the answer for one
    // kind does not decide the button of the other. A button also needs a chosen template;
    // currentTemplate() is negative when there is none.
    for (const auto &[kind, section] : _sections) {
        const bool unresolved = kind == RowKind::Account ? chart
                                                       : CheckedWrites::isUnresolved(api::declared::submitTemplate,
                                                                                     api::accounting::templatePrefix(templateKind(kind)));
        // Offered again once decided (told not done), for the template chosen.
        if (section->selectButton())
            section->selectButton()->setEnabled(!unresolved && section->currentTemplate() >= 0);
    }
    const bool defaults = CheckedWrites::isUnresolved(api::declared::accountingDefaults, QStringLiteral("organisation"));
    if (_defaults)
        _defaults->saveButton()->setEnabled(!defaults);
    // Leaves a running task or an already visible check alone. Without this stop, a repeated call
    // could open a second view over the first.
    if (_tasks->isBusy() || _writes->view()->shows() != WriteCheckView::Shows::Nothing)
        return;
    // Opened again, the page shows the submission still not known, as it was left.
    if (chart)
        _writes->showIfUnresolved<api::accounting::SetupReply>(Submit, api::accounting::chartWrite(Json::object(), std::nullopt, std::nullopt),
                                                               chartApplied(std::nullopt, std::nullopt), submitFailed());
    else if (defaults)
        _writes->showIfUnresolved<api::accounting::SetupReply>(Submit, api::accounting::defaultsWrite(_form), defaultsSaved(), submitFailed());
    else
        for (TemplateKind kind : {TemplateKind::Journals, TemplateKind::Taxes})
            if (CheckedWrites::isUnresolved(api::declared::submitTemplate, api::accounting::templatePrefix(kind))) {
                // The defaults can pass the current form, but here only the kind of template is
                // known, not which one was sent.
                _writes->showIfUnresolved<api::accounting::SetupReply>(Submit, api::accounting::templateWrite(kind, Json::object()),
                                                                       templateApplied(), submitFailed());
                break;
            }
}

// Handles a submission that ended in an exception instead of a reply. It must clear the busy state
// itself, because submitted() is not reached on this path.
PageTasks::ErrorHandler ChartOfAccountsPage::submitFailed()
{
    return [this](const std::exception &e) {
        setBusy(false);
        MessageBar::showError(this, QStringLiteral("Error submitting chart: ") + errorText(e));
    };
}

// Builds the reply handler for a chart. The journal and tax templates sent with it are captured by
// value, since the lists they came from may have changed by the time the answer arrives.
std::function<void(api::accounting::SetupReply)> ChartOfAccountsPage::chartApplied(std::optional<Json> journal, std::optional<Json> tax)
{
    return [this, journal, tax](api::accounting::SetupReply reply) {
        if (!reply.ok()) {
            submitted(reply.message, false, QStringLiteral("Failed to apply chart"), reply.status);
            return;
        }
        // An empty count means that no template of that kind was sent, which differs from a count
        // of 0. If the journal template yields 4 rows, `_own.journals` holds those 4 and the
        // message is given 4; with no tax template, `_own.taxes` and `taxes` stay untouched.
        std::optional<int> journals, taxes;
        if (journal)
            journals = int((_own.journals = setup::appliedRows(*journal)).size());
        if (tax)
            taxes = int((_own.taxes = setup::appliedRows(*tax)).size());
        submitted(setup::appliedMessage(reply.message.isEmpty() ? QStringLiteral("Chart applied.") : reply.message, journals, taxes), true, {});
    };
}

// Serves journals and taxes alike. Unlike chartApplied() it does not touch `_own`; the reload that
// follows success brings the new rows.
std::function<void(api::accounting::SetupReply)> ChartOfAccountsPage::templateApplied()
{
    return [this](api::accounting::SetupReply reply) {
        submitted(reply.message, reply.ok(), reply.ok() ? QStringLiteral("Template applied.") : QStringLiteral("Failed to apply template"),
                  reply.status);
    };
}

// The form is left as it is here; after success, the reload reads the stored defaults back into
// it.
std::function<void(api::accounting::SetupReply)> ChartOfAccountsPage::defaultsSaved()
{
    return [this](api::accounting::SetupReply reply) {
        submitted(reply.message, reply.ok(), reply.ok() ? QStringLiteral("Settings saved.") : QStringLiteral("Failed to save settings"),
                  reply.status);
    };
}

// Applies a chart along with the journal and tax templates for its country, as far as there are
// any. An index outside the list or a submission already running ends the call silently.
void ChartOfAccountsPage::_submitChartForm(int chart)
{
    if (chart < 0 || chart >= _chartTemplates.size() || _tasks->isBusy(Submit))
        return;
    // Copied, not referenced: the confirmation stays open for as long as the user likes, and a
    // reload could replace the list meanwhile.
    const Json record = _chartTemplates[chart];
    const QString country = json::str(record, "country_code").toLower();
    const std::optional<Json> journal = setup::templateForCountry(_journalTemplates, country);
    const std::optional<Json> tax = setup::templateForCountry(_taxTemplates, country);
    // The page becomes busy only if send() reports true; otherwise no answer would come to lift
    // the loading view.
    const auto send = [this, record, journal, tax] {
        if (_writes->send<api::accounting::SetupReply>(Submit, api::accounting::chartWrite(record, journal, tax), chartApplied(journal, tax),
                                                       submitFailed()))
            setBusy(true);
    };
    // One whose outcome is not known is looked for, never asked for again.
    if (CheckedWrites::isUnresolved(api::declared::submitChart, QStringLiteral("chart")))
        send();
    else
        confirm(translate(QStringLiteral("accounting.chart_of_accounts.confirm_apply_chart")), send, {});
}

// Applies one journal or tax template. It asks with an empty text and reports a declined
// confirmation as an error, whereas declining a chart shows nothing.
void ChartOfAccountsPage::_submitTemplate(RowKind kind, int index)
{
    const QList<Json> &list = templates(kind);
    if (index < 0 || index >= list.size() || _tasks->isBusy(Submit))
        return;
    const Json record = list[index];
    const auto send = [this, kind, record] {
        if (_writes->send<api::accounting::SetupReply>(Submit, api::accounting::templateWrite(templateKind(kind), record), templateApplied(),
                                                       submitFailed()))
            setBusy(true);
    };
    // While an earlier submission of this kind is unresolved, send() is called without asking,
    // because CheckedWrites then looks for that one and the user has already agreed to it.
    if (CheckedWrites::isUnresolved(api::declared::submitTemplate, api::accounting::templatePrefix(templateKind(kind))))
        send();
    else
        confirm(QString(), send, [this] { MessageBar::showError(this, QStringLiteral("Error submitting chart: ") + kCancelled); });
}

// Checks completeness again, although the card hides its save row for an incomplete form, since
// this method does not depend on who calls it. The form is copied so that what is sent is what
// stood there when the user pressed save.
void ChartOfAccountsPage::_submitOrgForm()
{
    if (_tasks->isBusy(Submit) || !setup::isComplete(_form))
        return;
    const Json form = _form;
    // Judged, when its answer is lost, against the organisation as the page read it.
    const Json before = _organisation;
    const auto send = [this, form, before] {
        api::Write<api::accounting::SetupReply> write = api::accounting::defaultsWrite(form);
        // Before any successful load `_organisation` is empty, and there is nothing to compare a
        // lost answer with.
        if (!before.empty())
            write.judgedAgainst(before);
        if (_writes->send<api::accounting::SetupReply>(Submit, std::move(write), defaultsSaved(), submitFailed()))
            setBusy(true);
    };
    if (CheckedWrites::isUnresolved(api::declared::accountingDefaults, QStringLiteral("organisation")))
        send();
    else
        confirm(QString(), send, [this] { MessageBar::showError(this, QStringLiteral("Error submitting chart: ") + kCancelled); });
}

// Edits one row of a template through a dialog that works on a copy of that row. The change
// reaches the template list only on acceptance.
void ChartOfAccountsPage::_showRowEditor(RowKind kind, int templateIndex, int row)
{
    QList<Json> &list = templateList(kind);
    if (templateIndex < 0 || templateIndex >= list.size())
        return;
    QList<Json> rows = setup::treeRows(list[templateIndex]);
    // The edit is written back into "tree" by position, so a template without such an array cannot
    // take it and no editor is opened.
    if (row < 0 || row >= rows.size() || !json::at(list[templateIndex], "tree").is_array())
        return;
    auto *editor = new chartsetup::RowEditorDialog(kind, rows[row], this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // Both indexes are checked again because a reload may have replaced the list, or shortened the
    // tree, while the editor was open.
    connect(editor, &QDialog::accepted, this, [this, kind, templateIndex, row, editor] {
        QList<Json> &current = templateList(kind);
        if (templateIndex >= current.size())
            return;
        Json &tree = current[templateIndex]["tree"];
        if (!tree.is_array() || row >= int(tree.size()))
            return;
        tree[row] = editor->row();
        // Nothing goes out yet: the row travels with its template when it is applied.
        MessageBar::show(this, QStringLiteral("Row kept; it is sent when the template is applied."));
        // render() replaces the sections and loses the selection, so the new section is looked up
        // and the edited template chosen again, ready to be applied.
        render();
        if (chartsetup::TemplateSection *s = section(kind))
            s->setCurrentTemplate(templateIndex);
    });
    editor->open();
}

// Opens the rows of one record as a table, either one of the organisation's own or a template,
// depending on `own`. Accepting it stores the rows in a template and then submits that template.
void ChartOfAccountsPage::_showRowsTable(RowKind kind, int index, bool own)
{
    QList<Json> &list = templateList(kind);
    const QList<Json> &ownRecords = kind == RowKind::Account ? _own.charts : kind == RowKind::Journal ? _own.journals : _own.taxes;
    // value() returns a null Json for an index out of range, so the object check below also covers
    // bad indexes.
    const Json record = own ? ownRecords.value(index) : list.value(index);
    if (!record.is_object())
        return;
    // A template is known by its own id; an organisation's record is submitted through the
    // template it came from, and is only shown when there is none.
    int templ = own ? -1 : index;
    if (own && !json::str(record, "id").isEmpty())
        for (int i = 0; i < list.size() && templ < 0; ++i)
            if (json::str(list[i], "id") == json::str(record, "id"))
                templ = i;
    // A record with an "orgid" is passed to the table as locked.
    const bool locked = !json::at(record, "orgid").is_null();
    QString title;
    if (kind == RowKind::Account)
        title = (json::at(record, "country_name").is_null() ? QStringLiteral("Chart") : json::str(record, "country_name")) + QStringLiteral(" Management");
    else if (kind == RowKind::Journal)
        title = (json::at(record, "name").is_null() ? QStringLiteral("Accounting") : json::str(record, "name")) + QStringLiteral(" Journals");
    else
        title = (json::at(record, "country_name").is_null() ? QStringLiteral("Accounting") : json::str(record, "country_name")) + QStringLiteral(" Journals");
    // The account choices come from the organisation's first chart and are keyed by "code",
    // whereas the defaults card keys its choices by "id". Without a chart the array is empty.
    const Json firstChartRows = [&] {
        const QList<Json> rows = _own.charts.isEmpty() ? QList<Json>{} : setup::treeRows(_own.charts.first());
        return Json(std::vector<Json>(rows.begin(), rows.end()));
    }();
    const QList<setup::Choice> options = setup::uniqueChoices(firstChartRows, "code", [](const Json &r) { return json::str(r, "name"); },
                                                             QStringLiteral("Select Account"));
    auto *table = new chartsetup::RowsTableDialog(kind, title, setup::treeRows(record), locked, options, this);
    table->setAttribute(Qt::WA_DeleteOnClose);
    table->submitButton()->setEnabled(templ >= 0);
    connect(table, &QDialog::accepted, this, [this, kind, templ, table] {
        QList<Json> &current = templateList(kind);
        if (templ < 0 || templ >= current.size())
            return;
        const QList<Json> rows = table->rows();
        // The rows have to be in the template before the submit method is called, as it reads the
        // record from the list. They therefore stay there even if the user declines the
        // confirmation that follows.
        current[templ]["tree"] = Json(std::vector<Json>(rows.begin(), rows.end()));
        render();
        if (kind == RowKind::Account)
            _submitChartForm(templ);
        else
            _submitTemplate(kind, templ);
    });
    table->open();
}
