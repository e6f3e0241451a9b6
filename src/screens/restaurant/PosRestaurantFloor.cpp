/*
 * Shows the restaurant's floors and tables, opens a table's sale, and lets the layout be changed
 * in design mode. m_plan holds the floors, tables and open orders: host answers and edits go into
 * it, and the chips and the plan view are then redrawn from it. Floors are read first, then the
 * tables of the selected floor, with the machine's caches standing in when the host cannot be
 * read. Layout edits stay in the plan until they are saved, and they are refused while an earlier
 * save is running or its outcome is unknown. Slow steps run through m_tasks, each under its own
 * kind.
 */
#include "screens/restaurant/PosRestaurantFloor.h"

#include "api/ApiError.h"
#include "api/pos/Restaurant.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/OfflineNote.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/restaurant/FloorPlanView.h"
#include "screens/pos/admin/PosAdminParts.h"
#include "screens/pos/till/PosQuestion.h"
#include "screens/pos/till/PosSalesScreen.h"
#include "screens/restaurant/PosTableManagement.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kFloorFabSize = 56;

QPushButton *rowButton(char32_t glyph, const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(glyph), text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(text);
    return b;
}
} // namespace

PosRestaurantFloor::PosRestaurantFloor(qint64 sessionId, QWidget *parent) : QWidget(parent), m_sessionId(sessionId)
{
    setObjectName(QStringLiteral("PosRestaurantFloor"));
    m_tasks = new PageTasks(this);
    // Built on the page's own tasks, so a layout write counts as busy under the kind Save, which
    // layoutFrozen asks about.
    m_writes = new CheckedWrites(m_tasks);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TitleBar bar = makeTitleBar(this, m_plan.title());
    m_title = bar.title;
    // An ignored width hint lets the bar shrink below a long floor name; showFloors puts the full
    // title in the tooltip.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_designSwitch = posadmin::barButton(Icons::Pen, QStringLiteral("Design Mode"), "designMode", bar.bar);
    connect(m_designSwitch, &QToolButton::clicked, this, [this] { setDesignMode(!m_design); });
    bar.row->addWidget(m_designSwitch);
    QToolButton *exit = posadmin::barButton(Icons::RightFromBracket, QStringLiteral("Exit POS"), "exitPos", bar.bar);
    connect(exit, &QToolButton::clicked, this, &PosRestaurantFloor::exitPos);
    bar.row->addWidget(exit);
    QToolButton *more = posadmin::barButton(Icons::EllipsisVertical, QStringLiteral("Menu"), "floorMenu", bar.bar);
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    // No request creates a floor: the entry is shown but cannot pretend to.
    QAction *create = menu->addAction(QStringLiteral("Create Floor"));
    create->setObjectName(QStringLiteral("create_floor"));
    create->setEnabled(false);
    QAction *manage = menu->addAction(QStringLiteral("Manage Floors"));
    manage->setObjectName(QStringLiteral("manage_floors"));
    connect(manage, &QAction::triggered, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new PosTableManagement);  // the floor does not wait for it
    });
    more->setMenu(menu);
    bar.row->addWidget(more);
    layout->addWidget(bar.bar);

    // What this machine kept stands in for a host that cannot be read, and says so.
    m_offline = new OfflineNote(this);
    connect(m_offline, &OfflineNote::retryRequested, this, &PosRestaurantFloor::loadFloors);
    layout->addWidget(m_offline);

    m_states = new QStackedWidget(this);
    // The order of the pages matters: index 0 is the loading view and index 1 the floor, and
    // isLoading and loadFloors use these numbers.
    m_states->addWidget(loadingView(m_states, QStringLiteral("Loading Restaurant Floor...")));
    auto *ready = new QWidget(m_states);
    auto *readyLayout = new QVBoxLayout(ready);
    readyLayout->setContentsMargins(0, 0, 0, 0);
    readyLayout->setSpacing(0);

    m_chipStrip = new QScrollArea(ready);
    m_chipStrip->setObjectName(QStringLiteral("floorChips"));
    m_chipStrip->setWidgetResizable(true);
    m_chipStrip->setFrameShape(QFrame::NoFrame);
    m_chipStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *chipHolder = new QWidget(m_chipStrip);
    m_chipRow = new QHBoxLayout(chipHolder);
    m_chipRow->setContentsMargins(8, 6, 8, 6);
    // The stretch stays last and keeps the chips to the left; showFloors inserts each chip in
    // front of it.
    m_chipRow->addStretch(1);
    m_chipStrip->setWidget(chipHolder);
    m_chipStrip->hide();
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);
    // A floor is chosen by its chip's change of state, which a screen reader's action makes
    // without a click.
    connect(m_chips, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        // The group is exclusive, so a change from chip 0 to chip 2 reports both 0 unchecked and 2
        // checked. Only the second goes on, and only when the plan has another floor selected.
        if (!checked || index == m_plan.selectedIndex())
            return;  // a chip is never deselected
        // The plan's selection moves first, because the calls that follow all read the selected
        // floor from it.
        loadTables(m_plan.selectFloor(index));
        showFloors();
        showTables();
        // Whether the layout is frozen depends on the selected floor's write, so the buttons are
        // judged again for the new floor.
        offerSave();
    });
    readyLayout->addWidget(m_chipStrip);

    auto *floorCell = new QGridLayout;
    m_area = new QScrollArea(ready);
    m_area->setObjectName(QStringLiteral("floorScroll"));
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    m_view = new FloorPlanView(&m_plan, m_area);
    m_area->setWidget(m_view);
    // The same gesture has two meanings: in design mode it edits the table, otherwise it opens the
    // table's sale.
    connect(m_view, &FloorPlanView::activated, this, [this](int index) { m_design ? editTable(index) : openTable(index); });
    connect(m_view, &FloorPlanView::optionsRequested, this, &PosRestaurantFloor::showTableOptions);
    connect(m_view, &FloorPlanView::moved, this, [this](int index, QPointF topLeft) {
        if (!refuseWhileFrozen())
            m_plan.moveTable(index, topLeft);
        // Refreshed even when the move was refused, so that the tile is drawn where the plan has
        // it and not where it was dropped.
        m_view->refresh();
    });
    floorCell->addWidget(m_area, 0, 0);
    readyLayout->addLayout(floorCell, 1);

    m_designRow = new QWidget(ready);
    auto *designLayout = new QHBoxLayout(m_designRow);
    designLayout->setContentsMargins(8, 8, 8, 8);
    QPushButton *add = rowButton(Icons::Plus, QStringLiteral("Add Table"), "addTable", m_designRow);
    m_addTable = add;
    connect(add, &QPushButton::clicked, this, &PosRestaurantFloor::addTable);
    QPushButton *save = rowButton(Icons::FloppyDisk, QStringLiteral("Save Layout"), "saveLayout", m_designRow);
    m_saveLayout = save;
    connect(save, &QPushButton::clicked, this, &PosRestaurantFloor::saveLayout);
    // Other kinds of task do not affect the layout buttons. Both the start and the end of a save
    // arrive here, so the buttons are disabled and enabled again from one place.
    connect(m_tasks, &PageTasks::busyChanged, this, [this](int kind, bool) {
        if (kind == Save)
            offerSave();
    });
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, &PosRestaurantFloor::offerSave);
    QPushButton *done = rowButton(Icons::Check, QStringLiteral("Done"), "designDone", m_designRow);
    connect(done, &QPushButton::clicked, this, [this] { setDesignMode(false); });
    for (QPushButton *b : {add, save, done})
        designLayout->addWidget(b, 1);
    m_designRow->hide();
    readyLayout->addWidget(m_designRow);
    m_states->addWidget(ready);
    layout->addWidget(m_states, 1);

    // Floats over the floor area's corner.
    auto *fabHolder = new QWidget(ready);
    auto *fabMargin = new QHBoxLayout(fabHolder);
    fabMargin->setContentsMargins(0, 0, 24, 16);
    m_addButton = new QToolButton(fabHolder);
    fabMargin->addWidget(m_addButton);
    m_addButton->setObjectName(QStringLiteral("addTableFab"));
    m_addButton->setIcon(Icons::icon(Icons::Plus, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    m_addButton->setToolTip(QStringLiteral("Add Table"));
    m_addButton->setAccessibleName(QStringLiteral("Add Table"));
    m_addButton->setFixedSize(kFloorFabSize, kFloorFabSize);
    // Half of the 56 pixel side gives a radius of 28, which makes the square button a circle.
    m_addButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: %2px; }")
                                   .arg(Theme::css(Theme::Role::Primary))
                                   .arg(kFloorFabSize / 2));
    connect(m_addButton, &QToolButton::clicked, this, &PosRestaurantFloor::addTable);
    // Shares cell 0,0 with the scroll area; the alignment keeps the holder at its own size in the
    // corner instead of filling the cell.
    floorCell->addWidget(fabHolder, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    // The holder is hidden, not the button, so setDesignMode has to show the button's parent.
    fabHolder->hide();
    floorCell->setContentsMargins(0, 0, 0, 0);

    // The caches first, then the host: what this machine kept shows while the host is asked.
    m_plan.readCaches();
    loadFloors();
}

