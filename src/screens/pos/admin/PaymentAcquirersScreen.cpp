/*
 * Shows the payment acquirers as cards and configures or deletes the current one. loadAcquirers()
 * fetches the templates and the stored configurations together; row n of the list is
 * m_templates[n], and m_configured decides which cards count as configured. The dialog collects
 * and validates values, while the screen sends them, keeps the dialog open on failure and closes
 * it from saved(). Saves and deletions go through CheckedWrites, and one whose outcome is unknown
 * is looked up by "acquirer:" plus the name, so showActions() can hold back the buttons and show
 * its check. After a confirmed write the lists are loaded again, not patched.
 */
#include "screens/pos/admin/PaymentAcquirersScreen.h"
#include "screens/partials/list/AccessibleRows.h"

#include "api/WriteCatalog.h"
#include "api/ApiError.h"
#include "api/pos/Acquirers.h"
#include "core/AppError.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/pos/admin/PosAdminParts.h"

#include <QEvent>
#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace acquirersScreen {

// The card's rows carry whether the acquirer is configured, so painting needs no other list.
Json cardRow(const pos::AcquirerTemplate &t, bool configured)
{
    // The keys are a contract with the readers of the row: the painter, the model's "title" column
    // and the text for screen readers look them up by these names.
    Json row = Json::object();
    row["name"] = t.name.toStdString();
    row["title"] = t.displayName.toStdString();
    row["description"] = t.description.toStdString();
    row["configured"] = configured;
    return row;
}

// Draws within three text lines: title, description and, when configured, a third line saying so.
// The constructor gives the delegate the same three line heights, so a change here needs one
// there.
void paintAcquirer(const CardDelegate::Card &c)
{
    const bool configured = json::isTrue(json::at(c.row, "configured"));
    const QFontMetrics fm(c.font);
    const int line = fm.height();
    // Two lines high and started half a line down, the badge sits in the middle of the three: with
    // a line of 16 it covers 8 to 40 of 48.
    const QRect badge(c.content.left(), c.content.top() + line / 2, 2 * line, 2 * line);
    posadmin::drawBadge(c.painter, c.place(badge), configured ? Theme::Role::SuccessFill : Theme::Role::NeutralFill, configured ? Icons::Check : Icons::CreditCard);
    const QRect text(badge.right() + 12, c.content.top(), c.content.right() - badge.right() - 12, line);
    QFont bold = c.font;
    bold.setBold(true);
    c.painter->setFont(bold);
    c.painter->setPen(c.text);
    // Shortened with the bold font's metrics, because bold text runs wider than c.font would
    // measure and could be cut off without an ellipsis.
    c.painter->drawText(c.place(text), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(bold).elidedText(json::str(c.row, "title"), Qt::ElideRight, text.width()));
    c.painter->setFont(c.font);
    c.painter->setPen(c.secondaryText);
    c.painter->drawText(c.place(text.translated(0, line)), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(json::str(c.row, "description"), Qt::ElideRight, text.width()));
    if (configured) {
        c.painter->setFont(bold);
        // A selected card keeps its own text colour here, since the success colour is meant for
        // the normal background.
        c.painter->setPen(c.selected ? c.text : Theme::color(Theme::Role::Success));
        c.painter->drawText(c.place(text.translated(0, 2 * line)), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Configured"));
    }
}

} // namespace acquirersScreen

