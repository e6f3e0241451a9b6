/*
 * Lets the user edit an organisation's document layouts, formats, default notes and message texts,
 * and sends them all in one save. Loading refreshes the session, fills the settings from the
 * organisation, looks for an earlier save of unknown outcome and then fetches the layouts. Long
 * texts live in text documents and the other values in a map; setting() and setSetting() hide that
 * difference from the dialogs, the filling and the save. Choices stay on the page until Save. The
 * loaded organisation is the precondition for fetching and saving, as both need its id.
 */
#include "screens/organisation/TemplatesPage.h"

#include "api/ApiError.h"
#include "api/organisation/OrganisationWizard.h"
#include "api/organisation/Templates.h"
#include "api/organisation/Organisations.h"
#include "api/WriteCatalog.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"
#include "core/WebAddress.h"
#include "platform/UrlLauncher.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/organisation/OrganisationChrome.h"
#include "screens/organisation/TemplateDialogs.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/CustomRichTextEditor.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"

#include <QDebug>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace api::organisation;

namespace {
// The keys whose values live in text documents; each other key falls through to the plain map. The
// editors look their documents up by these same names, so a key renamed here must be renamed where
// its editor is built.
const QStringList kEditedTexts = {QStringLiteral("sales_notes"), QStringLiteral("purchase_notes"),
                                  QStringLiteral("invoice_notes"), QStringLiteral("email_template"),
                                  QStringLiteral("sms_template")};

// The session refresh's reply, or why there is none (empty when the session itself was refused).
struct TemplatesSession {
    std::optional<Json> reply;
    QString failure;
};

// The guarded pointer is taken by value, so the coroutine keeps its own copy across the wait,
// during which the page may be destroyed.
QCoro::Task<TemplatesSession> refreshTemplatesSession(QPointer<QObject> origin)
{
    StandardOrg org(origin);
    TemplatesSession loaded;
    loaded.reply = co_await org.loadUserData();
    // Read after the wait, since the reason belongs to the refresh that has just finished.
    loaded.failure = org.failure();
    co_return loaded;
}

// A card's heading with the line under it, then a divider.
void templatesCardHeading(QVBoxLayout *column, const QString &title, const QString &line, QWidget *card)
{
    QLabel *heading = plainLabel(title, card);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    heading->setFont(bold);
    column->addWidget(heading);
    QLabel *below = plainLabel(line, card);
    below->setWordWrap(true);
    below->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    column->addWidget(below);
    column->addWidget(divider(card));
}

// A row that opens a choice: its title, a subtitle, and a chevron at its end.
ClickableFrame *templatesChoiceRow(const QString &title, QLabel *&subtitle, QWidget *parent)
{
    auto *row = new ClickableFrame(parent);
    row->setAccessibleName(title);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 4, 8);
    auto *texts = new QVBoxLayout;
    QLabel *name = plainLabel(title, row);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    texts->addWidget(name);
    // Hands the label back through the reference. A caller may keep it in a field to change its
    // text later, or use one variable for several rows and set each text before making the next.
    subtitle = plainLabel(QString(), row);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    auto *chevron = new QLabel(row);
    chevron->setPixmap(Icons::pixmap(OrganisationGlyph::ChevronRight, Icons::Style::Solid, 14, Theme::color(Theme::Role::MutedText)));
    layout->addWidget(chevron);
    return row;
}
} // namespace

TemplatesPage::TemplatesPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TemplatesPage"));
    _tasks = new PageTasks(this);
    _writes = new CheckedWrites(_tasks);
    // The one place that takes the saving indicator away: it goes when the Save task stops being
    // busy, however it ended. Load and Fetch do not touch it, so the page stays visible while they
    // run.
    connect(_tasks, &PageTasks::busyChanged, this, [this](int kind, bool busy) {
        if (kind == Save && !busy)
            _setLoading(false);
    });
    connect(_writes, &CheckedWrites::unresolvedChanged, this, &TemplatesPage::_offerSave);
    // Made before the content, because each editor is given its document while it is being built.
    // The page owns them as their parent.
    for (const QString &key : kEditedTexts)
        _texts.insert(key, new QTextDocument(this));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _states = new QStackedWidget(this);
    auto *busy = new QWidget(_states);
    auto *busyLayout = new QVBoxLayout(busy);
    auto *indicator = new LoadingIndicator(Theme::color(Theme::Role::Primary), 48, busy);
    indicator->setObjectName(QStringLiteral("templatesSaving"));
    busyLayout->addWidget(indicator, 0, Qt::AlignCenter);
    // The order matters: _setLoading() picks the content as index 0 and the indicator as index 1.
    _states->addWidget(_buildContent());
    _states->addWidget(busy);
    layout->addWidget(_states);

    // Comes last, since the handlers of the load use the failure view, the body and the subtitles
    // built above.
    _loadData();
}

