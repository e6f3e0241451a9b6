/*
 * Builds the form for one restaurant table, fills it once the floor list has been answered, and
 * sends a create, update or delete. loadFloors() runs at the end of the constructor and on retry,
 * and both of its outcomes go through loaded(), which fills the fields and then shows a write
 * whose outcome is still open. Writes go out under the Save kind, so its busy signal and the
 * unresolved state together decide, in offerActions(), what can be edited or pressed. A write that
 * goes through ends in done() or deleted(), which close the page with true.
 */
#include "screens/restaurant/PosTableManagement.h"

#include "api/WriteCatalog.h"
#include "api/ApiError.h"
#include "api/pos/Restaurant.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "core/restaurant/FloorPlan.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/OfflineNote.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/form/FieldLayout.h"
#include "screens/pos/admin/PosAdminParts.h"
#include "screens/pos/till/PosQuestion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
struct TableStatusLook {
    char32_t glyph;
    Theme::Role colour;
};

// The available status has no case of its own: it takes the green chair of the last return, and so
// does a key not listed here.
TableStatusLook tableStatusLook(const QString &status)
{
    if (status == QLatin1String("occupied"))
        return {Icons::Users, Theme::Role::StatusRed};
    if (status == QLatin1String("reserved"))
        return {Icons::Clock, Theme::Role::StatusOrange};
    if (status == QLatin1String("cleaning"))
        return {Icons::Broom, Theme::Role::StatusBlue};
    if (status == QLatin1String("maintenance"))
        return {Icons::Wrench, Theme::Role::StatusPurple};
    return {Icons::Chair, Theme::Role::StatusGreen};
}

// The editor's own default floor, without a creation time.
Json editorDefaultFloor()
{
    Json floor = Json::object();
    // A table saved while this floor is chosen is sent with 1 as its floor id, just as if the host
    // had listed the floor.
    floor["id"] = 1;
    floor["name"] = "Main Floor";
    floor["width"] = 800;
    floor["height"] = 600;
    return floor;
}

// A control for something the host keeps nothing for: disabled, and drawn faded in either theme.
// The light theme draws a disabled value nearly as dark as an enabled one (a locked form's
// values must stay readable), which would make these look like working switches.
void notOffered(QWidget *control, const char *type)
{
    control->setEnabled(false);
    // The rule is limited to the disabled state of the given widget type and draws its text at 45
    // % of the theme's text colour. The type must match the control's class, or the selector does
    // not apply.
    control->setStyleSheet(QStringLiteral("%1:disabled { color: %2; }")
                               .arg(QLatin1String(type), Theme::css(Theme::withAlpha(Theme::Role::Text, 0.45))));
}

// Builds a check box with its subtitle on a second line of the same text. Nothing is connected to
// it and no pointer is kept, so its state is never read and never sent.
QCheckBox *storedNothingSwitch(const QString &title, const QString &subtitle, bool on, QWidget *parent)
{
    auto *box = new QCheckBox(title + QStringLiteral("\n") + subtitle, parent);
    // The visible text holds title and subtitle; the accessible name is the title alone.
    box->setAccessibleName(title);
    box->setChecked(on);
    notOffered(box, "QCheckBox");
    return box;
}
} // namespace