AcquirerConfigDialog::AcquirerConfigDialog(const pos::AcquirerTemplate &acquirer, const Json &values, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("acquirerDialog"));
    setWindowTitle(QStringLiteral("Configure ") + acquirer.displayName);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(posadmin::heading(QStringLiteral("Configure ") + acquirer.displayName, this));
    QLabel *description = plainLabel(acquirer.description, this);
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    layout->addWidget(description);
    outlineFields(this);
    // One input for each field, in the template's order. A flag gets a check box, anything else a
    // text line with an error label. The pointer that is set tells the kinds apart later, in
    // values(), validate() and setFieldsLocked().
    for (const pos::AcquirerField &field : acquirer.fields) {
        Input input{field};
        const Json &value = json::at(values, field.key.toStdString().c_str());
        if (field.isFlag()) {
            input.flag = new QCheckBox(field.label, this);
            input.flag->setAccessibleName(field.label);
            input.flag->setChecked(json::isTrue(value));
            layout->addWidget(input.flag);
        } else {
            QLabel *label = plainLabel(field.label, this);
            layout->addWidget(label);
            input.text = new QLineEdit(json::textOrEmpty(value), this);
            input.text->setAccessibleName(field.label);
            // Secrets are never shown on screen.
            if (field.isSecret())
                input.text->setEchoMode(QLineEdit::Password);
            label->setBuddy(input.text);
            layout->addWidget(input.text);
            // Stays with its text line for the life of the form; validate() fills it and shows or
            // hides it.
            input.problem = errorLabel(this);
            layout->addWidget(input.problem);
        }
        m_inputs << input;
    }
    // A save whose answer never came shows here what its look found, the form kept as typed.
    m_check = new WriteCheckView(this);
    layout->addWidget(m_check);
    auto *buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    m_cancel->setAccessibleName(m_cancel->text());
    m_save->setAccessibleName(m_save->text());
    // Enter in a text line presses Save and so takes the same way through validate() as a click.
    m_save->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Does not close the dialog. It stays open while the save is out, so a failure leaves the
    // typed values in place; saved() calls accept() after success.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (validate())
            emit saveRequested(this->values());
    });
    layout->addWidget(buttons);
}

// Makes the dialog taller when its content needs more room, for instance when error labels appear.
// It never shrinks it: at 300 high, a need of 340 resizes it and a need of 280 does not.
bool AcquirerConfigDialog::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest && layout()) {
        // Wrapped text needs more height the narrower the dialog is, so where the layout supports
        // it the height is asked for at the present width.
        const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : layout()->totalSizeHint().height();
        if (needed > height())
            resize(width(), needed);
    }
    return handled;
}

// Gathers the form under the field keys, flags as booleans and the rest as text exactly as typed.
// It checks nothing itself; the Save handler calls validate() first.
Json AcquirerConfigDialog::values() const
{
    Json values = Json::object();
    for (const Input &input : m_inputs) {
        const std::string key = input.field.key.toStdString();
        if (input.flag)
            values[key] = input.flag->isChecked();
        else
            values[key] = input.text->text().toStdString();
    }
    return values;
}

// Goes through the whole form instead of stopping at the first problem, so the user sees every
// message at once. A field put right since the last try has its old message cleared.
bool AcquirerConfigDialog::validate()
{
    bool fine = true;
    for (const Input &input : m_inputs) {
        if (!input.text)
            continue;
        const QString problem = input.field.problem(Json(input.text->text().toStdString()));
        input.problem->setText(problem);
        input.problem->setVisible(!problem.isEmpty());
        fine = fine && problem.isEmpty();
    }
    return fine;
}

void AcquirerConfigDialog::setFieldsLocked(bool locked)
{
    // Nothing is typed while the save is out or not known: what it sent is what the form shows,
    // and no change is ever closed over unsent.
    for (const Input &input : m_inputs) {
        // Text lines become read-only, not disabled, so their content can still be selected and
        // read. A check box has no read-only mode and is disabled instead.
        if (input.text)
            input.text->setReadOnly(locked);
        if (input.flag)
            input.flag->setEnabled(!locked);
    }
}

// Leaves Cancel and the button text alone, so the form can still be closed, unlike under
// setSaving(true).
void AcquirerConfigDialog::setSaveWithheld(bool withheld)
{
    setFieldsLocked(withheld);
    m_save->setEnabled(!withheld);
}

// Passing false unlocks the whole form, including what setSaveWithheld(true) had locked, so when
// both apply the withholding has to come second.
void AcquirerConfigDialog::setSaving(bool saving)
{
    setFieldsLocked(saving);
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Save"));
}