QWidget *TemplatesPage::_buildContent()
{
    auto *content = new QWidget(_states);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolButton *save = organisationIconButton(Icons::FloppyDisk, QStringLiteral("Save"), QStringLiteral("saveTemplates"), content);
    connect(save, &QToolButton::clicked, this, &TemplatesPage::_submitTemplateSettings);
    // Kept so that _offerSave() can disable it while an earlier save is undecided.
    _saveButton = save;
    layout->addWidget(organisationTitleBar(QStringLiteral("Document Templates"), this, {save}));
    // An account that could not be read leaves nothing to edit: its error and Retry, never the
    // default templates, which a save would write over the organisation's own.
    _failed = failedView(QString(), content);
    _failed->setObjectName(QStringLiteral("templatesLoadFailed"));
    // Hidden until a first load fails; _loadData() then shows it and hides the body, and swaps
    // them back after a load that succeeds.
    _failed->hide();
    connect(_failed, &LoadFailedView::retryRequested, this, &TemplatesPage::_loadData);
    layout->addWidget(_failed, 1);

    auto *scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("templatesBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(_buildTemplatesCard());
    column->addWidget(_buildFormattingCard());
    column->addWidget(_buildNotesCard());
    column->addWidget(_buildTemplatingCard());
    column->addStretch();
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    // Only the scrolled part is swapped for the failure view, so the title bar and the bottom menu
    // stay usable.
    _body = scroll;
    layout->addWidget(new BottomMenuBar(4, content));
    return content;
}

QWidget *TemplatesPage::_buildTemplatesCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("templatesCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    templatesCardHeading(column, QStringLiteral("Document Templates"), QStringLiteral("Choose your default templates"), frame);
    QLabel *subtitle = nullptr;
    ClickableFrame *sales = templatesChoiceRow(QStringLiteral("Sales Template"), subtitle, frame);
    sales->setObjectName(QStringLiteral("salesTemplateRow"));
    subtitle->setText(QStringLiteral("Template is used for all sales and purchase order documents"));
    // The current name is read when the row is activated, not when it is built, so the badge
    // follows a choice that is not saved yet.
    connect(sales, &ClickableFrame::activated, this,
            [this] { _showTemplateDialog(QStringLiteral("sales"), setting(QStringLiteral("sales_template"))); });
    column->addWidget(sales);
    ClickableFrame *invoice = templatesChoiceRow(QStringLiteral("Invoice Template"), subtitle, frame);
    invoice->setObjectName(QStringLiteral("invoiceTemplateRow"));
    subtitle->setText(QStringLiteral("Template is used for all invoices, credit notes"));
    // The category is called "invoicing" while the setting is "invoice_template";
    // _selectTemplate() makes the same translation on the way back.
    connect(invoice, &ClickableFrame::activated, this,
            [this] { _showTemplateDialog(QStringLiteral("invoicing"), setting(QStringLiteral("invoice_template"))); });
    column->addWidget(invoice);
    return frame;
}

QWidget *TemplatesPage::_buildFormattingCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("formattingCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    templatesCardHeading(column, QStringLiteral("Formatting Options"), QStringLiteral("Configure currency and date formats"), frame);
    // The label lands in a field because its text changes with the setting: _showFormats() writes
    // it, both after loading and after a choice.
    ClickableFrame *currency = templatesChoiceRow(QStringLiteral("Currency Format"), _currencySubtitle, frame);
    currency->setObjectName(QStringLiteral("currencyFormatRow"));
    connect(currency, &ClickableFrame::activated, this, &TemplatesPage::_showCurrencyFormats);
    column->addWidget(currency);
    ClickableFrame *date = templatesChoiceRow(QStringLiteral("Date Format"), _dateSubtitle, frame);
    date->setObjectName(QStringLiteral("dateFormatRow"));
    connect(date, &ClickableFrame::activated, this, &TemplatesPage::_showDateFormats);
    column->addWidget(date);
    return frame;
}

QWidget *TemplatesPage::_editorBlock(const QString &key, const QString &title, int height, bool variables, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 8, 0, 8);
    QLabel *heading = plainLabel(title, block);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    if (variables) {
        // The names in braces are shown as they are and go into the saved text unchanged; this
        // page replaces none of them.
        QLabel *line = plainLabel(QStringLiteral("Available variables: {{company}}, {{document_type}}, {{reference}}, "
                                                 "{{amount}}, {{date}}, {{link}}, {{user_signature}}, {{organization_name}}"),
                                  block);
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(Theme::css(Theme::Role::MutedText)));
        column->addWidget(line);
    }
    // This is the document that setSetting() fills and setting() reads, so no step is needed to
    // collect the text before a save.
    auto *editor = new CustomRichTextEditor(_texts.value(key), height, block);
    editor->setObjectName(key + QStringLiteral("Editor"));
    editor->field()->setAccessibleName(title);
    // Indexed by the setting's key, like the documents.
    _editors.insert(key, editor);
    column->addWidget(editor);
    return block;
}