bool PosRestaurantFloor::isLoading() const { return m_states->currentIndex() == 0; }

// Also run by the offline note's retry. Success and failure both end by redrawing from the plan,
// leaving the loading view and looking for a save whose outcome is unknown, so the page cannot
// stay on the loading view after either answer.
void PosRestaurantFloor::loadFloors()
{
    m_states->setCurrentIndex(0);
    m_tasks->latest<QList<Json>>(
        Floors, api::pos::listFloors(),
        [this](QList<Json> floors) {
            m_offline->hide();
            // The plan answers with a floor id when tables are to be read; without one no request
            // for tables is made.
            if (const std::optional<qint64> floor = m_plan.floorsReceived(std::move(floors)))
                loadTables(*floor);
            showFloors();
            showTables();
            m_states->setCurrentIndex(1);
            showUnresolved();
        },
        [this](const std::exception &e) {
            // A refusal leaves the cached floors as they are; anything else falls back on them.
            if (!api::isRefusal(e)) {
                qDebug().noquote() << "Failed to load from server, using cached data: " + errorText(e);
                // Floors from the cache still lead to a request for their tables, which may
                // succeed although the floors could not be read.
                if (const std::optional<qint64> floor = m_plan.floorsUnavailable())
                    loadTables(*floor);
            }
            m_offline->showText(QStringLiteral("Offline: the floors could not be read (") + errorText(e)
                                + QStringLiteral("); showing what this machine kept"));
            showFloors();
            showTables();
            m_states->setCurrentIndex(1);
            showUnresolved();
        });
}