PaymentAcquirersScreen::PaymentAcquirersScreen(QWidget *parent) : QWidget(parent)
{
    using namespace acquirersScreen;
    setObjectName(QStringLiteral("PaymentAcquirersScreen"));
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    // While the Save task is still busy the form is left as save() locked it; its outcome is not
    // settled yet.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // The form of a save whose outcome is not known waits, its check shown in it; once told,
        // its values stay for the user.
        if (m_form && !m_tasks->isBusy(Save)) {
            const QString record = QStringLiteral("acquirer:") + m_formName;
            // Works both ways: it locks the form while the outcome is unknown and unlocks it once
            // that is told. It must precede setSaveWithheld(), because setSaving(false) would
            // enable Save again.
            m_form->setSaving(CheckedWrites::isUnresolved(api::declared::saveAcquirer, record));
            // A save no read can show is the user's to send again, from its check: its form may
            // be closed, and its Save sends nothing more meanwhile.
            if (CheckedWrites::isUnresolved(api::declared::saveAcquirerUnread, record))
                m_form->setSaveWithheld(true);
        }
        showActions();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleBar(this, QStringLiteral("Payment Acquirers")).bar);

    // Page 0 is the loading view and page 1 the body, the numbers showState() uses.
    m_states = new QStackedWidget(this);
    m_states->addWidget(loadingView(m_states));
    auto *body = new QWidget(m_states);
    auto *column = new QVBoxLayout(body);
    QFrame *info = card(body);
    auto *infoLayout = new QVBoxLayout(info);
    auto *infoTitle = new QHBoxLayout;
    auto *infoIcon = new QLabel(info);
    infoIcon->setPixmap(Icons::pixmap(Icons::CircleInfo, Icons::Style::Solid, 20, Theme::color(Theme::Role::Info)));
    infoTitle->addWidget(infoIcon);
    infoTitle->addWidget(posadmin::heading(QStringLiteral("Payment Acquirers"), info, 1.1), 1);
    infoLayout->addLayout(infoTitle);
    QLabel *infoText = plainLabel(QStringLiteral("Configure payment processors for card payments. Each acquirer requires specific "
                                                 "credentials and configuration."),
                                  info);
    infoText->setWordWrap(true);
    infoLayout->addWidget(infoText);
    column->addWidget(info);

    m_model = new RecordTableModel({list::Column{QStringLiteral("Acquirer"), "title"}}, this);
    m_model->setPageSize(0);
    // The cards are painted by hand, so their content is put into words here in the same order as
    // on the card: title, description and, if it applies, "Configured".
    m_model->setAccessibleText([](const list::RecordSet &records, int record) {
        const Json &row = records.rows()[size_t(record)];
        QStringList parts{json::str(row, "title"), json::str(row, "description")};
        if (json::isTrue(json::at(row, "configured")))
            parts << QStringLiteral("Configured");
        return parts.join(QStringLiteral(", "));
    });
    // A load that failed stands in for the list, with a way to try again: never the bare
    // information card, as if nothing were configured.
    m_loadFailed = new LoadFailedView(body);
    connect(m_loadFailed, &LoadFailedView::retryRequested, this, &PaymentAcquirersScreen::loadAcquirers);
    m_loadFailed->hide();
    column->addWidget(m_loadFailed);

    m_view = new QListView(body);
    m_view->setObjectName(QStringLiteral("acquirerCards"));
    m_view->setAccessibleName(QStringLiteral("Payment Acquirers"));
    m_view->setModel(m_model);
    // Three lines of the page's font, matching the rows of text paintAcquirer() draws.
    m_view->setItemDelegate(new CardDelegate(paintAcquirer, 3 * QFontMetrics(font()).height(), m_view));
    column->addWidget(m_view, 1);

    m_actions = new QWidget(body);
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    m_configure = posadmin::filledButton(Icons::Plus, QStringLiteral("Configure"), Theme::Role::SuccessFill, m_actions);
    m_configure->setObjectName(QStringLiteral("configureAcquirer"));
    m_delete = posadmin::filledButton(Icons::TrashCan, QStringLiteral("Delete"), Theme::Role::ErrorFill, m_actions);
    m_delete->setObjectName(QStringLiteral("deleteAcquirer"));
    actions->addWidget(m_configure);
    actions->addWidget(m_delete);
    column->addWidget(m_actions);
    MessageBar::keepClear(m_actions);  // a message stands above Configure and Delete
    m_states->addWidget(body);
    layout->addWidget(m_states, 1);

    // The card is looked up at the time of the press, so the buttons act on whichever row is
    // current then, and do nothing without one.
    connect(m_configure, &QPushButton::clicked, this, [this] {
        if (const auto t = current())
            configure(*t);
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (const auto t = current())
            deleteAcquirer(t->name);
    });
    // A screen reader's press makes the row current first, as a click does.
    const auto open = [this] {
        if (const auto t = current())
            configure(*t);
    };
    connect(m_view, &QListView::activated, this, open);
    pressableRows(m_view, {.press = [open](const QModelIndex &) { open(); }});
    // Connected after setModel(), which gives the view its selection model. Setting another model
    // later would bring a new one without this connection.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &PaymentAcquirersScreen::showActions);
    connect(m_tasks, &PageTasks::busyChanged, this, &PaymentAcquirersScreen::showState);
    loadAcquirers();
}

