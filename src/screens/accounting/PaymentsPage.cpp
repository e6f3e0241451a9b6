/*
 * Builds the payments page and keeps it in step with one state object, m_state, which holds the
 * loaded payments along with the search text, filter, sort key and page. Controls change that
 * state and then call render(), which redraws the chips, cards and pager from it without a
 * request. _loadPayments() replaces the payments and ends in render() whether it succeeds or
 * fails. Unreconciling goes through CheckedWrites, and its answer starts a new load. The widgets
 * must all exist before the first render() and load, so the constructor runs those two last.
 */
#include "screens/accounting/PaymentsPage.h"
#include "screens/accounting/BankingCards.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/BoxToggles.h"
#include "screens/accounting/PaymentCards.h"
#include "screens/accounting/PaymentDetailsSheet.h"
#include "screens/accounting/RegisterPaymentScreen.h"

#include "api/accounting/Payments.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Dates.h"
#include "core/StandardOrg.h"
#include "core/list/RecordTableModel.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/partials/BottomSheet.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/list/CardDelegate.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace acc = api::accounting;

// Named rather than anonymous: the folder is compiled as one unit.
namespace paymentslist {
// These numbers tell the page's load apart from its unreconcile when they are handed to _tasks and
// _writes. The enum is unscoped and reaches file scope through the using directive below, so its
// names must stay unique among the files compiled together with this one.
enum PaymentsRequest { PaymentsLoad, PaymentsUnreconcile };

// The session refresh and the load as one task. A refresh that gives nothing does not hold the
// page: the load goes on, and fails by itself when the session is really gone.
QCoro::Task<acc::PaymentList> paymentsLoad(QPointer<QObject> origin, QString searchText, QString paymentType)
{
    // Only the refresh is inside the try block. An exception from the load itself leaves the
    // coroutine and reaches the error callback in _loadPayments().
    try {
        co_await StandardOrg(origin).loadUserData();
    } catch (const std::exception &) {
    }
    // The page may have been destroyed while the refresh was awaited. QPointer is null then, and
    // the task ends with an empty list instead of sending a request nobody waits for. The
    // parameters are taken by value because references could dangle across the suspension.
    if (!origin)
        co_return acc::PaymentList{};
    co_return co_await acc::loadPayments(searchText, paymentType);
}

// The button shows an icon and no text, so the one name serves both as the tooltip and as what a
// screen reader announces. The caller adds the button to a layout and connects its click.
QToolButton *barButton(QWidget *parent, char32_t icon, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Icons::icon(icon));
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}
} // namespace paymentslist
using namespace paymentslist;