// Works in two steps: cached tables are shown at once if the plan has them, then the host is
// asked. The floor id is captured because another floor may be selected before the answer comes.
void PosRestaurantFloor::loadTables(qint64 floorId)
{
    if (m_plan.showCachedTables(floorId))
        showTables();
    m_tasks->latest<QList<Json>>(
        Tables, api::pos::listTables(floorId),
        [this, floorId](QList<Json> tables) {
            // The floor as read: a layout saved is judged against it.
            Json read = Json::object();
            read["tables"] = Json::array();
            for (const Json &table : tables)
                read["tables"].push_back(table);
            // Kept per floor, so that going back to a floor finds the tables it was last read
            // with. Edits change the plan but not this copy.
            m_tablesAsRead[floorId] = std::move(read);
            // The list is moved away here, so the copy above has to be made first. The view is
            // redrawn only if the plan says that the answer concerns what is shown.
            if (m_plan.tablesReceived(floorId, std::move(tables)))
                showTables();
        },
        [this, floorId](const std::exception &e) {
            if (!api::isRefusal(e))
                qDebug().noquote() << "Error loading tables from server, using cached data: " + errorText(e);
            // The floors' own failure, when there is one, says it already.
            if (floorId == m_plan.selectedFloorId() && m_offline->text().isEmpty())
                m_offline->showText(QStringLiteral("Offline: the tables could not be read (") + errorText(e)
                                    + QStringLiteral("); showing what this machine kept"));
        });
}