std::optional<pos::AcquirerTemplate> PaymentAcquirersScreen::current() const
{
    const QModelIndex index = m_view->currentIndex();
    // The upper check matters during a reload: loadAcquirers() replaces m_templates before the
    // model's rows, and until both agree the current row may lie beyond the new list.
    if (!index.isValid() || index.row() >= m_templates.size())
        return std::nullopt;
    // Answers a copy, so a caller can go on using it after a reload has replaced m_templates.
    return m_templates[index.row()];
}

// m_loaded is set by a failed load as well, so page 1 then appears with the failure view in it.
void PaymentAcquirersScreen::showState()
{
    // The spinner shows only at the first opening; later reloads keep the list on screen.
    m_states->setCurrentIndex(!m_loaded && m_tasks->isBusy(Load) ? 0 : 1);
}

// Brings the buttons in line with the current card and then, if no other check is on show, brings
// back that of an undecided write for it. Runs after a change of row, a successful load, a closed
// form or a change among the undecided writes.
void PaymentAcquirersScreen::showActions()
{
    const std::optional<pos::AcquirerTemplate> t = current();
    const bool configured = t && t->configuredIn(m_configured);
    m_actions->setVisible(t.has_value());
    m_configure->setText(configured ? QStringLiteral("Edit") : QStringLiteral("Configure"));
    m_configure->setAccessibleName(m_configure->text());
    m_configure->setIcon(Icons::icon(configured ? Icons::Pen : Icons::Plus, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    // Without a stored configuration there is nothing to delete.
    m_delete->setVisible(configured);
    // An acquirer whose save or deletion is not known yet is offered neither: its check is shown.
    const QString record = t ? QStringLiteral("acquirer:") + t->name : QString();
    // A save no read can show (the host lists acquirers by name only) is told as not known, with
    // "Send again" the user's word; it withholds nothing, for no look will ever decide it.
    const bool unresolved = t && (CheckedWrites::isUnresolved(api::declared::saveAcquirer, record)
                                  || CheckedWrites::isUnresolved(api::declared::deleteAcquirer, record));
    m_configure->setEnabled(!unresolved);
    m_delete->setEnabled(!unresolved);
    // A write still out is no unresolved one yet: what it is told decides whether it becomes one.
    // One shown already stays as its look left it (what it found, what differs).
    if (!t || m_tasks->isBusy(Delete) || m_tasks->isBusy(Save) || m_writes->view()->shows() != WriteCheckView::Shows::Nothing)
        return;
    // One check is shown at a time, and a deletion comes before a save. Each gets the callback a
    // fresh write would have, so a success found late also reloads the list. The values once typed
    // are not at hand here, so the saves are rebuilt with an empty object.
    if (CheckedWrites::isUnresolved(api::declared::deleteAcquirer, record))
        m_writes->showIfUnresolved<api::Nothing>(Delete, api::pos::acquirerDeleteWrite(t->name), deleted(t->name));
    else if (CheckedWrites::isUnresolved(api::declared::saveAcquirer, record))
        m_writes->showIfUnresolved<api::Nothing>(Save, api::pos::acquirerSaveWrite(*t, Json::object()), saved(t->name));
    else if (CheckedWrites::isUnresolved(api::declared::saveAcquirerUnread, record))
        m_writes->showIfUnresolved<api::Nothing>(Save, api::pos::acquirerSaveWrite(*t, Json::object(), false), saved(t->name));
}

void PaymentAcquirersScreen::loadAcquirers()
{
    m_tasks->latest<api::pos::AcquirerLists>(
        Load, api::pos::loadAcquirers(),
        [this](api::pos::AcquirerLists lists) {
            m_loaded = true;
            m_hasLists = true;
            m_loadFailed->hide();
            // Both lists are replaced in one go before the cards are built, because configuredIn()
            // matches a template against m_configured.
            m_templates = std::move(lists.templates);
            m_configured = std::move(lists.configured);
            // Read before setRows(), as replacing the rows can drop the view's current index.
            const int kept = m_view->currentIndex().row();
            std::vector<Json> rows;
            for (const pos::AcquirerTemplate &t : m_templates)
                rows.push_back(acquirersScreen::cardRow(t, t.configuredIn(m_configured)));
            m_model->setRows(std::move(rows));
            m_view->setVisible(!m_templates.isEmpty());
            // The place in the list is kept, not the acquirer: row 2 stays row 2. On the first
            // load kept is -1, and after a reload to three rows a kept row 4 no longer fits; both
            // fall back to row 0.
            if (!m_templates.isEmpty())
                m_view->setCurrentIndex(m_model->index(kept >= 0 && kept < m_templates.size() ? kept : 0, 0));
            // Called outright because the current index may not have changed, and then no signal
            // comes, though the card may just have become configured or the list empty.
            showActions();
            showState();
        },
        [this](const std::exception &e) {
            m_loaded = true;
            qDebug().noquote() << "Error loading acquirers:" << errorText(e);
            // A save no read can show stays the user's to send again, whatever could be read now.
            for (const QString &record : api::PendingWrites::instance().records(api::declared::saveAcquirerUnread)) {
                // Only the name can be won back from the record, as the part after the first
                // colon: "acquirer:abc" gives "abc".
                pos::AcquirerTemplate acquirer;
                acquirer.name = record.mid(record.indexOf(QLatin1Char(':')) + 1);
                m_writes->showIfUnresolved<api::Nothing>(Save, api::pos::acquirerSaveWrite(acquirer, Json::object(), false),
                                                         saved(acquirer.name));
                // The page shows one check at a time, so the first record is enough.
                break;
            }
            const QString text = QStringLiteral("Error loading payment acquirers: ") + errorText(e);
            // m_hasLists is set by a successful load alone, unlike m_loaded, and so tells whether
            // there are cards worth keeping on screen.
            if (m_hasLists) {
                // The lists shown stay; the bar says they could not be read again.
                MessageBar::showError(this, text);
            } else {
                m_loadFailed->setError(text);
                m_loadFailed->show();
                // List and buttons go away together, as there is no card to act on. The next
                // successful load brings them back through setVisible() and showActions().
                m_view->hide();
                m_actions->hide();
            }
            showState();
        });
    showState();
}

void PaymentAcquirersScreen::configure(const pos::AcquirerTemplate &acquirer)
{
    // The form starts from the stored configuration where there is one, passed through the
    // template's initialValues().
    auto *dialog = new AcquirerConfigDialog(acquirer, acquirer.initialValues(acquirer.storedValues(m_configured)), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The acquirer is captured by value: open() returns at once, so the caller's object is gone by
    // the time Save is pressed.
    connect(dialog, &AcquirerConfigDialog::saveRequested, this,
            [this, dialog, acquirer](const Json &values) { save(dialog, acquirer, values); });
    // A save still not known when its form closes is shown on the page instead.
    connect(dialog, &QDialog::finished, this, [this] { QTimer::singleShot(0, this, &PaymentAcquirersScreen::showActions); });
    dialog->open();
}

// Locks the form and records it in m_form and m_formName before sending, because the callbacks and
// the unresolvedChanged handler find the form through these.
void PaymentAcquirersScreen::save(AcquirerConfigDialog *dialog, const pos::AcquirerTemplate &acquirer, const Json &values)
{
    dialog->setSaving(true);
    m_form = dialog;
    m_formName = acquirer.name;
    // Moves the display of a check into the dialog, where the user is looking while it is open.
    m_writes->setView(dialog->checkView());
    // The last argument says whether a later read could show that this save took effect.
    // showActions() passes false for the kind declared as saveAcquirerUnread.
    api::Write<api::Nothing> write = api::pos::acquirerSaveWrite(acquirer, values, api::pos::readShows(acquirer, values, m_configured));
    // Judged against the acquirer's configuration as it was listed when the form opened.
    for (const Json &configured : m_configured)
        if (json::str(configured, "name") == acquirer.name)
            write.judgedAgainst(configured);
    const bool sent = m_writes->send<api::Nothing>(Save, std::move(write),
                                                   saved(acquirer.name),
                                                   [this](const std::exception &e) {
                                                       // The form stays open with what was typed.
                                                       if (m_form)
                                                           m_form->setSaving(false);
                                                       // The reason once: a refusal that says no more than its own words stands alone.
                                                       const auto *failure = dynamic_cast<const api::ApiError *>(&e);
                                                       // The host's own message is used for a refusal; any
                                                       // other error, including one that is no ApiError, is
                                                       // worded by errorText().
                                                       const QString reason = failure && api::isRefusal(e) ? failure->message() : errorText(e);
                                                       const QString refused = QStringLiteral("Failed to save configuration");
                                                       // A reason equal to the heading is shown once. Any
                                                       // other is appended, as in "Failed to save
                                                       // configuration: " followed by the reason.
                                                       MessageBar::showError(this, reason == refused ? refused : refused + QStringLiteral(": ") + reason);
                                                   });
    // When send() reports that nothing went out, the lock set at the top is undone here, or the
    // form would stay stuck on "Saving…".
    if (!sent)
        dialog->setSaving(false);
}

// Makes the success callback for both a fresh save and one settled later from its check. In the
// second case the form may be closed already, hence the test. The name is captured by value
// because the callback runs after the caller has returned.
std::function<void(api::Nothing)> PaymentAcquirersScreen::saved(const QString &name)
{
    return [this, name](api::Nothing) {
        if (m_form)
            m_form->accept();
        MessageBar::showSuccess(this, name + QStringLiteral(" configuration saved"));
        loadAcquirers();
    };
}

// The counterpart for deletions, shared in the same way by deleteAcquirer() and showActions();
// there is no form to close.
std::function<void(api::Nothing)> PaymentAcquirersScreen::deleted(const QString &name)
{
    return [this, name](api::Nothing) {
        MessageBar::showSuccess(this, name + QStringLiteral(" configuration deleted"));
        loadAcquirers();
    };
}

// Asks first and sends only from the answer. open() does not block, so the method returns while
// the question is still on screen, and the rest happens in the callback.
void PaymentAcquirersScreen::deleteAcquirer(const QString &name)
{
    const auto [box, confirm] = posadmin::confirmation(
        QStringLiteral("Delete Configuration"), QStringLiteral("Are you sure you want to delete the configuration for ") + name + QLatin1Char('?'),
        QStringLiteral("Delete"), "deleteAcquirerDialog", this);
    box->open();
    const bool asked = m_tasks->exclusive<int>(
        Confirm, [box] { return dialogResult(box); },
        [this, box, confirm, name](int) {
            // The answer is judged by the button pressed, not by the number handed in, so closing
            // the box in another way counts as no. It is read before the box is given up for
            // deletion.
            const bool yes = box->clickedButton() == confirm;
            box->deleteLater();
            if (!yes)
                return;
            m_writes->send<api::Nothing>(Delete, api::pos::acquirerDeleteWrite(name), deleted(name), [this](const std::exception &e) {
                MessageBar::showError(this, api::withHostWords(QStringLiteral("Failed to delete configuration"), e));
            });
        });
    // If the confirmation was not started, the callback that would dispose of the box does not
    // run, so it is disposed of here.
    if (!asked)
        box->deleteLater();
}