// _writes is built from _tasks, and members are initialised in the order the header declares them,
// so _tasks must stay declared before _writes.
PaymentsPage::PaymentsPage(const QString &paymentType, QWidget *parent)
    : QWidget(parent), m_paymentType(paymentType), _tasks(new PageTasks(this)), _writes(new CheckedWrites(_tasks))
{
    // sendUnreconcile() puts the page into its loading state, and normally the load that follows
    // the answer ends it. This handler covers a write that ends without either callback; the busy
    // check keeps it from uncovering the page while another task still runs.
    connect(_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // A write decided or left unknown ends its wait, as an answer does.
        if (_loading && !_tasks->isBusy())
            setLoading(false);
    });
    setObjectName(QStringLiteral("PaymentsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The title adds an "s" to the type, so "supplier" reads "Payments (suppliers)".
    const TitleBar top = makeTitleBar(this, QStringLiteral("Payments (") + paymentType + QStringLiteral("s)"));
    QToolButton *refresh = barButton(top.bar, Icons::RotateRight, QStringLiteral("Refresh"));
    QToolButton *sort = barButton(top.bar, Icons::Sort, QStringLiteral("Sort payments"));
    QToolButton *search = barButton(top.bar, Icons::MagnifyingGlass, QStringLiteral("Search"));
    QToolButton *filter = barButton(top.bar, Icons::Filter, QStringLiteral("Filter"));
    refresh->setObjectName(QStringLiteral("refreshPayments"));
    sort->setObjectName(QStringLiteral("paymentSortButton"));
    search->setObjectName(QStringLiteral("paymentSearchButton"));
    filter->setObjectName(QStringLiteral("paymentFilterButton"));
    for (QToolButton *button : {refresh, sort, search, filter})
        top.row->addWidget(button);
    connect(refresh, &QToolButton::clicked, this, &PaymentsPage::_loadPayments);
    connect(sort, &QToolButton::clicked, this, &PaymentsPage::_showSortingOptions);
    connect(filter, &QToolButton::clicked, this, &PaymentsPage::_showFilterOptions);
    layout->addWidget(top.bar);

    // The order of insertion matters: setLoading() selects index 0 for the spinner and index 1 for
    // the content.
    m_body = new QStackedWidget(this);
    auto *loading = new QWidget(m_body);
    (new QVBoxLayout(loading))->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 50, loading), 0, Qt::AlignCenter);
    m_body->addWidget(loading);
    auto *content = new QWidget(m_body);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("paymentSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search payments..."));
    m_search->setAccessibleName(QStringLiteral("Search payments"));
    decorateField(m_search, Icons::icon(Icons::MagnifyingGlass));
    m_search->hide();
    auto *searchBox = new QHBoxLayout;
    searchBox->setContentsMargins(16, 8, 16, 0);
    searchBox->addWidget(m_search);
    column->addLayout(searchBox);
    // The list follows the search text as it is typed; every load sends it too.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Typing narrows the payments already loaded and sends nothing. The same text goes out
        // with the next _loadPayments(), which reads it from the field.
        m_state.searchText = text;
        render();
    });
    connect(search, &QToolButton::clicked, this, [this, search] {
        // isHidden() reports the field's own flag, whereas isVisible() would also be false while
        // the page itself is not on screen. The icon below is chosen after the switch, so it shows
        // the cross while the field is open. Hiding the field does not clear it, so its text still
        // goes out with the next load.
        m_search->setVisible(m_search->isHidden());
        search->setIcon(Icons::icon(m_search->isHidden() ? Icons::MagnifyingGlass : Icons::Xmark));
        if (!m_search->isHidden())
            m_search->setFocus();
        render();
    });

    auto *chipScroll = new QScrollArea(content);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the chips and, on a narrow window, the scroll bar beneath them.
    chipScroll->setFixedHeight(60);
    // renderChips() fills this row anew at each render(), so nothing else may keep a pointer to a
    // chip.
    m_chipRow = new QWidget(chipScroll);
    m_chips = new QHBoxLayout(m_chipRow);
    m_chips->setContentsMargins(16, 6, 16, 6);
    chipScroll->setWidget(m_chipRow);
    column->addWidget(chipScroll);
    m_unreadableNote = plainLabel(QString(), content);
    m_unreadableNote->setObjectName(QStringLiteral("unreadableNote"));
    m_unreadableNote->setContentsMargins(16, 0, 16, 0);
    m_unreadableNote->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::WarningText)));
    column->addWidget(m_unreadableNote);

    // Index 0 is the empty notice and index 1 the card list; render() selects by these numbers, so
    // the two must be added in this order.
    m_listArea = new QStackedWidget(content);
    auto *empty = new QWidget(m_listArea);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *picture = new QLabel(empty);
    picture->setPixmap(Icons::pixmap(Icons::CreditCard, Icons::Style::Solid, 64, Theme::color(Theme::Role::StatusGrey)));
    emptyColumn->addWidget(picture, 0, Qt::AlignHCenter);
    auto *none = plainLabel(QStringLiteral("No payments found"), empty);
    QFont large = none->font();
    large.setPointSizeF(large.pointSizeF() * 1.3);
    none->setFont(large);
    emptyColumn->addWidget(none, 0, Qt::AlignHCenter);
    auto *first = plainLabel(QStringLiteral("Record your first payment"), empty);
    first->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    emptyColumn->addWidget(first, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_listArea->addWidget(empty);
    m_cards = banking::cardModel("reference", this);
    // A card is painted by the delegate as a whole and has no child labels to read out, so its
    // fields are joined here into one line in a fixed order.
    m_cards->setAccessibleText([](const list::RecordSet &records, int row) {
        const Json &r = records.rows()[size_t(row)];
        return QStringList{json::str(r, "reference"), json::str(r, "partner"), json::str(r, "journal"), json::str(r, "amount"),
                           json::str(r, "date")}
            .join(QStringLiteral(", "));
    });
    m_list = banking::cardList(m_cards, new CardDelegate(paymentcards::paintCard, 40), QStringLiteral("Payments"), m_listArea);
    m_list->setObjectName(QStringLiteral("paymentList"));
    banking::onCardChosen(m_list, m_cards, [this](const Json &row) {
        // The row's "index" counts within the shown page, not within all payments. The page is
        // therefore worked out again from the current state, in the same way the rows were chosen.
        // With pages of 10, the third card of page 2 has index 2 here, not 12. The bounds check
        // drops a choice that no longer matches a payment.
        const QList<JournalEntry> shown = m_state.pageOf(m_state.filtered());
        const int index = int(json::toInt(json::at(row, "index")));
        if (index >= 0 && index < shown.size())
            _showPaymentDetails(shown[index]);
    });
    m_listArea->addWidget(m_list);
    column->addWidget(m_listArea, 1);

    m_pager = new QFrame(content);
    m_pager->setObjectName(QStringLiteral("paymentPager"));
    m_pager->setFixedHeight(48);
    m_pager->setStyleSheet(QStringLiteral("QFrame#paymentPager { background: %1; border-top: 1px solid %2; }")
                               .arg(Theme::css(Theme::Role::Card), Theme::css(Theme::Role::Border)));
    auto *pager = new QHBoxLayout(m_pager);
    pager->addWidget(plainLabel(QStringLiteral("Show:"), m_pager));
    auto *sizes = new QComboBox(m_pager);
    sizes->setAccessibleName(QStringLiteral("Show:"));
    // Each size is stored as item data beside its text, so the handler reads a number back instead
    // of parsing the label. The signal used is activated, which Qt emits for a user's choice and
    // not for a change made by code.
    for (int size : accounting::PaymentListState::pageSizes)
        sizes->addItem(QString::number(size), size);
    connect(sizes, &QComboBox::activated, this, [this, sizes](int index) {
        m_state.setPageSize(sizes->itemData(index).toInt());
        render();
    });
    pager->addWidget(sizes);
    pager->addStretch(1);
    m_first = barButton(m_pager, 0xF100, QStringLiteral("First Page"));
    m_previous = barButton(m_pager, 0xF104, QStringLiteral("Previous Page"));
    m_next = barButton(m_pager, 0xF105, QStringLiteral("Next Page"));
    m_last = barButton(m_pager, 0xF101, QStringLiteral("Last Page"));
    m_pageText = plainLabel(QString(), m_pager);
    m_pageText->setObjectName(QStringLiteral("pageText"));
    m_pageText->setMinimumWidth(60);
    m_pageText->setAlignment(Qt::AlignCenter);
    // The list names its element type because the row mixes QToolButton and QLabel pointers, from
    // which no common type can be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{m_first, m_previous, m_pageText, m_next, m_last})
        pager->addWidget(w);
    pager->addStretch(1);
    m_itemsText = plainLabel(QString(), m_pager);
    m_itemsText->setObjectName(QStringLiteral("itemsText"));
    pager->addWidget(m_itemsText);
    // Each button supplies a function that gives the target page when clicked, so it works with
    // the filter and page size of that moment. The page count passed in comes from the filtered
    // payments. Nothing is clamped here: previous and next rely on renderPagination() having
    // disabled them at the ends.
    const auto go = [this](QToolButton *button, std::function<int(int pages)> page) {
        connect(button, &QToolButton::clicked, this, [this, page] {
            m_state.currentPage = page(m_state.pageCount(int(m_state.filtered().size())));
            render();
        });
    };
    go(m_first, [](int) { return 1; });
    go(m_previous, [this](int) { return m_state.currentPage - 1; });
    go(m_next, [this](int) { return m_state.currentPage + 1; });
    go(m_last, [](int pages) { return pages; });
    column->addWidget(m_pager);
    m_body->addWidget(content);
    layout->addWidget(m_body, 1);

    m_menu = new BottomMenuBar(4, this);
    connect(m_menu, &BottomMenuBar::tapped, m_menu, &BottomMenuBar::setSelectedIndex);
    layout->addWidget(m_menu);

    m_register = new QPushButton(Icons::icon(Icons::Plus, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)), QString(), this);
    m_register->setObjectName(QStringLiteral("registerPaymentFab"));
    m_register->setAccessibleName(QStringLiteral("Register Payment"));
    m_register->setToolTip(QStringLiteral("Register Payment"));
    m_register->setFixedSize(52, 52);
    // The radius of 26 is half the fixed size of 52, which makes the button a circle. Change both
    // together.
    m_register->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 26px; }").arg(Theme::css(Theme::Role::Primary)));
    connect(m_register, &QPushButton::clicked, this, &PaymentsPage::openRegister);
    MessageBar::keepClear(m_register);

    // The first render() runs on an empty state, so the note, chips and pager have defined
    // contents before any answer arrives. The load then covers them with the spinner.
    render();
    _loadPayments();
}

void PaymentsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button belongs to no layout, so it is placed by hand after each resize. The 64 pixels
    // above the menu are the pager's fixed 48 plus a gap of 16. On a page 400 wide the left edge
    // is 400 - 52 - 16 = 332.
    m_register->move(width() - m_register->width() - 16, height() - m_menu->height() - m_register->height() - 64);
    m_register->raise();
}

void PaymentsPage::setLoading(bool loading)
{
    // The flag and the visible page change together here, so isLoading() agrees with what is
    // shown. Set the flag nowhere else.
    _loading = loading;
    m_body->setCurrentIndex(loading ? 0 : 1);
}

void PaymentsPage::_loadPayments()
{
    setLoading(true);
    // Chips, the refresh button, finished writes and returning screens all load through here. The
    // field's text and the payment type are copied into the task when it is created, so later
    // typing does not alter a request under way.
    _tasks->latest<acc::PaymentList>(
        PaymentsLoad, paymentsLoad(QPointer<QObject>(this), m_search->text(), m_paymentType),
        [this](acc::PaymentList list) {
            // The entries and the count of unreadable ones come from the same answer and are
            // replaced together, before render() reads them.
            m_state.load(std::move(list.entries));
            m_unreadable = list.unreadable;
            setLoading(false);
            render();
        },
        [this](const std::exception &e) {
            // The details go to the log and the user sees a short message. m_state and
            // m_unreadable are left as they were, so payments from an earlier load stay on the
            // page after a failed refresh.
            qDebug().noquote() << "Error loading payments:" << errorText(e);
            MessageBar::showError(this, QStringLiteral("Error loading payments"));
            setLoading(false);
            render();
        });
}