// Rebuilds the chips from nothing on each call. With fewer than two floors there is nothing to
// choose, so the strip is hidden and only the title is set.
void PosRestaurantFloor::showFloors()
{
    m_title->setText(m_plan.title());
    m_title->setToolTip(m_title->text());
    // buttons() returns a list of its own, so removing chips from the group does not disturb the
    // loop.
    for (QAbstractButton *chip : m_chips->buttons()) {
        m_chips->removeButton(chip);
        // Deletion has to wait for the event loop, because this can run inside the toggled signal
        // of one of these very chips.
        chip->deleteLater();
    }
    const QList<Json> &floors = m_plan.floors();
    m_chipStrip->setVisible(floors.size() > 1);
    if (floors.size() < 2)
        return;
    for (int i = 0; i < floors.size(); ++i) {
        auto *chip = new QPushButton(pos::floorChipLabel(floors.at(i), i), m_chipStrip->widget());
        chip->setObjectName(QStringLiteral("floorChip%1").arg(i));
        chip->setAccessibleName(chip->text());
        chip->setCheckable(true);
        // Checked before it joins the group, so the group does not report it and a rebuild does
        // not set off the handler that loads tables.
        chip->setChecked(i == m_plan.selectedIndex());
        chip->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 14px; border-radius: 14px; border: 1px solid %1; }"
                                           "QPushButton:checked { background: %2; color: %3; border-color: %2; }")
                                .arg(Theme::css(Theme::Role::Outline), Theme::css(Theme::Role::Primary),
                                     Theme::css(Theme::Role::OnPrimary)));
        m_chips->addButton(chip, i);
        // Inserting at i puts the new chips in floor order ahead of the stretch and of old chips
        // still waiting to be deleted.
        m_chipRow->insertWidget(i, chip);
    }
    // As tall as its chips: the floor area takes the rest.
    m_chipStrip->setFixedHeight(m_chipStrip->widget()->sizeHint().height()
                                + m_chipStrip->horizontalScrollBar()->sizeHint().height());
}

void PosRestaurantFloor::showTables()
{
    m_view->refresh();
}

// Switches only what is shown and what a tap does. Leaving design mode neither saves nor undoes
// the edits; they stay in the plan.
void PosRestaurantFloor::setDesignMode(bool on)
{
    m_design = on;
    m_view->setDesignMode(on);
    const QString name = on ? QStringLiteral("Exit Design Mode") : QStringLiteral("Design Mode");
    m_designSwitch->setIcon(Icons::icon(on ? Icons::Check : Icons::Pen));
    m_designSwitch->setToolTip(name);
    m_designSwitch->setAccessibleName(name);
    m_designRow->setVisible(on);
    m_addButton->parentWidget()->setVisible(on);
    // The button shares its place with the scroll area and must be above it to be seen and
    // clicked.
    m_addButton->parentWidget()->raise();
}

// Opens the sale with the order the plan holds for the table, so an interrupted order can go on.
// An index outside the list, or a page without a navigator, does nothing.
void PosRestaurantFloor::openTable(int index)
{
    if (index < 0 || index >= m_plan.tables().size())
        return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const Json &table = m_plan.tables().at(index);
    const std::optional<qint64> tableId = pos::floorInt(json::at(table, "id"));
    auto *sale = new PosSalesScreen(m_sessionId, tableId, json::str(table, "table_name"), m_plan.orderOf(table));
    // The table's id is captured and not its index, since the tables may have been read again by
    // the time the sale closes.
    m_tasks->latest<QVariant>(Open, navigator->pushForResult(sale), [this, tableId](QVariant result) {
        tableClosed(tableId, result);
    });
}

// Takes the sale's answer into the plan in one of three ways: an object with order_complete true
// drops the table's order, any other object is kept as the order, and anything else changes
// nothing. A table without an id has no order kept or dropped here.
void PosRestaurantFloor::tableClosed(std::optional<qint64> tableId, const QVariant &result)
{
    // A result of another type becomes a null Json, which fails the object test below.
    const Json answer = result.canConvert<Json>() ? result.value<Json>() : Json();
    if (answer.is_object() && tableId) {
        if (json::at(answer, "order_complete") == Json(true))
            m_plan.dropOrder(*tableId);
        else
            m_plan.keepOrder(*tableId, answer);
    }
    // The checkout writes and removes table orders while the table is open.
    m_plan.readOrders();
    showTables();
    // Redrawn from the plan first, then the host is asked again for the tables as they stand after
    // the sale.
    loadTables(m_plan.selectedFloorId());
}