// Whether a table was passed decides the mode for the page's whole life: it selects the delete
// button or the list of earlier drafts, the save button's text, and the write that save() sends.
PosTableManagement::PosTableManagement(std::optional<Json> table, QWidget *parent) : QWidget(parent), m_table(std::move(table))
{
    setObjectName(QStringLiteral("PosTableManagement"));
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    // A change only offers the actions anew: what the write's own look found (the tables to
    // choose among) stays shown.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // The connection is made before the form exists. The save button is created after the
        // fields, so once it is set, the widgets offerActions() touches are there too.
        if (m_saveButton)
            offerActions();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TitleBar bar = makeTitleBar(this, QStringLiteral("Table Management"));
    m_title = bar.title;
    // m_delete stays null for a new table, which is why later uses test it first. For an existing
    // one it is hidden until loaded() has filled the form.
    if (m_table) {
        m_delete = posadmin::barButton(Icons::TrashCan, QStringLiteral("Delete Table"), "deleteTable", bar.bar);
        m_delete->setIcon(Icons::icon(Icons::TrashCan, Icons::Style::Solid, Theme::color(Theme::Role::Error)));
        m_delete->hide();
        connect(m_delete, &QToolButton::clicked, this, &PosTableManagement::remove);
        bar.row->addWidget(m_delete);
    }
    layout->addWidget(bar.bar);

    m_offline = new OfflineNote(this);
    connect(m_offline, &OfflineNote::retryRequested, this, &PosTableManagement::loadFloors);
    layout->addWidget(m_offline);
    if (!m_table) {
        // New tables of earlier editors whose outcome is not known yet, each taken up again here;
        // this editor's own is shown below its form.
        m_drafts = new UnresolvedDrafts(
            api::declared::createTable,
            UnresolvedDrafts::namedBy(QStringLiteral("New table \u201C%1\u201D"), "table_name"),
            {}, [this](const QString &draft) { takeUpDraft(draft); }, this);
        m_drafts->setOwnDraft(m_writes->draft());
        layout->addWidget(m_drafts);
    }
    m_states = new QStackedWidget(this);
    // The loading view must be added first: isLoading() takes index 0 for loading, and loaded()
    // switches to index 1, the form.
    m_states->addWidget(loadingView(m_states));
    auto *scroll = new QScrollArea(m_states);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    m_name = new QLineEdit(form);
    m_name->setObjectName(QStringLiteral("tableName"));
    m_name->setPlaceholderText(QStringLiteral("Enter table name (e.g., Table 1, VIP Table)"));
    m_nameError = errorLabel(form);
    column->addWidget(forms::labelledField(QStringLiteral("Table Name *"), m_name, m_nameError, form));
    m_floor = new QComboBox(form);
    m_floor->setObjectName(QStringLiteral("tableFloor"));
    m_floorError = errorLabel(form);
    column->addWidget(forms::labelledField(QStringLiteral("Floor *"), m_floor, m_floorError, form));
    auto *capacityRow = new QWidget(form);
    auto *capacityLayout = new QHBoxLayout(capacityRow);
    capacityLayout->setContentsMargins(0, 0, 0, 0);
    m_capacity = new QLineEdit(capacityRow);
    m_capacity->setObjectName(QStringLiteral("tableCapacity"));
    m_capacity->setPlaceholderText(QStringLiteral("Number of seats"));
    m_capacity->setInputMethodHints(Qt::ImhDigitsOnly);
    capacityLayout->addWidget(m_capacity, 1);
    capacityLayout->addWidget(plainLabel(QStringLiteral("people"), capacityRow));
    m_capacityError = errorLabel(form);
    column->addWidget(forms::labelledField(QStringLiteral("Capacity *"), capacityRow, m_capacityError, form, m_capacity));
    m_statusChoice = new QComboBox(form);
    m_statusChoice->setObjectName(QStringLiteral("tableStatus"));
    m_statusChoice->setIconSize(QSize(20, 20));
    // The key travels as item data behind the label. chooseStatus() finds the entry by that key,
    // and the key, not the label, becomes m_status.
    for (const pos::tables::StatusInfo &info : pos::tables::statuses()) {
        const TableStatusLook look = tableStatusLook(info.key);
        m_statusChoice->addItem(Icons::icon(look.glyph, Icons::Style::Solid, Theme::color(look.colour)), info.label, info.key);
    }
    // QComboBox emits activated for a user's choice and not for setCurrentIndex(), so
    // chooseStatus() can set the index itself without being called again.
    connect(m_statusChoice, &QComboBox::activated, this,
            [this](int index) { chooseStatus(m_statusChoice->itemData(index).toString()); });
    column->addWidget(forms::labelledField(QStringLiteral("Status"), m_statusChoice, nullptr, form));

    // The chosen status, as the floor will show it.
    auto *card = new QFrame(form);
    card->setObjectName(QStringLiteral("statusCard"));
    // The selector names the card's object. QLabel is itself a QFrame, so a bare QFrame rule would
    // draw the border around the icon and both texts inside the card as well.
    card->setStyleSheet(QStringLiteral("QFrame#statusCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(Theme::css(Theme::Role::Card), Theme::css(Theme::Role::Border)));
    auto *cardRow = new QHBoxLayout(card);
    m_statusIcon = new QLabel(card);
    cardRow->addWidget(m_statusIcon);
    auto *cardText = new QVBoxLayout;
    m_statusLabel = plainLabel(QString(), card);
    QFont bold = m_statusLabel->font();
    bold.setBold(true);
    m_statusLabel->setFont(bold);
    m_statusText = plainLabel(QString(), card);
    m_statusText->setWordWrap(true);
    cardText->addWidget(m_statusLabel);
    cardText->addWidget(m_statusText);
    cardRow->addLayout(cardText, 1);
    column->addWidget(card);

    // Nothing is kept for reservations, VIP tables or merging: shown, not offered.
    posadmin::Section settings = posadmin::section(QStringLiteral("Table Settings"), form);
    settings.body->addWidget(storedNothingSwitch(QStringLiteral("Allow Reservations"), QStringLiteral("This table can be reserved in advance"),
                                         true, settings.frame));
    settings.body->addWidget(storedNothingSwitch(QStringLiteral("VIP Table"), QStringLiteral("Mark as VIP or premium table"), false,
                                         settings.frame));
    auto *merge = new QPushButton(Icons::icon(Icons::ObjectGroup), QStringLiteral("Merge Tables — Combine with adjacent tables"),
                                  settings.frame);
    merge->setObjectName(QStringLiteral("mergeTables"));
    merge->setAccessibleName(QStringLiteral("Merge Tables"));
    notOffered(merge, "QPushButton");
    settings.body->addWidget(merge);
    column->addWidget(settings.frame);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), form);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAccessibleName(cancel->text());
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Closes without a result, which tells the opener that nothing was changed here; done()
        // and deleted() pass true instead.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this);
    });
    const QString saveText = m_table ? QStringLiteral("Update Table") : QStringLiteral("Create Table");
    m_saveButton = posadmin::filledButton(Icons::FloppyDisk, saveText, Theme::Role::Primary, form);
    m_saveButton->setObjectName(QStringLiteral("saveTable"));
    // The layout sits on the button itself, so the indicator appears centred inside it, in the
    // place where text and icon are cleared while busy.
    auto *savingRow = new QHBoxLayout(m_saveButton);
    savingRow->setContentsMargins(0, 0, 0, 0);
    m_saving = new LoadingIndicator(Theme::color(Theme::Role::OnPrimary), 20, m_saveButton);
    savingRow->addWidget(m_saving, 0, Qt::AlignCenter);
    m_saving->hide();
    connect(m_saveButton, &QPushButton::clicked, this, &PosTableManagement::save);
    // Floors and Ask report through the same signal. Without the test on the kind, reading the
    // floors or asking about a delete would also turn the save button into a progress indicator.
    connect(m_tasks, &PageTasks::busyChanged, this, [this, saveText](int kind, bool busy) {
        if (kind != Save)
            return;
        // The button shows the progress in place of its text while a save or delete runs.
        offerActions();
        m_saveButton->setText(busy ? QString() : saveText);
        m_saveButton->setIcon(busy ? QIcon() : Icons::icon(Icons::FloppyDisk, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
        m_saving->setVisible(busy);
    });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_saveButton, 1);
    column->addLayout(buttons);
    column->addStretch(1);
    scroll->setWidget(form);
    m_states->addWidget(scroll);
    layout->addWidget(m_states, 1);

    // Kept last because the answer leads to loaded(), which uses the title, the combo box, the
    // fields and the buttons built above.
    loadFloors();
}