QWidget *TemplatesPage::_buildNotesCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("notesCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    templatesCardHeading(column, QStringLiteral("Default Notes"),
                         QStringLiteral("Set default notes for documents - Supports Html"), frame);
    column->addWidget(_editorBlock(QStringLiteral("sales_notes"), QStringLiteral("Sales Notes"), 150, false, frame));
    column->addWidget(divider(frame));
    column->addWidget(_editorBlock(QStringLiteral("purchase_notes"), QStringLiteral("Purchase Notes"), 150, false, frame));
    column->addWidget(divider(frame));
    column->addWidget(_editorBlock(QStringLiteral("invoice_notes"), QStringLiteral("Invoice Notes"), 150, false, frame));
    return frame;
}

QWidget *TemplatesPage::_buildTemplatingCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("templatingCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    templatesCardHeading(column, QStringLiteral("Message Templates"), QStringLiteral("Configure email and SMS templates"), frame);
    column->addWidget(_editorBlock(QStringLiteral("email_template"), QStringLiteral("Email Template"), 300, true, frame));
    column->addWidget(divider(frame));
    column->addWidget(_editorBlock(QStringLiteral("sms_template"), QStringLiteral("SMS Template"), 300, true, frame));
    return frame;
}

// Reads a setting wherever it is kept: texts from their documents, the rest from the map. A key
// that neither knows gives an empty string.
QString TemplatesPage::setting(const QString &key) const
{
    if (QTextDocument *text = _texts.value(key)) {
        // A text box shows line breaks and spaces its own way (CR LF, no-break spaces, line
        // separators): a text the user did not touch goes back exactly as it came.
        const auto loaded = _loadedTexts.constFind(key);
        // The document is compared with what it showed right after loading. A stored "a", CR LF,
        // "b" shows as "a", LF, "b"; while that still stands, the stored form with CR LF is
        // returned. An edit that was taken back counts as untouched too.
        if (loaded != _loadedTexts.constEnd() && text->toPlainText() == loaded->shown)
            return loaded->stored;
        return text->toPlainText();
    }
    return _choices.value(key);
}

// The way in for loaded values and for the user's choices in the dialogs. Typing in an editor does
// not pass through here, which is how setting() can tell a changed text from a loaded one.
void TemplatesPage::setSetting(const QString &key, const QString &text)
{
    if (QTextDocument *document = _texts.value(key)) {
        document->setPlainText(text);
        // The shown form has to be read back after the text is set, because the document may have
        // altered line ends and spaces. Both forms are kept, one to compare and one to send.
        _loadedTexts.insert(key, LoadedText{text, document->toPlainText()});
    } else
        _choices.insert(key, text);
    // Runs for each key, although only the two formats matter to it, so that the subtitles cannot
    // fall behind the settings.
    _showFormats();
}

// Covers both stages, the session refresh and the layouts that are fetched after it. A running
// save does not count.
bool TemplatesPage::isFetching() const { return _tasks->isBusy(Load) || _tasks->isBusy(Fetch); }

void TemplatesPage::_setLoading(bool loading)
{
    _loading = loading;
    _states->setCurrentIndex(loading ? 1 : 0);
}

void TemplatesPage::_showFormats()
{
    _currencySubtitle->setText(_choices.value(QStringLiteral("currency_format")));
    const QString date = _choices.value(QStringLiteral("date_format"));
    // While the page is being filled this runs before the date format has been set, so an empty
    // value shows nothing instead of a sample.
    _dateSubtitle->setText(date.isEmpty() ? QString() : dateFormatSample(date));
}