void PosRestaurantFloor::addTable()
{
    if (refuseWhileFrozen())
        return;
    m_plan.addTable(QDateTime::currentMSecsSinceEpoch());
    m_view->refresh();
    // The new table is the last in the list: with four tables before, the list has five and the
    // index is 4. The view is refreshed first so that it knows the tile.
    m_view->setCurrent(int(m_plan.tables().size()) - 1);
    const QRect added = m_view->tileRect(m_view->current()).toAlignedRect();
    // The margins are counted from the tile's centre, so a full width and height also leave half a
    // tile free on each side. A tile 100 wide centred at 300 covers 250 to 350, and 200 to 400 is
    // brought into sight.
    m_area->ensureVisible(added.center().x(), added.center().y(), added.width(), added.height());
}

void PosRestaurantFloor::editTable(int index)
{
    if (refuseWhileFrozen())
        return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator || index < 0 || index >= m_plan.tables().size())
        return;
    // The editor gets the table as the plan has it now. Only a true result reads the tables again;
    // closing it any other way leaves the plan alone.
    m_tasks->latest<QVariant>(Edit, navigator->pushForResult(new PosTableManagement(m_plan.tables().at(index))),
                              [this](QVariant result) {
                                  if (result.toBool())
                                      loadTables(m_plan.selectedFloorId());
                              });
}

void PosRestaurantFloor::showTableOptions(int index)
{
    if (refuseWhileFrozen())
        return;
    if (index < 0 || index >= m_plan.tables().size())
        return;
    // A copy, because the question is answered later and a reference into the plan's list could be
    // gone by then.
    const Json table = m_plan.tables().at(index);
    const Id id = Id::fromJson(json::at(table, "id"));
    askPos(m_tasks, Ask, this,
           {json::str(table, "table_name") + QStringLiteral(" Options"), QString(),
            {QStringLiteral("Edit Table"), QStringLiteral("Delete Table")}, {}, {}},
           [this, id](const QString &answer) {
               // The tables may have been read again meanwhile: find the table by its id.
               for (int i = 0; i < m_plan.tables().size(); ++i) {
                   // If no table has the id any more, the loop runs out and the answer has no
                   // effect.
                   if (!(Id::fromJson(json::at(m_plan.tables().at(i), "id")) == id))
                       continue;
                   // The answer is the text of the chosen button, so these words must match the
                   // labels given to the question above.
                   if (answer == QLatin1String("Edit Table"))
                       editTable(i);
                   else if (answer == QLatin1String("Delete Table"))
                       askToDelete(i);
                   return;
               }
           });
}

void PosRestaurantFloor::askToDelete(int index)
{
    if (index < 0 || index >= m_plan.tables().size())
        return;
    const Json table = m_plan.tables().at(index);
    const Id id = Id::fromJson(json::at(table, "id"));
    askPos(m_tasks, Ask, this,
           {QStringLiteral("Delete Table"),
            QStringLiteral("Are you sure you want to delete ") + json::str(table, "table_name") + QStringLiteral("?"),
            {QStringLiteral("Cancel"), QStringLiteral("Delete")}, QStringLiteral("Delete"), QStringLiteral("Cancel")},
           [this, id](const QString &answer) {
               // Cancel and a dismissed question both end here; only the exact text of the delete
               // button goes on.
               if (answer != QLatin1String("Delete"))
                   return;
               for (int i = 0; i < m_plan.tables().size(); ++i)
                   if (Id::fromJson(json::at(m_plan.tables().at(i), "id")) == id) {
                       m_plan.deleteTable(i);  // the host hears of it with "Save Layout"
                       m_view->refresh();
                       // Ends the loop with the deletion, since the list it walks has just been
                       // changed.
                       return;
                   }
           });
}

namespace {
void layoutSaved(QWidget *floor) { MessageBar::showSuccess(floor, QStringLiteral("Layout saved successfully")); }
} // namespace