void PaymentsPage::render()
{
    renderChips();
    m_unreadableNote->setText(m_unreadable > 0 ? QStringLiteral("%1 payments could not be read").arg(m_unreadable) : QString());
    m_unreadableNote->setVisible(m_unreadable > 0);
    // pageRows() fills in this count while it builds the rows, so it must run before
    // renderPagination(), which turns the count into a number of pages.
    int filteredCount = 0;
    m_cards->setRows(paymentcards::pageRows(m_state, filteredCount));
    // This looks at all loaded payments, not at the filtered ones. A search that matches nothing
    // leaves an empty list, while the invitation to record a first payment appears only when
    // nothing is loaded.
    m_listArea->setCurrentIndex(m_state.payments.empty() ? 0 : 1);
    renderPagination(filteredCount);
}

void PaymentsPage::renderChips()
{
    // A layout item does not own its widget, so both are deleted. The trailing stretch has no
    // widget, and deleting the null pointer does nothing. Chips die at once here, which is why
    // their handler must not call render() directly.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &key : m_state.chipKeys()) {
        auto *chip = new QPushButton(accounting::PaymentListState::chipLabel(key), m_chipRow);
        chip->setCheckable(true);
        // The state is set before the signal is connected, so building the row does not itself
        // count as a choice.
        chip->setChecked(key == m_state.selectedFilter);
        chip->setAccessibleName(chip->text());
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 14px; padding: 4px 12px; }"
                                           "QPushButton:checked { background: %2; color: %3; }")
                                .arg(Theme::css(Theme::Role::Outline), Theme::css(Theme::Role::Primary), Theme::css(Theme::Role::OnPrimary)));
        // A change of the chip's state chooses it, as a click does (a screen reader's action
        // changes the state without a click); the row then shows the choice.
        connect(chip, &QPushButton::toggled, this, [this, key] {
            // The row is rebuilt after the change has been handled, not inside it.
            QMetaObject::invokeMethod(this, [this, key] {
                // True means the choice needs a fresh load, false that the loaded payments
                // suffice. Either way the chips are built again from m_state.selectedFilter, which
                // also restores a chosen chip that a second click had unchecked.
                if (m_state.chooseChip(key))
                    _loadPayments();
                else
                    render();
            }, Qt::QueuedConnection);
        });
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
}

