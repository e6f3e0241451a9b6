/*
 * Moves the lines of a document between two stock locations. Construction builds the table, then
 * _loadData fetches the locations and each line's stock, settles the two ends and fills m_choices
 * with what the user may edit. m_lines, m_stocks, m_choices and the table rows share one index,
 * and m_choices stays empty until loading succeeds, so code that reads it checks the size first.
 * Edits go into m_choices, and _submitMovement turns them into one write sent through m_writes.
 * setLoading and offerMove together decide when Move Stock can be pressed, so that a movement with
 * an unknown outcome is not sent twice.
 */
#include "screens/inventory/StockMoveDialog.h"
#include "api/inventory/Products.h"
#include "api/inventory/StockCounting.h"
#include "api/ApiError.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The order must match the header labels set in build, and the table's column count of 8 must
// match the number of entries.
enum MoveColumn { DescriptionColumn, PriceColumn, AvailableColumn, SourceColumn, DestinationColumn, MoveQtyColumn, UomColumn, OptionsColumn };
constexpr int kNarrowWindow = 600;

// Gives null for an unset index or one outside the list. The pointer refers into the list itself,
// so it must not be kept across a change of the locations.
const inventory::StockLocation *locationWithId(const QList<inventory::StockLocation> &locations, std::optional<int> index)
{
    return index && *index >= 0 && *index < locations.size() ? &locations.at(*index) : nullptr;
}

// Finds the first location with this id, or nothing when no location has it.
std::optional<int> indexOfLocation(const QList<inventory::StockLocation> &locations, const QString &id)
{
    for (int i = 0; i < locations.size(); ++i)
        if (locations.at(i).id.text() == id)
            return i;
    return std::nullopt;
}
} // namespace

// Opens without chosen ends: _setDefaultLocations then derives them from the document's type.
StockMoveDialog::StockMoveDialog(Json document, QList<Json> lines, QWidget *parent)
    : QDialog(parent), m_document(inventory::MoveDocument::fromMap(document))
{
    for (const Json &line : lines)
        m_lines << inventory::MoveLine::fromMap(line);
    build();
}

// Opens with ends, bins and a memo already chosen; these take the place of the defaults for every
// line.
StockMoveDialog::StockMoveDialog(Json document, QList<Json> lines, ChosenEnds ends, QWidget *parent)
    : QDialog(parent), m_document(inventory::MoveDocument::fromMap(document)), m_chosen(std::move(ends))
{
    for (const Json &line : lines)
        m_lines << inventory::MoveLine::fromMap(line);
    build();
}

