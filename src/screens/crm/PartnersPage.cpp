/*
 * Lists the partners in a grid or, on a wide page, as tiles, and lets the user search, filter,
 * open, contact and delete them. A load or deletion changes the model's rows, the loading flag or
 * the error text and then calls setLoading, whose render shows the loading, failed, empty or
 * filled state from them. That order matters, because render reads the state as it stands.
 * Deletions go through checked writes, which can stay unresolved; a successful load takes such a
 * deletion up again with the same handlers as a fresh one.
 */
#include "screens/crm/PartnersPage.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/list/AccessibleRows.h"
#include "core/Id.h"
#include "api/crm/PartnerRecords.h"
#include "api/crm/Partners.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/list/RecordTableModel.h"
#include "platform/UrlLauncher.h"
#include "screens/crm/PartnerFormPage.h"
#include "screens/crm/PartnerRowDelegate.h"
#include "screens/partials/PictureCache.h"
#include "screens/crm/PlaceSheets.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/crm/TitleBarButton.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/FloatingButton.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kListViewWidth = 600;  // the tile list and its toggle need at least this width
// Deletions are numbered from 100 upwards, clear of the number of the load.
enum Request { Load, DeleteBase = 100 };


// Tests for null and not for emptiness, so a field holding an empty string counts as present.
bool has(const Json &row, const char *key) { return !json::at(row, key).is_null(); }
} // namespace