void PosTableManagement::loadFloors()
{
    // Both outcomes end in loaded(), so the page leaves its loading view even when the floors
    // cannot be read. The note about the failure is hidden again by the next successful read.
    m_tasks->latest<QList<Json>>(
        Floors, api::pos::listFloors(),
        [this](QList<Json> floors) {
            m_offline->hide();
            // A host that answers with no floors still gets one entry to choose, since validate()
            // refuses a table without a floor.
            m_floors = floors.isEmpty() ? QList<Json>{editorDefaultFloor()} : std::move(floors);
            loaded();
        },
        [this](const std::exception &e) {
            // A refusal leaves no floor to choose; a host out of reach leaves the default one.
            const bool refused = api::isRefusal(e);
            if (!refused)
                m_floors = {editorDefaultFloor()};
            m_offline->showText(QStringLiteral("Offline: the floors could not be read (") + errorText(e)
                                + (refused ? QStringLiteral("); no floor can be chosen")
                                           : QStringLiteral("); only the default floor is offered")));
            loaded();
        });
}

bool PosTableManagement::isLoading() const { return m_states->currentIndex() == 0; }

// Puts the floors into the combo box in the order of m_floors. The index of an entry is later used
// directly as the index into m_floors, so the two must be changed together.
void PosTableManagement::loaded()
{
    m_floor->clear();
    for (const Json &floor : std::as_const(m_floors)) {
        const QString name = json::str(floor, "name");
        // A floor without a name is listed by its id: id 3 becomes "Floor 3".
        m_floor->addItem(name.isEmpty() ? QStringLiteral("Floor ") + json::textOrEmpty(json::at(floor, "id")) : name);
    }
    // Must follow the loop above, because fillFrom() selects the table's floor among the entries
    // just added.
    fill();
    m_title->setText(m_table ? QStringLiteral("Edit Table") : QStringLiteral("Add Table"));
    if (m_delete)
        m_delete->show();
    m_states->setCurrentIndex(1);
    showUnresolved();
}