void PaymentsPage::renderPagination(int filteredCount)
{
    m_pager->setVisible(!m_state.payments.empty());
    // On page 2 of 3 the text is "2 / 3" and all four buttons work; on page 1 of 1 all four are
    // disabled. The item count is that of the filtered payments, not of the page.
    const int pages = m_state.pageCount(filteredCount);
    m_pageText->setText(QStringLiteral("%1 / %2").arg(m_state.currentPage).arg(pages));
    m_itemsText->setText(QStringLiteral("%1 items").arg(filteredCount));
    m_first->setEnabled(m_state.currentPage > 1);
    m_previous->setEnabled(m_state.currentPage > 1);
    m_next->setEnabled(m_state.currentPage < pages);
    m_last->setEnabled(m_state.currentPage < pages);
}

void PaymentsPage::_showFilterOptions()
{
    auto *sheet = new BottomSheet(QStringLiteral("paymentFilterSheet"), QStringLiteral("Filter"), this);
    auto *choices = new QWidget(sheet->panel());
    auto *optionColumn = new QVBoxLayout(choices);
    optionColumn->setContentsMargins(16, 8, 16, 16);
    sheet->body()->addWidget(choices);
    // The group is exclusive, so choosing one option unchecks the former one. Both changes reach
    // the handler below, and only the one that turns on acts.
    auto *group = new QButtonGroup(sheet);
    const std::pair<const char *, const char *> options[] = {
        {"All Payments", "all"}, {"Cash", "cash"}, {"Bank Transfer", "bank"}, {"Card Payment", "card"}};
    QRadioButton *firstOption = nullptr;
    for (const auto &[label, value] : options) {
        auto *option = new QRadioButton(QString::fromLatin1(label), choices);
        option->setAccessibleName(option->text());
        // When the filter is none of these four values, no option starts checked. The state is set
        // before the handler is attached, so opening the sheet applies nothing.
        option->setChecked(m_state.selectedFilter == QLatin1String(value));
        group->addButton(option);
        optionColumn->addWidget(option);
        firstOption = firstOption ? firstOption : option;
        const QString chosen = QString::fromLatin1(value);
        onToggled(option, this, [this, sheet, chosen](bool on) {
            if (!on)
                return;  // the option chosen before, unchecked by the new one
            // The filter applies to the loaded payments and needs no request. The sheet goes last,
            // after the page behind it has been redrawn.
            m_state.applyFilter(chosen);
            render();
            sheet->dismiss();
        });
    }
    optionColumn->addStretch(1);
    connect(sheet, &BottomSheet::closed, sheet, &QObject::deleteLater);
    sheet->present(firstOption);
}

void PaymentsPage::_showSortingOptions()
{
    auto *sheet = new BottomSheet(QStringLiteral("paymentSortSheet"), QStringLiteral("Sort payments"), this);
    auto *choices = new QWidget(sheet->panel());
    auto *optionColumn = new QVBoxLayout(choices);
    optionColumn->setContentsMargins(16, 8, 16, 16);
    sheet->body()->addWidget(choices);
    auto *group = new QButtonGroup(sheet);
    const std::pair<const char *, const char *> options[] = {
        {"Sort by Date", "date"}, {"Sort by Amount", "amount"}, {"Sort by Reference", "reference"}};
    QRadioButton *firstOption = nullptr;
    for (const auto &[label, value] : options) {
        auto *option = new QRadioButton(QString::fromLatin1(label), choices);
        option->setAccessibleName(option->text());
        option->setChecked(m_state.sortKey == QLatin1String(value));
        group->addButton(option);
        optionColumn->addWidget(option);
        firstOption = firstOption ? firstOption : option;
        const QString key = QString::fromLatin1(value);
        onToggled(option, this, [this, sheet, key](bool on) {
            if (!on)
                return;  // the option chosen before, unchecked by the new one
            // sortPayments() works from m_state, so the key must be stored before the call.
            // render() then only shows the new order.
            m_state.sortKey = key;
            m_state.sortPayments();
            render();
            sheet->dismiss();
        });
    }
    // Unlike a sort key, changing the direction leaves the sheet open, so a key can still be
    // chosen afterwards. The visible text follows the state, while the accessible name stays fixed
    // because the check mark already tells the direction.
    auto *order = new QCheckBox(m_state.ascending ? QStringLiteral("Order: Ascending") : QStringLiteral("Order: Descending"), choices);
    order->setObjectName(QStringLiteral("sortOrder"));
    order->setAccessibleName(QStringLiteral("Ascending order"));
    order->setChecked(m_state.ascending);
    connect(order, &QCheckBox::toggled, this, [this, order](bool ascending) {
        m_state.ascending = ascending;
        order->setText(ascending ? QStringLiteral("Order: Ascending") : QStringLiteral("Order: Descending"));
        m_state.sortPayments();
        render();
    });
    optionColumn->addWidget(order);
    optionColumn->addStretch(1);
    connect(sheet, &BottomSheet::closed, sheet, &QObject::deleteLater);
    sheet->present(firstOption);
}