// Builds the whole page, then draws it once and queues the first load. The tasks and the model
// come first because the writes, the view and the handlers below use them.
PartnersPage::PartnersPage(QWidget *parent)
    : QWidget(parent), m_tasks(new PageTasks(this)),
      m_model(new RecordTableModel({list::Column{QStringLiteral("Name"), "partnername"}}, this))
{
    setObjectName(QStringLiteral("PartnersPage"));
    m_writes = new CheckedWrites(m_tasks);
    // Ends the loading state when the unresolved writes change and no task is running. While a
    // task is busy the state is left to that task's handlers.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        if (!m_tasks->isBusy() && _isLoading)
            setLoading(false);
    });
    m_model->setPageSize(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 6, 6, 6);
    QLabel *title = plainLabel(QStringLiteral("Partners"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 3);
    title->setFont(tf);
    bar->addWidget(title, 1);
    auto *refresh = titleBarButton(Icons::RotateRight, QStringLiteral("Refresh"), "refreshButton", this);
    connect(refresh, &QToolButton::clicked, this, &PartnersPage::_loadPartners);
    bar->addWidget(refresh);
    m_viewToggle = titleBarButton(Icons::List, QStringLiteral("List view"), "viewToggle", this);
    connect(m_viewToggle, &QToolButton::clicked, this, [this] { setListView(!_isListView); });
    bar->addWidget(m_viewToggle);
    m_searchToggle = titleBarButton(0xF0B0, QStringLiteral("Search"), "searchToggle", this);  // funnel
    connect(m_searchToggle, &QToolButton::clicked, this, [this] { setSearchShown(!_showSearch); });
    bar->addWidget(m_searchToggle);
    auto *filterButton = titleBarButton(0xF160, QStringLiteral("Filter"), "filterButton", this);  // arrow-down-wide-short
    connect(filterButton, &QToolButton::clicked, this, [this, filterButton] {
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("filterMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const auto &[label, value] : {std::pair{"All Partners", "all"}, std::pair{"Customers", "customer"},
                                           std::pair{"Suppliers", "supplier"}}) {
            // Copied into a string that the handler owns, since it runs after the loop is over.
            const QString v = QLatin1String(value);
            connect(menu->addAction(QLatin1String(label)), &QAction::triggered, this, [this, v] { setFilter(v); });
        }
        menu->popup(filterButton->mapToGlobal(QPoint(0, filterButton->height())));
    });
    bar->addWidget(filterButton);
    layout->addLayout(bar);

    m_searchRow = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(12, 0, 12, 6);
    m_search = new QLineEdit(m_searchRow);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search Partners"));
    m_search->setAccessibleName(QStringLiteral("Search Partners"));
    decorateField(m_search, Icons::icon(Icons::MagnifyingGlass));
    connect(m_search, &QLineEdit::returnPressed, this, &PartnersPage::_loadPartners);  // typing alone loads nothing
    searchLayout->addWidget(m_search, 1);
    auto *clear = titleBarButton(Icons::Xmark, QStringLiteral("Clear search"), "clearSearchButton", m_searchRow);
    connect(clear, &QToolButton::clicked, this, [this] {
        // Clearing the field does not emit returnPressed, so the load has to be started here.
        m_search->clear();
        _loadPartners();
    });
    searchLayout->addWidget(clear);
    m_searchRow->hide();
    layout->addWidget(m_searchRow);

    // New partners of earlier forms whose outcome is not known yet, each opened again from here.
    layout->addWidget(new UnresolvedDrafts(
        api::declared::createPartner,
        [](const api::Pending &pending) {
            const QString name = json::str(json::at(pending.sent, "partner"), "partnername").simplified();
            return UnresolvedDrafts::sentText(tr("New partner %1").arg(name), pending);
        },
        {},
        [this](const QString &draft) {
            // The form is created as a new partner open for editing, and takes up the draft before
            // it is pushed, so it is already filled when it appears.
            auto *form = new PartnerFormPage(std::nullopt, true);
            form->takeUpDraft(draft);
            Navigator::of(this)->push(form, QStringLiteral("/crm/partners/new"));
        },
        this));

    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("emptyPanel"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto *people = new QLabel(empty);
    people->setPixmap(Icons::pixmap(0xF0C0, Icons::Style::Solid, 64, Theme::color(Theme::Role::MutedText)));  // group of people
    emptyLayout->addWidget(people, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(plainLabel(QStringLiteral("No partners found"), empty), 0, Qt::AlignHCenter);
    QLabel *hint = plainLabel(QStringLiteral("Add your first partner to get started"), empty);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    emptyLayout->addWidget(hint, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("partnerRows"));
    m_view->setAccessibleName(QStringLiteral("Partners"));
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and use its size for all; this holds because the delegate's
    // size hint ignores the index.
    m_view->setUniformItemSizes(true);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_delegate = new PartnerRowDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    // The size equals the delegate's 40 px avatar, so a picture is drawn without scaling. Change
    // the two together. The arrival signal repaints the viewport, and paint then asks the cache
    // again.
    auto *avatars = new PictureCache(QSize(40, 40), m_view);
    connect(avatars, &PictureCache::arrived, m_view->viewport(), qOverload<>(&QWidget::update));
    m_delegate->setPictures(avatars);
    // A screen reader hears what the card shows, not only the name.
    m_model->setAccessibleText([](const list::RecordSet &records, int record) {
        const Json &row = records.rows()[size_t(record)];
        // Follows the card in calling any type other than "customer" a supplier.
        QStringList parts{crm::rowName(row),
                          json::str(row, "partner_type") == u"customer" ? QStringLiteral("Customer") : QStringLiteral("Supplier")};
        for (const char *key : {"email", "phone"})
            if (!json::str(row, key).isEmpty())
                parts << json::str(row, key);
        parts << crm::rowTotal(row);
        return parts.join(QStringLiteral(", "));
    });
    // Two filters are needed: mouse events arrive at the viewport, key presses at the view itself.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    // Shared by the view's activation and the accessible press, so both open a partner just as a
    // tap on the card does.
    const auto open = [this](const QModelIndex &i) { _editPartner(m_model->rowAt(i.row())); };
    connect(m_view, &QListView::activated, this, open);
    pressableRows(m_view, {.press = open});
    // A failed load never shows as "No partners found", which would invite adding again.
    m_body = new LoadStates(m_view, empty, this);
    connect(m_body, &LoadStates::retryRequested, this, &PartnersPage::_loadPartners);
    layout->addWidget(m_body, 1);

    m_menu = new BottomMenuBar(_currentIndex, this);
    connect(m_menu, &BottomMenuBar::tapped, this, [this](int index) { _currentIndex = index; });
    layout->addWidget(m_menu);

    // Floats over the page outside the layout, so resizeEvent has to position it.
    m_add = floatingButton(this, Icons::Plus, QStringLiteral("Add partner"), QStringLiteral("addPartnerButton"));
    connect(m_add, &QToolButton::clicked, this, [this] { Navigator::of(this)->pushNamed(QStringLiteral("/crm/partners/new")); });

    render();
    // The first load starts once the page has been drawn.
    QTimer::singleShot(0, this, &PartnersPage::_loadPartners);
}

// The flag must not be set directly, or the page would go on showing the former state.
void PartnersPage::setLoading(bool loading)
{
    _isLoading = loading;
    render();
}

// Sends the search text and filter as they are at the moment of the call. With 3 rows read and 1
// unreadable, the 3 are shown along with "1 partner(s) could not be read"; with 0 read and 2
// unreadable it is a failed load; with 0 and 0 the empty panel appears.
void PartnersPage::_loadPartners()
{
    setLoading(true);
    m_tasks->latest<api::RecordRows>(
        Load, api::crm::listPartners(m_search->text(), _filter),
        [this](api::RecordRows loaded) {
            const QString unreadable =
                loaded.unreadable > 0 ? QStringLiteral("%1 partner(s) could not be read").arg(loaded.unreadable) : QString();
            // Nothing but entries that are no record: the load failed, as an unreadable reply does.
            if (loaded.rows.empty() && loaded.unreadable > 0) {
                showLoadFailure(unreadable);
                return;
            }
            // Cleared before render runs, which would otherwise still take the failed branch.
            _loadError.clear();
            // The model holds the page's rows: a long list is not kept twice.
            m_model->setRows(std::move(loaded.rows));
            // Comes after setRows, because render chooses between the list and the empty panel by
            // the model's rows.
            setLoading(false);
            showUnresolved();
            if (!unreadable.isEmpty())
                MessageBar::showError(this, unreadable);
        },
        [this](const std::exception &e) { showLoadFailure(QStringLiteral("Error loading partners: ") + errorText(e)); });
}

// Serves both a failed request and a reply in which no entry could be read. The text is stored
// before setLoading, whose render needs it to tell a failure from an empty list.
void PartnersPage::showLoadFailure(const QString &text)
{
    // The rows shown before stay, and the bar says why they were not refreshed.
    MessageBar::showError(this, text);
    _loadError = text;
    setLoading(false);
}

// Loads again even if the filter is the one already in use.
void PartnersPage::setFilter(const QString &filter)
{
    _filter = filter;
    _loadPartners();
}

void PartnersPage::setListView(bool on)
{
    _isListView = on;
    render();
}

void PartnersPage::setSearchShown(bool shown)
{
    _showSearch = shown;  // hiding keeps the text, which later loads still send
    m_searchRow->setVisible(shown);
    m_searchToggle->setIcon(Icons::icon(shown ? 0xF05E : 0xF0B0));  // ban (crossed out) or funnel
    if (shown)
        m_search->setFocus();
}

const list::Rows &PartnersPage::partners() const { return m_model->allRows(); }

// The chosen view is kept when the page becomes narrower than 600 px: the grid takes over, and the
// tiles return once there is room again.
bool PartnersPage::showsTiles() const { return !partners().empty() && _isListView && width() >= kListViewWidth; }

// 0 stands for "no grid", which covers both an empty list and the tile view. Otherwise the count
// comes from the same width that render uses, so the two agree.
int PartnersPage::gridColumnCount() const
{
    if (partners().empty() || showsTiles())
        return 0;
    return crm::gridColumns(m_body->width());
}

// Brings the widgets in line with the page's state and can be called at any time. Loading comes
// before a failure, a failure before the rows, and the first that applies ends the method. The
// toggle is updated ahead of that, so it is right during a load too.
void PartnersPage::render()
{
    const bool wide = width() >= kListViewWidth;
    m_viewToggle->setVisible(wide);
    m_viewToggle->setIcon(Icons::icon(_isListView ? 0xF00A : Icons::List));  // grid or list
    m_viewToggle->setToolTip(_isListView ? QStringLiteral("Grid view") : QStringLiteral("List view"));
    if (_isLoading) {
        m_body->showLoading();
        return;
    }
    // When showFailed returns false the code goes on, and the rows of an earlier load are shown
    // again.
    if (!_loadError.isEmpty() && m_body->showFailed(_loadError))
        return;
    m_body->showRecords(!partners().empty());
    if (partners().empty())
        return;
    const bool tiles = showsTiles();
    m_delegate->setTiles(tiles);
    if (tiles) {
        m_view->setViewMode(QListView::ListMode);
        // An empty grid size turns the fixed grid off, so the rows take their size from the
        // delegate's hint.
        m_view->setGridSize(QSize());
        m_view->setSpacing(0);
    } else {
        m_view->setViewMode(QListView::IconMode);
        // Icon mode on its own lets the user drag items about; Static keeps the cards in their
        // cells.
        m_view->setMovement(QListView::Static);
        m_view->setWrapping(true);
        m_view->setFlow(QListView::LeftToRight);
        // The body's width decides the columns; the cells share what the scroll bar leaves. The
        // list lays a wrapping grid out as if its scroll bar showed, whether or not it does, and
        // starts a new row once a cell would reach the last pixel of that width: cells cut from
        // the whole viewport pushed the last column onto a row of its own.
        const int columns = crm::gridColumns(m_body->width());
        // The viewport's width as it would be with the scroll bars hidden. It does not change when
        // the bar appears or goes, so the cell size cannot flip back and forth with it.
        int room = m_view->maximumViewportSize().width() - 1;
        if (m_view->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
            room -= m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view->verticalScrollBar());
        // Each cell holds a card 2.5 times as wide as high and the 16 px gap after it.
        const int cell = qMax(80, room / columns);
        // The gap comes off before the division and is added again after it. With a room of 885 px
        // and 3 columns a cell is 295 wide, the card 279, and the height int(279 / 2.5) + 16 = 111
        // + 16 = 127.
        const QSize size(cell, int((cell - 16) / 2.5) + 16);
        // The delegate gets the full cell and takes the gap off itself when painting, so the 16
        // here must equal its kGap.
        m_delegate->setCardSize(size);
        m_view->setGridSize(size);
    }
    // The view is not told when the delegate's mode or card size changes, so the layout is forced;
    // otherwise rows could keep their former size.
    m_view->doItemsLayout();
}

// Puts the add button 16 px from the right edge and 16 px above the menu bar: a 56 px button on a
// 400 px page starts at x = 328. Rendering again is needed because the width decides the toggle,
// the tile view and the column size.
void PartnersPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_add->move(width() - m_add->width() - 16, m_menu->y() - m_add->height() - 16);
    m_add->raise();
    render();
}