// Loads the organisation on opening and again from Retry. The reply is dealt with in one handler,
// which tells three cases apart: a reply, a failure with a reason, and neither of the two.
void TemplatesPage::_loadData()
{
    _tasks->latest<TemplatesSession>(
        Load, refreshTemplatesSession(this),
        [this](TemplatesSession loaded) {
            // Without a reply: a refused session has ended (and leaves the page); a failed
            // refresh is told with Retry in place of the fields.
            if (!loaded.reply) {
                // Only a page that has never been filled gives way to the failure view. Once an
                // organisation is there, a failed refresh is just a message, and the fields keep
                // what the user has typed.
                if (!loaded.failure.isEmpty() && !_organisation) {
                    _failed->setError(QStringLiteral("The templates could not be loaded: ") + loaded.failure);
                    _failed->show();
                    _body->hide();
                } else if (!loaded.failure.isEmpty()) {
                    MessageBar::showError(this, QStringLiteral("The templates could not be loaded: ") + loaded.failure);
                }
                return;
            }
            _failed->hide();
            _body->show();
            const Json &organisation = json::at(*loaded.reply, "organisation");
            // Must come first: it stores the organisation from which the next two calls take the
            // id.
            _fill(organisation.is_object() ? organisation : Json::object());
            _showUnresolvedSave();
            _fetchTemplates();
        },
        [](const std::exception &e) { qDebug().noquote() << "Error loading the organisation:" << errorText(e); });
}

// Asks by the organisation's id, so an undecided save of one organisation does not block another.
// Before the first load the answer is no.
bool TemplatesPage::_saveUnresolved() const
{
    return _organisation && CheckedWrites::isUnresolved(api::declared::saveTemplates, organisationKey(json::at(*_organisation, "id")));
}

// Called after loading and whenever the set of undecided saves changes. That signal is connected
// before the button is made, hence the check for it.
void TemplatesPage::_offerSave()
{
    // A save whose outcome is not known yet is not offered again: "Check again" stands for it.
    if (_saveButton)
        _saveButton->setEnabled(!_saveUnresolved());
}

void TemplatesPage::_showUnresolvedSave()
{
    // The settings are left empty because a page just opened does not know what the earlier save
    // carried; the id says which organisation it was for.
    if (_organisation)
        _writes->showIfUnresolved<StepReply>(Save, templatesWrite(json::at(*_organisation, "id"), {}), {});
    _offerSave();
}

// Takes over an organisation: keeps it for later calls, puts its values into the fields and
// derives the money formats from its currency. Whatever the fields held before is replaced.
void TemplatesPage::_fill(const Json &organisation)
{
    _organisation = organisation;
    for (const char *key : templateSettingKeys) {
        // Null and empty differ: a null setting gets its default, while an empty text stays empty,
        // so notes the user has cleared do not come back.
        const Json &value = json::at(organisation, key);
        setSetting(QLatin1String(key), value.is_null() ? templateSettingDefault(QLatin1String(key)) : json::textOrEmpty(value));
    }
    _currencyCode = json::str(organisation, "currency");
    // The choices depend on the currency, so they are worked out anew for each organisation and
    // kept until the dialog asks for them.
    _moneyFormats = moneyFormatChoices(currencySymbol(_currencyCode), _currencyCode);
    qDebug().noquote() << "invoice template:" << setting(QStringLiteral("invoice_template"));
}

// Fetches the layouts for both categories in one request, so opening a dialog sends nothing. Until
// the reply is in, the dialogs work from the catalogue already held.
void TemplatesPage::_fetchTemplates()
{
    if (!_organisation)
        return;
    _tasks->latest<TemplateCatalogue>(
        Fetch, fetchTemplates(json::at(*_organisation, "id")), [this](TemplateCatalogue catalogue) { _catalogue = std::move(catalogue); },
        [this](const std::exception &e) {
            // Only a refusal is reported; a reply of the wrong shape leaves the dialogs as they were.
            const auto *refused = dynamic_cast<const api::ApiError *>(&e);
            if (refused && refused->kind() == api::Failure::Refused)
                MessageBar::showError(this, QStringLiteral("Error fetching templates"));
        });
}