void PaymentsPage::openRegister()
{
    // Only the exact type "supplier" gives outbound; every other value is treated as money coming
    // in.
    const QString direction = m_paymentType == u"supplier" ? QStringLiteral("outbound") : QStringLiteral("inbound");
    auto *screen = new RegisterPaymentScreen(std::nullopt, std::nullopt, direction);
    // The page is the context of the connection, so the callback is not run once the page is gone.
    // Only a result of true loads again; leaving the screen without one keeps the list as it is.
    QCoro::connect(Navigator::of(this)->pushForResult(screen), this, [this](const QVariant &result) {
        if (result.toBool())
            _loadPayments();
    });
}

void PaymentsPage::_showPaymentDetails(const JournalEntry &payment)
{
    auto *sheet = new PaymentDetailsSheet(payment, this);
    // An unreconcile of this payment whose outcome is not known is withheld.
    if (auto *unreconcile = sheet->findChild<QPushButton *>(QStringLiteral("unreconcileButton")))
        unreconcile->setEnabled(!CheckedWrites::isUnresolved(api::declared::unreconcilePayment, QStringLiteral("journalentry:%1").arg(payment.id)));
    // The sheet only reports what was asked for, and the page does the work. Its button is enabled
    // or disabled once, when the sheet is made, so _unreconcilePayment() checks the write's state
    // again.
    connect(sheet, &PaymentDetailsSheet::unreconcileRequested, this, &PaymentsPage::_unreconcilePayment);
    connect(sheet, &PaymentDetailsSheet::invoiceRequested, this, &PaymentsPage::_editInvoice);
}

void PaymentsPage::_unreconcilePayment(qint64 journalEntry)
{
    // An unreconcile whose outcome is not known is looked for, never asked for again.
    if (CheckedWrites::isUnresolved(api::declared::unreconcilePayment, QStringLiteral("journalentry:%1").arg(journalEntry))) {
        // No question is asked on this path, since the user is not deciding on a new unreconcile.
        // The key tested above must have the same form as the one in _showPaymentDetails().
        sendUnreconcile(journalEntry);
        return;
    }
    askUnreconcile(this, [this, journalEntry] { sendUnreconcile(journalEntry); });
}

void PaymentsPage::sendUnreconcile(qint64 journalEntry)
{
    // Both callbacks load again. After a failure too, the list is then taken afresh instead of
    // assuming what became of the payment. The loading state is entered only when send() returns
    // true, and that load ends it.
    const bool sent = _writes->send<QString>(
        PaymentsUnreconcile, acc::unreconcileListedWrite(journalEntry, m_paymentType),
        [this](QString message) {
            MessageBar::showSuccess(this, message, 5000);
            _loadPayments();
        },
        [this](const std::exception &e) {
            MessageBar::showError(this, QStringLiteral("Error unreconciling payment: ") + errorText(e));
            _loadPayments();
        });
    if (sent)
        setLoading(true);
}

void PaymentsPage::_editInvoice(const Json &invoice)
{
    // The route takes its arguments by these names. The id is passed as text, the type as the
    // invoice gives it.
    QVariantMap argument;
    argument.insert(QStringLiteral("invoiceid"), json::textOrEmpty(json::at(invoice, "id")));
    argument.insert(QStringLiteral("invoicetype"), json::str(invoice, "invoicetype"));
    // The result is ignored and the list is loaded on any return, because the invoice may have
    // been changed there whatever the screen reports.
    QCoro::connect(Navigator::of(this)->pushNamedForResult(QStringLiteral("/invoicing/invoices"), argument), this,
                   [this](const QVariant &) { _loadPayments(); });
}