// Turns releases and keys on the list into opening a partner or its actions. Returning true keeps
// the event from the view, which could otherwise activate the same row a second time. Other events
// go on as usual, among them releases beside a row or with another mouse button.
bool PartnersPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            const Json row = m_model->rowAt(index.row());
            // Uses the rectangle the delegate draws, this time with the real direction, since
            // visualRect and the mouse position are both in viewport coordinates and nothing
            // mirrors the result afterwards.
            if (PartnerRowDelegate::moreButtonRect(m_view->visualRect(index), m_delegate->tiles(), m_view->layoutDirection())
                    .contains(mouse->position().toPoint()))
                _showPartnerActions(row);
            else
                _editPartner(row);
            return true;
        }
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_view->currentIndex();
        // The Menu key and Shift+F10 give keyboard users the actions that the "more" button opens.
        if (current.isValid() && (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() & Qt::ShiftModifier))) {
            _showPartnerActions(m_model->rowAt(current.row()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PartnersPage::_editPartner(const Json &row)
{
    // The route opens a partner for editing; from the list it opens for viewing first.
    Navigator::of(this)->push(new PartnerFormPage(crm::partnerFromRow(row), false), QStringLiteral("/crm/partners/edit"));
}

// Does nothing, and says nothing, when the system has no handler for the link.
void PartnersPage::openLink(const QUrl &url)
{
    if (Urls::instance().canLaunch(url))
        Urls::instance().launch(url);
}

// Builds the sheet of actions for one partner. The contact entries depend on the row's fields,
// while view and delete are there for any partner. The handlers run after this method has
// returned, so they hold copies of the row or its values and not the reference passed in.
void PartnersPage::_showPartnerActions(const Json &row)
{
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("partnerActions"));
    sheet->setWindowTitle(crm::rowName(row));
    auto *layout = new QVBoxLayout(sheet);
    // Captures by reference, which is fine because it is called only while this method runs; what
    // the click needs is moved into the inner handler.
    auto add = [&](char32_t glyph, Icons::Style style, const QString &label, const char *name, std::function<void()> act,
                   const QColor &color = {}) {
        auto *b = new QPushButton(Icons::icon(glyph, style, color), label, sheet);
        b->setObjectName(QLatin1String(name));
        b->setFlat(true);
        b->setStyleSheet(color.isValid() ? QStringLiteral("text-align: left; color: %1;").arg(Theme::css(color))
                                         : QStringLiteral("text-align: left;"));
        // Every entry closes the sheet first, then acts.
        connect(b, &QPushButton::clicked, this, [sheet, act = std::move(act)] {
            sheet->accept();
            act();
        });
        layout->addWidget(b);
    };
    // Read up front so that the handlers can copy plain strings.
    const QString address = json::str(row, "address"), mobile = json::str(row, "mobile");
    const QString phone = json::str(row, "phone"), email = json::str(row, "email");
    if (has(row, "address"))
        add(0xF279, Icons::Style::Solid, QStringLiteral("Open in Maps"), "mapsAction",
            [this, address] { openLink(crm::links::mapSearch(address)); });
    if (has(row, "mobile"))
        add(0xF232, Icons::Style::Brands, QStringLiteral("WhatsApp"), "whatsAppAction", [mobile] {
            const QUrl url = crm::links::messagingWeb(crm::links::messagingNumber(mobile));
            if (!Urls::instance().canLaunch(url) || !Urls::instance().launch(url))
                qDebug() << "Could not launch WhatsApp";
        });
    if (has(row, "phone"))
        add(0xF095, Icons::Style::Solid, QStringLiteral("Call"), "callAction",
            [this, phone] { openLink(crm::links::phoneCall(phone)); });
    if (has(row, "email"))
        add(Icons::Envelope, Icons::Style::Solid, QStringLiteral("Email"), "emailAction",
            [this, email] { openLink(crm::links::mail(email)); });
    layout->addWidget(divider(sheet));
    add(Icons::Pen, Icons::Style::Solid, QStringLiteral("Edit / View Partner"), "editAction", [this, row] { _editPartner(row); });
    add(Icons::TrashCan, Icons::Style::Solid, QStringLiteral("Delete Partner"), "deleteAction",
        [this, row] { _confirmDeletePartner(row); }, Theme::color(Theme::Role::Error));
    // A deletion whose outcome is not known yet is looked for, never asked for again.
    if (deletionUnresolved(row))
        sheet->findChild<QPushButton *>(QStringLiteral("deleteAction"))->setEnabled(false);
    layout->addStretch(1);
    // The height is taken last, once all entries are in the layout.
    openSheet(sheet, sheet->sizeHint().height());
}

void PartnersPage::_confirmDeletePartner(const Json &row)
{
    // Checked again although the sheet disables its entry, as the state may have changed while the
    // sheet was open. The question is left out because this deletion has already been asked for.
    if (deletionUnresolved(row)) {
        _deletePartner(row);
        return;
    }
    auto *ask = new QMessageBox(QMessageBox::Question, QStringLiteral("Delete Partner"),
                                QStringLiteral("Are you sure you want to delete ") + crm::rowName(row) + QStringLiteral("?"),
                                QMessageBox::NoButton, this);
    ask->setObjectName(QStringLiteral("deletePartnerQuestion"));
    // The partner's name is part of the text; without this, markup in a name could be shown as
    // formatting.
    ask->setTextFormat(Qt::PlainText);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *cancel = ask->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *yes = ask->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    yes->setObjectName(QStringLiteral("confirmDeletePartner"));
    yes->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    // Enter and Escape both lead to Cancel, so deleting takes a deliberate press.
    ask->setDefaultButton(cancel);
    ask->setEscapeButton(cancel);
    connect(yes, &QPushButton::clicked, this, [this, row] { _deletePartner(row); });
    // Returns at once without waiting for the answer; the deletion starts from the click handler,
    // which holds its own copy of the row.
    ask->open();
}

// Sends the deletion; the row stays in the list until the success handler removes it. Loading is
// switched on before the send, so that a handler's setLoading(false) comes after it and not
// before.
void PartnersPage::_deletePartner(const Json &row)
{
    const Json id = json::at(row, "id");
    setLoading(true);
    const bool started = m_writes->send<api::Nothing>(deleteKind(id), api::crm::partnerDeleteWrite(id), deleted(id),
                                                      deleteFailed());
    // Nothing was sent, so there may be no handler to end the loading state. It stays on only if
    // another task is still running.
    if (!started)
        setLoading(m_tasks->isBusy());
}

// Makes the success handler for a fresh deletion and for one taken up again later, so the id is
// captured by value. With rows 7, 8 and 9 and 8 deleted, the places kept are 0 and 2. If the
// partner is not listed, all places are kept and only the message tells of the deletion.
std::function<void(api::Nothing)> PartnersPage::deleted(const Json &id)
{
    return [this, id](api::Nothing) {
        // The model holds the page's rows: the rest are kept where they lie, by their places.
        const Id gone = Id::fromJson(id);
        std::vector<size_t> kept;
        size_t place = 0;
        for (const Json &r : partners()) {
            if (!(Id::fromJson(json::at(r, "id")) == gone))
                kept.push_back(place);
            ++place;
        }
        m_model->setRows(partners().subset(kept));
        setLoading(false);
        MessageBar::show(this, QStringLiteral("Partner deleted successfully"));
    };
}

// The rows stay as they are, and _loadError is left alone so that a failed deletion does not show
// up as a failed load.
PageTasks::ErrorHandler PartnersPage::deleteFailed()
{
    return [this](const std::exception &e) {
        MessageBar::showError(this, QStringLiteral("Error deleting partner: ") + errorText(e));
        setLoading(false);
    };
}

// Gives a partner the same task number whenever it is asked for: the first one gets 100, the next
// 101, and the first again 100. The next number comes from the size of the map, so entries must
// not be removed, or two partners could share one.
int PartnersPage::deleteKind(const Json &id)
{
    // Each partner's deletion runs on its own; a second press for one still out sends nothing.
    const QString key = Id::fromJson(id).text();
    if (!m_deleteKinds.contains(key))
        m_deleteKinds.insert(key, DeleteBase + int(m_deleteKinds.size()));
    return m_deleteKinds.value(key);
}

// Looks the deletion up by the key built from the partner's id, so any row with that id gives the
// same answer, also after a reload.
bool PartnersPage::deletionUnresolved(const Json &row)
{
    return CheckedWrites::isUnresolved(api::declared::deletePartner, api::crm::partnerKey(Id::fromJson(json::at(row, "id")).text()));
}

// Called after a successful load, when the rows that the success handler works on are in place.
void PartnersPage::showUnresolved()
{
    // A partner's deletion not known yet shows what its look found, whether or not it is listed.
    for (const QString &record : api::PendingWrites::instance().records(api::declared::deletePartner)) {
        // The key made with an empty id serves as the prefix of the partner records; what follows
        // it in a record is the id.
        const QString key = api::crm::partnerKey(QString());
        if (!record.startsWith(key))
            continue;
        const Json id = json::from(record.mid(key.size()));
        m_writes->showIfUnresolved<api::Nothing>(deleteKind(id), api::crm::partnerDeleteWrite(id), deleted(id), deleteFailed());
        // One record is taken up per call; others still unresolved wait for a later load.
        return;
    }
}