QDialog *TemplatesPage::_showTemplateDialog(const QString &category, const QString &currentName)
{
    // A category the catalogue does not have gives a null pointer, which becomes an empty list and
    // so the text "No templates available".
    const QList<DocumentTemplate> *templates = _catalogue.category(category);
    QDialog *dialog = templateDialog(category, templates ? *templates : QList<DocumentTemplate>(), currentName, this);
    // With an empty list the dialog holds no cards, and there is nothing to connect.
    if (auto *cards = dialog->findChild<TemplateCards *>()) {
        connect(cards, &TemplateCards::selectRequested, this, &TemplatesPage::_selectTemplate);
        connect(cards, &TemplateCards::previewRequested, this, &TemplatesPage::_openPDF);
    }
    _templateDialog = dialog;
    // open() returns at once and does not wait for the dialog to close, so the result arrives
    // through the signals connected above.
    dialog->open();
    return dialog;
}

// Goes by the type the layout itself carries, not by the category the dialog was opened for.
// Another type changes no setting, but the dialog closes all the same. The choice is only held
// here until Save.
void TemplatesPage::_selectTemplate(const QString &type, const QString &name)
{
    const QString lower = type.toLower();
    if (lower == QLatin1String("sales"))
        setSetting(QStringLiteral("sales_template"), name);
    else if (lower == QLatin1String("invoicing"))
        setSetting(QStringLiteral("invoice_template"), name);
    if (_templateDialog)
        _templateDialog->close();
}

void TemplatesPage::_openPDF(const QString &address)
{
    // Only web addresses leave the program: a sample link of another scheme could start anything.
    const QUrl url(address, QUrl::StrictMode);
    // Strict parsing makes a malformed address invalid instead of repairing it. The launch is
    // tried only after the scheme has passed, and both failures end in the same message.
    if (!isWebAddress(url) || !Urls::instance().launch(url))
        MessageBar::showError(this, QStringLiteral("Error opening PDF: Could not launch PDF"));
}

QDialog *TemplatesPage::_showCurrencyFormats()
{
    // The list comes from the last fill, and the setting decides which row is ticked. The callback
    // stores the format, which also renews the row's subtitle.
    QDialog *dialog = formatDialog(QStringLiteral("Currency Format"), _moneyFormats, setting(QStringLiteral("currency_format")),
                                   [this](const QString &format) { setSetting(QStringLiteral("currency_format"), format); }, this);
    dialog->open();
    return dialog;
}

QDialog *TemplatesPage::_showDateFormats()
{
    // Unlike the money formats these do not depend on the organisation, so they are made when the
    // dialog opens.
    QDialog *dialog = formatDialog(QStringLiteral("Date Format"), dateFormatChoices(), setting(QStringLiteral("date_format")),
                                   [this](const QString &format) { setSetting(QStringLiteral("date_format"), format); }, this);
    dialog->open();
    return dialog;
}

void TemplatesPage::_submitTemplateSettings()
{
    // A second press while a save is running is dropped, so only one is under way at a time.
    if (_loading)
        return;
    if (!_organisation) {
        MessageBar::showError(this, QStringLiteral("Error updating templates: ") +
                                   errorText(AppError(QStringLiteral("The organisation has not been loaded"))));
        return;
    }
    QHash<QString, QString> settings;
    // Sends the complete set of settings, not just the changed ones; a text nobody touched goes
    // out in its stored form through setting().
    for (const char *key : templateSettingKeys)
        settings.insert(QLatin1String(key), setting(QLatin1String(key)));
    // Set before sending, and not undone in the handlers below: the busyChanged connection in the
    // constructor does that for success and failure alike.
    _setLoading(true);
    // Without an answer the organisation is read again: saved, not saved, or not known yet (then
    // Save looks instead of sending).
    _writes->send<StepReply>(
        Save, templatesWrite(json::at(*_organisation, "id"), settings).judgedAgainst(*_organisation),
        [this](StepReply reply) {
            if (reply.unanswered)
                return;  // the routine told it
            // The reply's own words are shown whether it was accepted or not; the confirmation
            // follows only when it was.
            MessageBar::show(this, reply.message);
            if (reply.accepted())
                MessageBar::show(this, QStringLiteral("Templates updated successfully"));
        },
        [this](const std::exception &e) {
            // The host's refusal is told in its own words, as its answer is.
            if (const auto *refused = dynamic_cast<const api::ApiError *>(&e); refused && refused->kind() == api::Failure::Refused)
                MessageBar::show(this, refused->message());
            else
                MessageBar::showError(this, QStringLiteral("Error updating templates: ") + errorText(e));
        });
}