// An existing table is looked up by its record, such as "table:12" for id 12, and an open update
// or an open delete counts alike. A new table has no id yet, so its create is looked up through
// this editor's own m_writes.
bool PosTableManagement::unresolved() const
{
    if (m_table) {
        const QString record = QStringLiteral("table:") + json::text(json::at(*m_table, "id"));
        return CheckedWrites::isUnresolved(api::declared::updateTable, record) || CheckedWrites::isUnresolved(api::declared::deleteTable, record);
    }
    return m_writes->isUnresolvedHere(api::declared::createTable);
}

// Turns this editor into the one for an earlier unresolved create: m_writes takes over the draft,
// the form shows the values that were sent, and showUnresolved() brings up its check. When nothing
// is taken up, the form stays as it is.
void PosTableManagement::takeUpDraft(const QString &draft)
{
    // While loading there are no floors to select from, and the fill() that follows in loaded()
    // would replace the draft's values. While a write is out, the form must go on showing what
    // that write sent.
    if (m_tasks->isBusy(Save) || isLoading())
        return;
    const std::optional<api::Pending> pending = m_drafts->takeUp(*m_writes, draft);
    if (!pending)
        return;
    fillFrom(pending->sent);
    showUnresolved();
}

void PosTableManagement::lockFields(bool locked)
{
    // Nothing is typed while a save is out or not known: the table then holds what the form shows
    // once it is told saved, and no change is closed over unsent.
    m_name->setReadOnly(locked);
    // The line edits become read-only and the combo boxes are disabled, since QComboBox has no
    // read-only state for its choice.
    m_capacity->setReadOnly(locked);
    m_floor->setEnabled(!locked);
    m_statusChoice->setEnabled(!locked);
}