// Creates the widgets, then starts the load. The order counts: setLoading needs m_states, m_table
// and m_move, and refreshRow needs the cell widgets and the sized m_stocks.
void StockMoveDialog::build()
{
    setObjectName(QStringLiteral("stockMoveDialog"));
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // A movement told, or left unresolved, gives the dialog back.
        if (m_sending && !m_tasks->isBusy(Move)) {
            m_sending = false;
            setLoading(false);
        }
        offerMove();
    });
    setWindowTitle(tr("Stock Movement"));
    // One unset entry per line, so a line whose stock has not arrived can already be drawn.
    m_stocks.resize(m_lines.size());
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    const QSize room = window ? window->size() : (screen() ? screen()->availableSize() : QSize(1000, 800));
    // Multiplying before dividing keeps the integer result close: a window of 1280 by 800 allows a
    // dialog of 1024 by 640.
    setMaximumSize(room.width() * 8 / 10, room.height() * 8 / 10);
    // The parent window's width is compared here, not the dialog's own, and the choice is made
    // once, when the dialog is built.
    const bool narrow = room.width() < kNarrowWindow;

    auto *layout = new QVBoxLayout(this);
    // Page 0 is the busy indicator and page 1 the content; setLoading switches by these numbers.
    m_states = new QStackedWidget(this);
    auto *busy = new LoadingIndicator(Theme::color(Theme::Role::Primary), 40, m_states);
    busy->setObjectName(QStringLiteral("moveBusy"));
    busy->setAccessibleName(tr("Loading"));
    m_states->addWidget(busy);
    auto *content = new QWidget(m_states);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_heading = plainLabel(tr("Invoice #") + m_document.number, content);
    m_heading->setObjectName(QStringLiteral("moveHeading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    contentLayout->addWidget(m_heading);

    m_table = new QTableWidget(int(m_lines.size()), 8, content);
    m_table->setObjectName(QStringLiteral("moveTable"));
    m_table->setAccessibleName(tr("Lines to move"));
    m_table->setHorizontalHeaderLabels({tr("Description"), tr("Price"), tr("Available"), tr("Source"), tr("Destination"),
                                        tr("Move"), tr("UOM"), tr("Options")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setMinimumSectionSize(60);
    m_advanced = new QToolButton(content);
    m_advanced->setObjectName(QStringLiteral("advancedOptions"));
    m_advanced->setText(tr("Advanced Options"));
    m_advanced->setAccessibleName(tr("Advanced Options"));
    m_advanced->setCheckable(true);
    m_advanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advanced->setArrowType(Qt::RightArrow);
    connect(m_advanced, &QToolButton::toggled, this, [this](bool open) {
        m_advanced->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_table->setVisible(open);
    });
    // Narrow windows keep the table folded away under "Advanced Options".
    m_advanced->setVisible(narrow);
    m_table->setVisible(!narrow);
    contentLayout->addWidget(m_advanced);
    contentLayout->addWidget(m_table, 1);
    m_total = plainLabel(QString(), content);
    m_total->setObjectName(QStringLiteral("totalQuantity"));
    contentLayout->addWidget(m_total);
    m_states->addWidget(content);
    layout->addWidget(m_states, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("moveCancel"));
    // ActionRole makes the box emit neither accepted nor rejected for this button, so pressing it
    // leaves the dialog open until moved() accepts it.
    m_move = buttons->addButton(tr("Move Stock"), QDialogButtonBox::ActionRole);
    m_move->setObjectName(QStringLiteral("moveStockButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_move, &QPushButton::clicked, this, [this] { _submitMovement(); });
    layout->addWidget(buttons);

    // The rows exist before the load starts, because _loadData refreshes them one by one. Its task
    // is not awaited here; the coroutine catches its failures and shows them itself.
    _buildDetailedTable();
    setLoading(true);
    _loadData();
}

// The one switch between busy and ready. It sets _loading before offerMove reads it, and fits the
// size only after the content page is current, since fitToTable skips a table that would not be
// visible.
void StockMoveDialog::setLoading(bool loading)
{
    _loading = loading;
    m_states->setCurrentIndex(loading ? 0 : 1);
    offerMove();
    if (!loading)
        fitToTable();
}

// The dialog opens as large as its table needs, so every column shows, within its maximum (80 %
// of the window); a larger table scrolls inside it.
void StockMoveDialog::fitToTable()
{
    // A table folded away under "Advanced Options" asks for no space. isVisibleTo also gives the
    // right answer while the dialog itself is not yet shown.
    if (!m_table->isVisibleTo(this))
        return;
    m_table->resizeColumnsToContents();
    m_table->resizeRowsToContents();
    const int frame = 2 * m_table->frameWidth();
    const int scrollBar = m_table->verticalScrollBar()->sizeHint().width();
    const int tableWidth = m_table->horizontalHeader()->length() + frame + scrollBar;
    const int tableHeight = m_table->horizontalHeader()->height() + m_table->verticalHeader()->length() + frame;
    // What the dialog needs besides the table. If the dialog hints 400 by 350 and the table 256 by
    // 192, the rest is 144 by 158, and a table of 700 by 300 then wants 844 by 458.
    const QSize around = sizeHint() - m_table->sizeHint();
    // Taking the larger of the wanted and the current size means a dialog the user has enlarged is
    // not shrunk after a reload or a failed send.
    const QSize wanted(std::max(tableWidth + around.width(), width()), std::max(tableHeight + around.height(), height()));
    resize(wanted.boundedTo(maximumSize()));
}

// Both ends are looked up afresh from m_ends on each call, and are null until the ends are settled
// or when a chosen id was not found.
const inventory::StockLocation *StockMoveDialog::source() const { return locationWithId(_locations, m_ends.source); }
const inventory::StockLocation *StockMoveDialog::destination() const { return locationWithId(_locations, m_ends.destination); }

// Loads locations, then stock, then sets the ends and choices. The dialog may be destroyed while a
// request is pending, so self is checked after each co_await before any member is touched.
QCoro::Task<void> StockMoveDialog::_loadData()
{
    QPointer<StockMoveDialog> self(this);
    QString failure;
    try {
        std::optional<inventory::LocationsReply> reply;
        QString locationsFailure;
        // The failure is only noted inside the catch; it is shown once self has been checked, as
        // the message needs a living dialog.
        try {
            reply = co_await api::inventory::loadLocations(api::Limits{});
        } catch (const std::exception &e) {
            locationsFailure = errorText(e);
        }
        if (!self)
            co_return;
        if (!locationsFailure.isEmpty()) {
            MessageBar::showError(this, tr("Error loading locations: ") + locationsFailure);
            // Throwing skips the stock requests, the ends and the choices, and leads to the shared
            // failure handling below.
            throw AppError(locationsFailure);
        }
        _locations = reply->locations;
        // One line at a time, each shown as its stock arrives.
        for (int i = 0; i < m_lines.size(); ++i) {
            std::optional<Json> stocks = co_await api::inventory::loadLineStock(m_lines.at(i).productId);
            if (!self)
                co_return;
            if (stocks) {
                m_stocks[i] = std::move(stocks);
                refreshRow(i);
            }
        }
        // The ends must come first: the starting destination bin of each line is read from
        // destination().
        _setDefaultLocations();
        _initializeQuantityControllers();
    } catch (const AppError &e) {
        // The locations failure was already described; its text goes on as it was shown.
        failure = e.message();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        MessageBar::showError(this, tr("Error loading data: ") + failure);
    // Runs after a failure too. m_choices is then still empty, so the rows show the stock that did
    // arrive, without quantities.
    for (int i = 0; i < m_lines.size(); ++i)
        refreshRow(i);
    refreshTotal();
    setLoading(false);
    // The document's movement left unresolved shows what its look found.
    const api::Write<bool> unresolved = documentMovement();
    if (CheckedWrites::isUnresolved(unresolved.decl(), unresolved.record()))
        m_writes->showIfUnresolved<bool>(Move, unresolved, moved());
}

// Ends chosen beforehand are matched by id, and an id that is not in the list leaves that end
// unset instead of falling back to a default.
void StockMoveDialog::_setDefaultLocations()
{
    if (m_chosen) {
        m_ends.source = indexOfLocation(_locations, m_chosen->sourceLocationId);
        m_ends.destination = indexOfLocation(_locations, m_chosen->destinationLocationId);
        return;
    }
    try {
        m_ends = inventory::defaultEnds(m_document.type, _locations);
    } catch (const AppError &e) {
        // The caller shows message(), so the display text is wrapped as the message of a new
        // AppError.
        throw AppError(e.displayText());
    }
}

// Starts each line with its full document quantity. Without chosen ends, a destination with bins
// A1 and B2 gives every line A1, while the source bin stays unset.
void StockMoveDialog::_initializeQuantityControllers()
{
    m_choices.clear();
    for (const inventory::MoveLine &line : m_lines) {
        inventory::LineChoice choice;
        choice.quantity = line.quantity;
        if (m_chosen) {
            choice.sourceBin = m_chosen->sourceBin;
            choice.destinationBin = m_chosen->destinationBin;
        } else if (const inventory::StockLocation *to = destination(); to && !to->bins.isEmpty()) {
            choice.destinationBin = to->bins.first().code;
        }
        m_choices << choice;
    }
}

// Fills the rows once. The handlers capture the row number, which stays right because the table
// and m_lines keep their rows for the life of the dialog.
void StockMoveDialog::_buildDetailedTable()
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const inventory::MoveLine &line = m_lines.at(i);
        auto text = [&](int column, const QString &value) {
            auto *item = new QTableWidgetItem(value);
            m_table->setItem(i, column, item);
            return item;
        };
        text(DescriptionColumn, line.description);
        text(PriceColumn, line.price);
        text(AvailableColumn, QString());
        text(UomColumn, line.uomShown());
        for (const bool sourceEnd : {true, false}) {
            auto *box = new QComboBox(m_table);
            box->setObjectName(QStringLiteral("%1_%2").arg(sourceEnd ? QStringLiteral("source") : QStringLiteral("destination")).arg(i));
            box->setPlaceholderText(sourceEnd ? tr("Select Source") : tr("Select Destination"));
            box->setAccessibleName((sourceEnd ? tr("Source for ") : tr("Destination for ")) + line.description);
            // activated is emitted for a user's pick and not for changes made in code, so
            // refreshRow can refill the box without coming back here.
            connect(box, &QComboBox::activated, this, [this, i, box, sourceEnd](int index) {
                chooseEnd(i, sourceEnd, box->itemData(index).toString());
            });
            m_table->setCellWidget(i, sourceEnd ? SourceColumn : DestinationColumn, box);
        }
        auto *quantity = new QLineEdit(m_table);
        quantity->setObjectName(QStringLiteral("quantity_%1").arg(i));
        quantity->setAccessibleName(tr("Quantity to move for ") + line.description);
        quantity->setFixedWidth(80);
        quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // textEdited ignores setText, so values written by refreshRow raise no warning and do not
        // count as typing.
        connect(quantity, &QLineEdit::textEdited, this, [this, i](const QString &typed) {
            // Fields typed before the quantities were set (a failed load) count for nothing.
            if (i >= m_choices.size())
                return;
            m_choices[i].quantity = typed;
            // This warns without correcting: with 5 available and 8 typed, the message appears and
            // 8 remains the line's quantity.
            if (inventory::lenientQuantity(typed) > inventory::lenientQuantity(availableText(i)))
                MessageBar::show(this, tr("Quantity exceeds available stock"));
            refreshTotal();
        });
        m_table->setCellWidget(i, MoveQtyColumn, quantity);
        // The view shows its cell widgets itself: the tick sits in a holder so it can stay hidden.
        auto *holder = new QWidget(m_table);
        auto *holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(4, 0, 4, 0);
        auto *backorder = new QCheckBox(tr("Backorder"), holder);
        backorder->setObjectName(QStringLiteral("backorder_%1").arg(i));
        holderLayout->addWidget(backorder);
        // refreshRow's setChecked also triggers this, but then it writes back the value just read
        // from m_choices.
        connect(backorder, &QCheckBox::toggled, this, [this, i](bool on) {
            if (i < m_choices.size())
                m_choices[i].backorder = on;
        });
        m_table->setCellWidget(i, OptionsColumn, holder);
        refreshRow(i);
    }
}

// Redraws one row from m_stocks, m_ends and m_choices, so callers change those first and then call
// this. It works before the load as well, with no locations and no choice.
void StockMoveDialog::refreshRow(int line)
{
    const QString available = availableText(line);
    QTableWidgetItem *item = m_table->item(line, AvailableColumn);
    item->setText(available);
    const bool none = inventory::lenientQuantity(available) <= 0;
    item->setForeground(none ? Theme::color(Theme::Role::Error) : palette().color(QPalette::Text));
    const bool hasChoice = line < m_choices.size();
    for (const bool sourceEnd : {true, false}) {
        QComboBox *box = sourceEnd ? sourceBox(line) : destinationBox(line);
        const inventory::StockLocation *location = sourceEnd ? source() : destination();
        const std::optional<QString> chosen =
            hasChoice ? (sourceEnd ? m_choices.at(line).sourceBin : m_choices.at(line).destinationBin) : std::nullopt;
        box->clear();
        for (const inventory::EndEntry &entry : inventory::endEntries(location))
            box->addItem(entry.label, entry.value);
        // findData gives -1 for a value that is not among the entries, which leaves the box on its
        // placeholder text.
        box->setCurrentIndex(box->findData(inventory::selectedEndValue(location, chosen)));
        if (location && box->currentIndex() < 0 && !location->bins.isEmpty())
            box->setCurrentIndex(-1);  // a stored choice the location lacks shows the hint
    }
    QLineEdit *field = quantityField(line);
    // Writing only a differing text keeps the cursor where it is, as setText would move it to the
    // end.
    if (hasChoice && field->text() != m_choices.at(line).quantity)
        field->setText(m_choices.at(line).quantity);
    QCheckBox *backorder = backorderBox(line);
    backorder->setVisible(none && inventory::offersBackorder(m_document.type));
    backorder->setChecked(hasChoice && m_choices.at(line).backorder);
}

// Changes the bin of this line alone; the location of each end is shared by all lines. The pick is
// stored in the form storedEndChoice gives, and the refresh then selects the entry that matches
// what was stored.
void StockMoveDialog::chooseEnd(int line, bool sourceEnd, const QString &value)
{
    if (line >= m_choices.size())
        return;
    const QString stored = inventory::storedEndChoice(sourceEnd ? source() : destination(), value);
    (sourceEnd ? m_choices[line].sourceBin : m_choices[line].destinationBin) = stored;
    refreshRow(line);
}

void StockMoveDialog::refreshTotal()
{
    m_total->setText(tr("Total Quantity: ") + inventory::totalQuantityText(m_choices));
}

// value() yields an unset stock for a line outside the list, where at() would not allow it.
QString StockMoveDialog::availableText(int line) const { return inventory::availableText(m_stocks.value(line)); }
QLineEdit *StockMoveDialog::quantityField(int line) const { return qobject_cast<QLineEdit *>(m_table->cellWidget(line, MoveQtyColumn)); }
QComboBox *StockMoveDialog::sourceBox(int line) const { return qobject_cast<QComboBox *>(m_table->cellWidget(line, SourceColumn)); }
QComboBox *StockMoveDialog::destinationBox(int line) const { return qobject_cast<QComboBox *>(m_table->cellWidget(line, DestinationColumn)); }
// The tick box is a child of the cell's holder widget, so it has to be searched for there instead
// of being cast from the cell.
QCheckBox *StockMoveDialog::backorderBox(int line) const
{
    QWidget *holder = m_table->cellWidget(line, OptionsColumn);
    return holder ? holder->findChild<QCheckBox *>() : nullptr;
}
QString StockMoveDialog::totalText() const { return m_total->text(); }

// Builds the body, locks the dialog and sends. The _loading check stops a second submit while a
// load or send is under way.
void StockMoveDialog::_submitMovement()
{
    if (_loading)
        return;
    Json body;
    // The body is made before the dialog is locked, so an input that movementBody rejects shows
    // its message and leaves the fields open for correction.
    try {
        body = inventory::movementBody(api::Session::current(), m_document, m_lines, m_choices, _locations, m_ends,
                                       m_chosen ? m_chosen->memo : QString());
    } catch (const std::exception &e) {
        MessageBar::show(this, tr("Error submitting movement: ") + errorText(e));
        return;
    }
    setLoading(true);
    // A transfer or count submitted again while its first move is not known is that move.
    body = api::inventory::withUnresolvedNumber(std::move(body));
    m_sending = m_writes->send<bool>(Move, api::inventory::movementWrite(body), moved(), [this](const std::exception &e) {
        m_sending = false;
        setLoading(false);
        // The host's refusal is told in its words; everything typed stays for another try.
        MessageBar::show(this, api::isRefusal(e) ? api::withHostWords(tr("Error submitting movement"), e)
                                                 : tr("Error submitting movement: ") + errorText(e));
    });
    // When send reports that nothing was started, the handlers cannot be relied on to unlock the
    // dialog, so its state follows whether tasks are still running.
    if (!m_sending)
        setLoading(m_tasks->isBusy());
}

// The result handler shared by a fresh send and by the unresolved movement found after loading, so
// both close the dialog on acceptance in the same way.
std::function<void(bool)> StockMoveDialog::moved()
{
    return [this](bool accepted) {
        m_sending = false;
        setLoading(false);
        if (accepted)
            accept();
        else  // a refusal names no cause; everything typed stays for another try
            MessageBar::show(this, tr("Error submitting movement"));
    };
}

// Holds no lines, quantities or ends. It serves to ask whether a movement of this document is
// unresolved, while _submitMovement builds the full body itself.
api::Write<bool> StockMoveDialog::documentMovement() const
{
    // The document's movement as the routine keeps it: by the document's type and number.
    Json movement = Json::object();
    movement["invoicetype"] = m_document.type.toStdString();
    movement["invoice_number"] = m_document.number.toStdString();
    Json body = Json::object();
    body["invoice_moves"] = std::move(movement);
    return api::inventory::movementWrite(body);
}

// Called when the loading state or the set of unresolved writes changes. The button needs both
// conditions: a finished load does not enable it while this document's movement is still
// unresolved.
void StockMoveDialog::offerMove()
{
    // A movement of this document whose outcome is not known yet is looked for, never posted afresh.
    const api::Write<bool> write = documentMovement();
    m_move->setEnabled(!_loading && !CheckedWrites::isUnresolved(write.decl(), write.record()));
}