// Describes the save of the selected floor's layout as the plan has it now, but sends nothing.
// Saving, the frozen test and the search for an unresolved save all build it here, so they speak
// of the same write.
api::Write<api::Nothing> PosRestaurantFloor::layoutWrite() const
{
    const Json *floor = m_plan.selectedFloor();
    // Without a selected floor the id is a null Json.
    api::Write<api::Nothing> write = api::pos::layoutWrite(floor ? json::at(*floor, "id") : Json(), m_plan.layoutTables());
    // A floor whose tables the host has not yet delivered has no entry, and its write then goes
    // without anything to be judged against.
    if (const auto read = m_tablesAsRead.find(m_plan.selectedFloorId()); read != m_tablesAsRead.end())
        write.judgedAgainst(read->second);
    return write;
}

// The write is built only to be looked up: its declaration and record tell whether an earlier send
// of it still has no known outcome. A save that is running freezes the layout as well.
bool PosRestaurantFloor::layoutFrozen() const
{
    const api::Write<api::Nothing> write = layoutWrite();
    return m_tasks->isBusy(Save) || CheckedWrites::isUnresolved(write.decl(), write.record());
}

// Says whether the caller must stop, and tells the user why. Outside design mode it answers false
// without looking at the save, so tables can still be opened and their options shown while a save
// is pending.
bool PosRestaurantFloor::refuseWhileFrozen()
{
    if (!m_design || !layoutFrozen())
        return false;
    MessageBar::showError(this, QStringLiteral("The layout's save is not known yet: the floor takes no change until it is."));
    return true;
}

void PosRestaurantFloor::offerSave()
{
    // While the layout's save is out or not known, nothing is dragged, added or deleted: what the
    // floor shows stays what was sent.
    const bool frozen = layoutFrozen();
    // Only saving and adding are switched off; the Done button stays usable, so design mode can be
    // left while the save is pending.
    m_saveLayout->setEnabled(!frozen);
    for (QAbstractButton *add : {static_cast<QAbstractButton *>(m_addTable), static_cast<QAbstractButton *>(m_addButton)})
        if (add)
            add->setEnabled(!frozen);
}

// Runs after each reading of the floors, when the selected floor is known, so a save left without
// an answer is brought up again. It can turn out to have succeeded, which is reported like an
// ordinary save.
void PosRestaurantFloor::showUnresolved()
{
    offerSave();
    // A save that is still running reports through its own handlers, so it is not looked up here.
    if (!m_tasks->isBusy(Save))
        m_writes->showIfUnresolved<api::Nothing>(Save, layoutWrite(), [this](api::Nothing) { layoutSaved(this); });
}

void PosRestaurantFloor::saveLayout()
{
    // The layout is taken at this moment. The buttons need no handling here, because the change of
    // the Save task's busy state calls offerSave.
    m_writes->send<api::Nothing>(
        Save, layoutWrite(), [this](api::Nothing) { layoutSaved(this); },
        [this](const std::exception &e) { MessageBar::showError(this, api::withHostWords(QStringLiteral("Failed to save layout: ") + errorText(e), e));
        });
}

// Leaves without a question when no table has an order. Otherwise the cashier chooses whether the
// orders are kept, and nothing is closed until the answer comes.
void PosRestaurantFloor::exitPos()
{
    const int open = m_plan.orderCount();
    if (open == 0) {
        leave();
        return;
    }
    askPos(m_tasks, Ask, this,
           {QStringLiteral("Exit POS"),
            QStringLiteral("%1 table(s) have orders in progress. Do you want to keep them saved for later?").arg(open),
            {QStringLiteral("Discard Orders & Exit"), QStringLiteral("Save Orders & Exit")}, {}, {}},
           [this](const QString &answer) {
               if (answer.isEmpty())
                   return;  // dismissed: the cashier stays
               // Keeping the orders needs no step of its own: the plan already holds them, so only
               // discarding does something before leaving.
               if (answer == QLatin1String("Discard Orders & Exit"))
                   m_plan.discardOrders();
               leave();
           });
}

void PosRestaurantFloor::leave()
{
    // The navigator is looked up once, before the first pop can take this page away from it. Pages
    // are then popped until pop reports that there is no more to close.
    if (Navigator *navigator = Navigator::of(this))
        while (navigator->pop()) {
        }
}