// Brings fields, save and delete in line with the current state without changing any value. It can
// be called as often as needed, and is whenever the Save kind's busy state or the unresolved state
// changes.
void PosTableManagement::offerActions()
{
    lockFields(m_tasks->isBusy(Save) || unresolved());
    m_saveButton->setEnabled(!m_tasks->isBusy(Save) && !unresolved());
    if (m_delete)
        m_delete->setEnabled(!m_tasks->isBusy(Save) && !unresolved());
}

void PosTableManagement::showUnresolved()
{
    // Comes before the early return, so that the buttons and fields are also set right when
    // nothing is unresolved.
    offerActions();
    if (!unresolved() || m_tasks->isBusy(Save))
        return;
    // Shown as it was left: the write looked for is the one kept, whatever the form holds now.
    const Json floorId = m_floor->currentIndex() >= 0 ? json::at(m_floors.at(m_floor->currentIndex()), "id") : Json();
    const api::pos::TableDraft draft{m_name->text().trimmed(), floorId, 0, m_status};
    if (!m_table) {
        // Passes the same callback that save() uses, so a create settled through its check also
        // reports success and closes the page.
        m_writes->showIfUnresolved<api::Nothing>(Save, api::pos::tableCreateWrite(draft), done(false));
        return;
    }
    const Json id = json::at(*m_table, "id");
    // unresolved() has already found an update or a delete open for this table. The delete is
    // tested first, so what remains for the other branch is the update.
    if (CheckedWrites::isUnresolved(api::declared::deleteTable, QStringLiteral("table:") + json::text(id)))
        m_writes->showIfUnresolved<api::Nothing>(Save, api::pos::tableDeleteWrite(id, json::at(*m_table, "floor_id")), deleted());
    else
        m_writes->showIfUnresolved<api::Nothing>(Save, api::pos::tableUpdateWrite(draft, id), done(true));
}

// Sets the starting values. A new table gets a name proposed from the current time, four seats and
// the available status; its floor is the first entry, which QComboBox selects by itself when items
// are added to an empty box.
void PosTableManagement::fill()
{
    if (!m_table) {
        m_name->setText(pos::tables::proposedName(QDateTime::currentMSecsSinceEpoch()));
        m_capacity->setText(QStringLiteral("4"));
        chooseStatus(QStringLiteral("available"));
        return;
    }
    fillFrom(*m_table);
}

void PosTableManagement::fillFrom(const Json &table)
{
    m_name->setText(json::str(table, "table_name"));
    const Json &capacity = json::at(table, "capacity");
    // A table without a capacity shows 4, the same number a new table starts with.
    m_capacity->setText(capacity.is_null() ? QStringLiteral("4") : json::text(capacity));
    const Json &status = json::at(table, "pos_status");
    chooseStatus(status.is_null() ? QStringLiteral("available") : json::text(status));
    // A floor id given as text still names its floor; none that matches leaves the first.
    const Id floorId = Id::fromJson(json::at(table, "floor_id"));
    // A missing floor id skips the loop altogether, so it cannot match a floor whose own id is
    // missing too.
    for (int i = 0; !floorId.isNull() && i < m_floors.size(); ++i)
        if (Id::fromJson(json::at(m_floors.at(i), "id")) == floorId) {
            m_floor->setCurrentIndex(i);
            break;
        }
}

void PosTableManagement::chooseStatus(const QString &status)
{
    // m_status is what save() sends; the combo box merely displays it. A key the list lacks makes
    // findData() return -1, which leaves the box without a selection while m_status keeps the key.
    m_status = status;
    // A status the editor does not offer is kept as it is and shown as available.
    m_statusChoice->setCurrentIndex(m_statusChoice->findData(status));
    const pos::tables::StatusInfo &info = pos::tables::statusInfo(status);
    const TableStatusLook look = tableStatusLook(info.key);
    m_statusIcon->setPixmap(Icons::pixmap(look.glyph, Icons::Style::Solid, 32, Theme::color(look.colour)));
    m_statusLabel->setText(QStringLiteral("Status: ") + info.label);
    m_statusText->setText(info.description);
}

// Checks all three fields on each call, and a field that has become valid loses its earlier
// message.
bool PosTableManagement::validate()
{
    // Shows the text under the field, or hides the label when the text is empty, and returns true
    // when there was no error.
    const auto show = [](QLabel *error, const QString &text) {
        error->setText(text);
        error->setVisible(!text.isEmpty());
        return text.isEmpty();
    };
    bool ok = show(m_nameError, pos::tables::nameError(m_name->text()));
    // show() stands before "&& ok" on purpose. The other way round, an error in the name would
    // skip the floor and capacity checks and leave their labels as they were.
    ok = show(m_floorError, m_floor->currentIndex() < 0 ? QStringLiteral("Please select a floor") : QString()) && ok;
    ok = show(m_capacityError, pos::tables::capacityError(m_capacity->text())) && ok;
    return ok;
}

void PosTableManagement::save()
{
    if (isLoading() || !validate())
        return;
    // validate() has ensured a selected floor and an acceptable capacity, so the index is valid
    // here. The name is sent without surrounding spaces.
    api::pos::TableDraft draft{m_name->text().trimmed(), json::at(m_floors.at(m_floor->currentIndex()), "id"),
                               pos::tables::capacityOf(m_capacity->text()), m_status};
    const bool editing = isEditing();
    // A failure leaves the page open with its fields as typed, so the user can try again.
    const auto failed = [this](const std::exception &e) { MessageBar::showError(this, api::withHostWords(QStringLiteral("Error saving table: ") + errorText(e), e));
    };
    if (editing)
        m_writes->send<api::Nothing>(Save, api::pos::tableUpdateWrite(draft, json::at(*m_table, "id")).judgedAgainst(*m_table), done(true),
                                     failed);
    else
        m_writes->send<api::Nothing>(Save, api::pos::tableCreateWrite(draft), done(false), failed);
}

// Builds the callback for a create or update that went through. It is handed both to a fresh send
// and to the check of an unresolved one, so both end alike. Without a navigator around the page,
// the message is shown and the page stays.
std::function<void(api::Nothing)> PosTableManagement::done(bool editing)
{
    return [this, editing](api::Nothing) {
        MessageBar::showSuccess(this, editing ? QStringLiteral("Table updated successfully") : QStringLiteral("Table created successfully"));
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, true);
    };
}

void PosTableManagement::remove()
{
    if (!m_table || m_tasks->isBusy(Save))
        return;
    // Both ids are copied into the answer's callback, because the question is answered later,
    // after this method has returned.
    const Json tableId = json::at(*m_table, "id");
    const Json floorId = json::at(*m_table, "floor_id");
    // Asked under its own kind, Ask, so the save button shows no progress while the question is
    // open.
    askPos(m_tasks, Ask, this,
           {QStringLiteral("Delete Table"),
            QStringLiteral("Are you sure you want to delete \"") + json::str(*m_table, "table_name")
                + QStringLiteral("\"?\n\nThis action cannot be undone."),
            {QStringLiteral("Cancel"), QStringLiteral("Delete")}, QStringLiteral("Delete"), QStringLiteral("Cancel")},
           [this, tableId, floorId](const QString &answer) {
               // The answer is the text of the chosen button, so this comparison and the button
               // list above must change together. Any other answer sends nothing.
               if (answer != QLatin1String("Delete"))
                   return;
               m_writes->send<api::Nothing>(Save, api::pos::tableDeleteWrite(tableId, floorId), deleted(),
                                            [this](const std::exception &e) {
                                                MessageBar::showError(this, api::withHostWords(QStringLiteral("Error deleting table: ") + errorText(e), e));
                                            });
           });
}

// The counterpart of done() for a deletion, used by remove() and by the check of an unresolved
// delete.
std::function<void(api::Nothing)> PosTableManagement::deleted()
{
    return [this](api::Nothing) {
        MessageBar::showSuccess(this, QStringLiteral("Table deleted successfully"));
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, true);
    };
}
