/*
 * Shows the support tickets and a form for filing a new one, as two tabs over a stacked widget.
 * Loading goes through one state render that picks the spinner, the error, the empty notice or the
 * cards. Filing goes through the checked writes, whose success handler clears the form only when
 * it still holds what was sent, then reloads the list. A ticket whose outcome is unknown blocks
 * the create button and can be taken up again from the list tab. The chosen priority and category
 * live in members beside their boxes, so code that changes one must change the other.
 */
#include "screens/help/TicketsPage.h"
#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "screens/help/TicketRows.h"

#include "api/help/Tickets.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Dates.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/Icons.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMessageMs = 4000;

// The shown text is the label in the box; the value is kept as the item's data and is what the
// ticket carries, so "Feature Request" is sent as "feature".
struct Choice {
    const char *shown;
    const char *value;
};
// The length of this table and of the next is passed by hand to choiceBox as 4, so adding an entry
// means changing that number too.
constexpr Choice kPriorities[] = {{"Low", "low"}, {"Medium", "medium"}, {"High", "high"}, {"Urgent", "urgent"}};
constexpr Choice kCategories[] = {
    {"General", "general"}, {"Technical", "technical"}, {"Billing", "billing"}, {"Feature Request", "feature"}};

// These read the theme at each call rather than keeping a colour, so a card painted later gets the
// colour the theme has then.
QColor statusGreen() { return Theme::color(Theme::Role::StatusGreen); }
QColor statusBlue() { return Theme::color(Theme::Role::StatusBlue); }
QColor statusOrange() { return Theme::color(Theme::Role::StatusOrange); }
QColor statusRed() { return Theme::color(Theme::Role::StatusRed); }
QColor statusGrey() { return Theme::color(Theme::Role::StatusGrey); }


QComboBox *choiceBox(const Choice *choices, int count, const QString &label, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (int i = 0; i < count; ++i)
        box->addItem(QString::fromLatin1(choices[i].shown), QString::fromLatin1(choices[i].value));
    box->setAccessibleName(label);
    return box;
}

void selectValue(QComboBox *box, const QString &value)
{
    // A value the box does not know gives -1 and leaves the present choice standing. Setting the
    // index from code does not emit QComboBox::activated, so callers set _priority or _category
    // themselves.
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

TicketsPage::TicketsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TicketsPage"));
    // The order matters: the checked writes are built on the tasks, and both tab builders below
    // use _writes, one for its draft and the other to lock the form.
    _tasks = new PageTasks(this);
    _writes = new CheckedWrites(_tasks);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildTabStrip());

    _tabs = new QStackedWidget(this);
    // The order of these two pages must match the button ids in the tab strip: 0 is the list and 1
    // is the form.
    _tabs->addWidget(_buildTicketsList());
    _tabs->addWidget(_buildCreateTicketForm());
    layout->addWidget(_tabs, 1);

    // The system's back action leaves the page like the back arrow.
    auto *back = new QShortcut(QKeySequence::Back, this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, &TicketsPage::_goBack);

    // The render calls come after all the builders because they reach into the tab buttons, the
    // stack and the rows without a null check.
    _renderTabs();
    _renderTicketsList();
    _loadTickets();
    connect(_writes, &CheckedWrites::unresolvedChanged, this, &TicketsPage::offerCreate);
    // unresolvedChanged reports later changes, so the button's first state has to be set by hand.
    offerCreate();
}

// Gathers the form as it would be sent. Subject and description are trimmed, so text of spaces
// alone counts as empty and a trailing space does not count as an edit when created() compares.
// Priority and category come from the members, not from the boxes.
api::help::TicketDraft TicketsPage::_typedTicket() const
{
    api::help::TicketDraft draft;
    draft.subject = _subjectController->text().trimmed();
    draft.description = _descriptionController->toPlainText().trimmed();
    draft.priority = _priority;
    draft.category = _category;
    return draft;
}

// Brings an earlier unresolved ticket back into the form. It first makes sure no unsaved typing
// would be lost, then takes the draft over, fills fields, members and boxes from what was sent,
// and attaches the same handlers a fresh submission gets.
void TicketsPage::_takeUpDraft(const QString &draft)
{
    // What is typed is never replaced: a ticket typed and not submitted (or typed since this form's
    // own ticket went) is submitted or cleared first.
    const bool typed = !_subjectController->text().trimmed().isEmpty() || !_descriptionController->toPlainText().trimmed().isEmpty();
    // What this form itself sent and has not seen settled, if anything; it decides below whether
    // the text on show is already on record.
    const std::optional<api::Pending> own =
        api::PendingWrites::instance().pending(api::declared::createTicket, api::draftKey(_writes->draft()));
    if (typed && draft != _writes->draft()) {
        const api::help::TicketDraft mine = _typedTicket();
        // Text equal to this form's own pending ticket may be replaced, since the pending write
        // still holds it. If "Printer" was sent and the field now reads "Printer 2", the texts
        // differ and the user is asked to deal with the new text first. Priority and category are
        // not compared.
        const bool ownShown = own && api::help::draftOf(own->sent).subject == mine.subject
            && api::help::draftOf(own->sent).description == mine.description;
        if (!ownShown) {
            // Returning here, before takeUp is called, leaves the form and the drafts as they
            // were.
            MessageBar::show(this, tr("Submit or clear the ticket you are writing, then open the earlier one."), MessageBar::Kind::Plain);
            return;
        }
    }
    // Without a pending write for this draft there is nothing to restore, and the form keeps its
    // content.
    const std::optional<api::Pending> pending = _drafts->takeUp(*_writes, draft);
    if (!pending)
        return;
    const api::help::TicketDraft sent = api::help::draftOf(pending->sent);
    _subjectController->setText(sent.subject);
    _descriptionController->setPlainText(sent.description);
    // The members are set before the boxes, because selectValue does not write back to them.
    _priority = sent.priority;
    _category = sent.category;
    selectValue(_priorityBox, _priority);
    selectValue(_categoryBox, _category);
    selectTab(1);
    // created() gets the restored ticket as its reference, so a success clears the form only if
    // these fields are still unchanged.
    _writes->showIfUnresolved<QString>(Create, api::help::ticketWrite(sent), created(sent), failed());
    offerCreate();
}

// Matches the exact lower-case values used in kPriorities; any other text, including one in
// another case, gets grey.
QColor TicketsPage::_getPriorityColor(const QString &priority)
{
    if (priority == QLatin1String("low"))
        return statusGreen();
    if (priority == QLatin1String("medium"))
        return statusBlue();
    if (priority == QLatin1String("high"))
        return statusOrange();
    if (priority == QLatin1String("urgent"))
        return statusRed();
    return statusGrey();
}

QColor TicketsPage::_getStatusColor(const QString &status)
{
    if (status == QLatin1String("open"))
        return statusBlue();
    if (status == QLatin1String("pending"))
        return statusOrange();
    if (status == QLatin1String("resolved"))
        return statusGreen();
    return statusGrey();  // "closed" and anything the help desk adds later
}

// Unlike the colours, where "closed" and unknown statuses share grey, the icons tell them apart: a
// cross for "closed" and a question mark for the rest.
TicketsPage::StatusIcon TicketsPage::_getStatusIcon(const QString &status)
{
    if (status == QLatin1String("open"))
        return StatusIcon::EmptyCircle;
    if (status == QLatin1String("pending"))
        return StatusIcon::Clock;
    if (status == QLatin1String("resolved"))
        return StatusIcon::CheckCircle;
    if (status == QLatin1String("closed"))
        return StatusIcon::CrossCircle;
    return StatusIcon::Question;
}

QString TicketsPage::_formatDate(const Json &value)
{
    // A ticket without a creation date gives an empty string, so its card leaves the date blank.
    if (value.is_null())
        return {};
    // The locale is fixed to US English, like the page's other fixed English labels, so the date
    // does not follow the system's language.
    return dates::formatIsoText(json::text(value), QStringLiteral("MMM d, y"),
                                QLocale(QLocale::English, QLocale::UnitedStates));
}

QWidget *TicketsPage::_buildTabStrip()
{
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("ticketsTabStrip"));
    strip->setAutoFillBackground(true);
    // The strip is filled from its own palette, which needs autoFillBackground above; the
    // highlight colour is taken from the page.
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    strip->setPalette(pal);
    auto *shadow = new QGraphicsDropShadowEffect(strip);
    shadow->setColor(Theme::color(Theme::Role::Shadow));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(4);
    strip->setGraphicsEffect(shadow);

    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);

    auto *back = new QToolButton(strip);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(Icons::icon(Icons::ArrowLeft, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    back->setAutoRaise(true);
    back->setAccessibleName(QStringLiteral("Back"));
    back->setToolTip(QStringLiteral("Back"));
    connect(back, &QToolButton::clicked, this, &TicketsPage::_goBack);
    BackControl::showWhilePageBelow(back, this);
    row->addWidget(back);

    const QString labels[2] = {QStringLiteral("My Tickets"), QStringLiteral("New Ticket")};
    const char32_t glyphs[2] = {Icons::List, Icons::Plus};
    // One of the two is always chosen. The tab follows the button's state, not its click: a
    // screen reader's action on the button changes its state without a click.
    auto *group = new QButtonGroup(strip);
    group->setExclusive(true);
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton(labels[i], strip);
        button->setObjectName(i == 0 ? QStringLiteral("myTicketsTab") : QStringLiteral("newTicketTab"));
        // Kept on the button because _renderTabs draws the icon anew on each call and has no
        // access to the local glyph table.
        button->setProperty("glyph", uint(glyphs[i]));
        button->setAccessibleName(labels[i]);
        button->setCheckable(true);
        // Read as one choice of two, as tabs are, not as a box ticked on its own.
        button->setAutoExclusive(true);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(48);
        // The id is the tab index, so idToggled hands selectTab its argument directly.
        group->addButton(button, i);
        _tabButtons[i] = button;
        row->addWidget(button, 1);
    }
    // Switching tabs toggles both buttons: going from 0 to 1, the report that 0 is off is ignored
    // and the one that 1 is on calls selectTab(1). The comparison with _selectedTab stops the
    // loop, since _renderTabs calls setChecked and would otherwise come back here.
    connect(group, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked && index != _selectedTab)
            selectTab(index);
    });
    return strip;
}

// Brings buttons and stack in line with _selectedTab; it may be called repeatedly, as it derives
// everything from that index.
void TicketsPage::_renderTabs()
{
    for (int i = 0; i < 2; ++i) {
        QPushButton *button = _tabButtons[i];
        const bool selected = i == _selectedTab;
        // Both read at full strength on the strip; the chosen one is told by its weight and its line.
        const QColor ink = Theme::color(Theme::Role::OnPrimary);
        // An exclusive group refuses to uncheck its checked button. Going from 0 to 1 in code, the
        // first pass changes nothing and the second checks button 1, which unchecks button 0.
        button->setChecked(selected);
        button->setIcon(Icons::icon(char32_t(button->property("glyph").toUInt()), Icons::Style::Solid, ink));
        // The unselected tab keeps a transparent 2px line in place of none, so the label does not
        // shift when the choice changes.
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: %2; border: none;"
                                             " border-bottom: 2px solid %3; background: transparent; padding: 8px; }")
                                  .arg(ink.name(QColor::HexArgb), selected ? QStringLiteral("bold") : QStringLiteral("normal"),
                                       selected ? ink.name() : QStringLiteral("transparent")));
    }
    _tabs->setCurrentIndex(_selectedTab);
}

// An index other than 0 or 1 is ignored. The member is set before rendering because the toggles
// sent during _renderTabs are checked against it.
void TicketsPage::selectTab(int index)
{
    if (index < 0 || index > 1)
        return;
    _selectedTab = index;
    _renderTabs();
}

void TicketsPage::_goBack()
{
    BackControl::goBack(this);
}

// Builds the drafts list and, below it, a stack of four states. The pages must be added in the
// order loading, error, empty, cards, because _renderTicketsList selects them by number.
QWidget *TicketsPage::_buildTicketsList()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("ticketsListTab"));
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    // New tickets of earlier forms whose outcome is not known yet, each opened again from here.
    _drafts = new UnresolvedDrafts(
        api::declared::createTicket,
        UnresolvedDrafts::namedBy(tr("New ticket \u201C%1\u201D"), "subject"),
        {}, [this](const QString &draft) { _takeUpDraft(draft); }, tab);
    // Tells the drafts list which draft belongs to this form, as opposed to those of earlier
    // forms.
    _drafts->setOwnDraft(_writes->draft());
    layout->addWidget(_drafts);
    _listStates = new QStackedWidget(tab);
    layout->addWidget(_listStates);

    // 0: loading
    auto *loading = new QWidget(_listStates);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    spinner->setObjectName(QStringLiteral("ticketsSpinner"));
    // A range of 0 to 0 makes the bar a busy indicator, as the progress of the load is not known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(120);
    spinner->setAccessibleName(QStringLiteral("Loading"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _listStates->addWidget(loading);

    // 1: error with "Retry"
    _failed = failedView(QString(), _listStates);
    _failed->setObjectName(QStringLiteral("ticketsFailed"));
    connect(_failed, &LoadFailedView::retryRequested, this, [this] { _loadTickets(); });
    _listStates->addWidget(_failed);

    // 2: no tickets
    auto *empty = new QWidget(_listStates);
    empty->setObjectName(QStringLiteral("ticketsEmpty"));
    empty->setProperty(loadstates::emptyMark, true);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    auto *agent = new QLabel(empty);
    agent->setPixmap(Icons::pixmap(Icons::SupportAgent, Icons::Style::Solid, 64, statusGrey()));
    agent->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(agent);
    emptyLayout->addSpacing(16);
    auto *none = plainLabel(QStringLiteral("No tickets found"), empty);
    QFont noneFont = none->font();
    noneFont.setPointSize(18);
    none->setFont(noneFont);
    none->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    none->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(none);
    emptyLayout->addSpacing(8);
    auto *hint = plainLabel(QStringLiteral("Create your first support ticket using the New Ticket tab"), empty);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    emptyLayout->addWidget(hint);
    emptyLayout->addStretch();
    _listStates->addWidget(empty);

    // 3: the cards
    _rows = new TicketRows(_listStates);
    _rows->setObjectName(QStringLiteral("ticketRows"));
    _rows->setAccessibleName(QStringLiteral("Tickets"));
    connect(_rows, &TicketRows::ticketActivated, this, [this](const Json &ticket) { _showTicketDetails(ticket); });
    _listStates->addWidget(_rows);

    // Refreshing the list by hand (a pull on touch screens) is F5 here.
    auto *refresh = new QShortcut(QKeySequence::Refresh, tab);
    // Limited to focus inside this tab, so the refresh key does not reload the list while the user
    // is typing in the form.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { _loadTickets(); });
    return tab;
}

// The page keeps no list of its own. This reads through _rows, so it must not be called before
// _buildTicketsList has run.
const list::Rows &TicketsPage::tickets() const { return _rows->tickets(); }

// Loading wins over an error, and an error over the rows. After a failed reload the earlier
// tickets are still in the model, but the error page is what shows.
void TicketsPage::_renderTicketsList()
{
    if (_isLoading) {
        _listStates->setCurrentIndex(0);
        return;
    }
    if (_error) {
        _failed->setError(QStringLiteral("Error: ") + *_error);
        _listStates->setCurrentIndex(1);
        return;
    }
    _listStates->setCurrentIndex(tickets().empty() ? 2 : 3);
}

// Creates the fields, boxes and button that _typedTicket, created() and offerCreate use without a
// null check, so it has to run in the constructor before any of them.
QWidget *TicketsPage::_buildCreateTicketForm()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("newTicketForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);

    auto *heading = plainLabel(QStringLiteral("Create Support Ticket"), form);
    QFont headingFont = heading->font();
    headingFont.setPointSize(24);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    layout->addSpacing(20);

    const QColor iconColor = palette().color(QPalette::PlaceholderText);
    auto *subjectLabel = plainLabel(QStringLiteral("Subject *"), form);
    layout->addWidget(subjectLabel);
    _subjectController = new QLineEdit(form);
    _subjectController->setObjectName(QStringLiteral("subjectField"));
    _subjectController->setAccessibleName(QStringLiteral("Subject *"));
    decorateField(_subjectController, Icons::icon(Icons::Pen, Icons::Style::Solid, iconColor));
    subjectLabel->setBuddy(_subjectController);
    layout->addWidget(_subjectController);
    layout->addSpacing(16);

    auto *descriptionLabel = plainLabel(QStringLiteral("Description *"), form);
    layout->addWidget(descriptionLabel);
    _descriptionController = new QPlainTextEdit(form);
    _descriptionController->setObjectName(QStringLiteral("descriptionField"));
    _descriptionController->setAccessibleName(QStringLiteral("Description *"));
    // Tab moves on to the next field instead of entering a tab character, so the form can be
    // filled in from the keyboard.
    _descriptionController->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(_descriptionController->font()).lineSpacing();
    // Room for five lines plus the frame and 12 spare: a line spacing of 16 and a frame of 1 give
    // 80 + 2 + 12 = 94. Longer text scrolls inside the field.
    _descriptionController->setFixedHeight(lineHeight * 5 + 2 * _descriptionController->frameWidth() + 12);
    descriptionLabel->setBuddy(_descriptionController);
    layout->addWidget(_descriptionController);
    layout->addSpacing(16);

    auto *choices = new QHBoxLayout;
    choices->setSpacing(16);
    auto *priorityColumn = new QVBoxLayout;
    auto *priorityLabel = plainLabel(QStringLiteral("Priority"), form);
    _priorityBox = choiceBox(kPriorities, 4, QStringLiteral("Priority"), form);
    _priorityBox->setObjectName(QStringLiteral("priorityBox"));
    priorityLabel->setBuddy(_priorityBox);
    selectValue(_priorityBox, _priority);
    // activated fires for the user's choice and not for setCurrentIndex, so this is the path from
    // box to member; selectValue covers the way back.
    connect(_priorityBox, &QComboBox::activated, this, [this](int index) {
        _priority = _priorityBox->itemData(index).toString();
    });
    priorityColumn->addWidget(priorityLabel);
    priorityColumn->addWidget(_priorityBox);
    auto *categoryColumn = new QVBoxLayout;
    auto *categoryLabel = plainLabel(QStringLiteral("Category"), form);
    _categoryBox = choiceBox(kCategories, 4, QStringLiteral("Category"), form);
    _categoryBox->setObjectName(QStringLiteral("categoryBox"));
    categoryLabel->setBuddy(_categoryBox);
    selectValue(_categoryBox, _category);
    connect(_categoryBox, &QComboBox::activated, this, [this](int index) {
        _category = _categoryBox->itemData(index).toString();
    });
    categoryColumn->addWidget(categoryLabel);
    categoryColumn->addWidget(_categoryBox);
    choices->addLayout(priorityColumn, 1);
    choices->addLayout(categoryColumn, 1);
    layout->addLayout(choices);
    layout->addSpacing(24);

    auto *create = new QPushButton(QStringLiteral("Create Ticket"), form);
    _createButton = create;
    create->setObjectName(QStringLiteral("createTicketButton"));
    create->setAccessibleName(QStringLiteral("Create Ticket"));
    // The text's height plus 32: a font 16 high gives a button at least 48 high.
    create->setMinimumHeight(create->fontMetrics().height() + 32);
    connect(create, &QPushButton::clicked, this, [this] { _createTicket(); });
    layout->addWidget(create);
    layout->addStretch();

    // Nothing is typed into a ticket while it is on its way: what the help desk gets is what was sent.
    _writes->lockWhileUnresolved(form);
    scroll->setWidget(form);
    return scroll;
}

// Used for the first load, the retry button, the refresh key and after a ticket is created. The
// old error is cleared first, so a retry shows the spinner and not the last failure.
void TicketsPage::_loadTickets()
{
    _isLoading = true;
    _error.reset();
    _renderTicketsList();
    _tasks->latest<list::Rows>(
        Load, api::help::listTickets(),
        [this](list::Rows tickets) {
            // The list keeps the one copy of the tickets.
            _rows->setTickets(std::move(tickets));
            _isLoading = false;
            _renderTicketsList();
        },
        [this](const std::exception &e) {
            _error = errorText(e);
            // The flag must drop before rendering here as in the success handler; otherwise the
            // spinner would stay up and hide the error.
            _isLoading = false;
            _renderTicketsList();
        });
}

// The check sees trimmed text, so a subject of three spaces is refused like an empty one. The
// draft read here is both what is sent and what created() compares with later.
void TicketsPage::_createTicket()
{
    const api::help::TicketDraft draft = _typedTicket();
    if (draft.subject.isEmpty() || draft.description.isEmpty()) {
        MessageBar::show(this, QStringLiteral("Please fill in all required fields"), MessageBar::Kind::Plain, kMessageMs);
        return;
    }
    _writes->send<QString>(Create, api::help::ticketWrite(draft), created(draft), failed());
}

std::function<void(QString)> TicketsPage::created(api::help::TicketDraft sent)
{
    // The sent ticket is captured by value, because the answer arrives after _createTicket has
    // returned.
    return [this, sent](QString message) {
        MessageBar::show(this, message, MessageBar::Kind::Plain, kMessageMs);
        // A ticket found for an earlier press never takes what has been typed since.
        const api::help::TicketDraft typed = _typedTicket();
        // Any difference in the four values means the user has moved on to another ticket. If
        // "Printer" was sent and the form now says "Scanner", the list is reloaded while the text
        // and the tab stay as they are.
        if (typed.subject != sent.subject || typed.description != sent.description || typed.priority != sent.priority
            || typed.category != sent.category) {
            _loadTickets();
            return;
        }
        // The form still shows the sent ticket, so it is emptied and goes back to medium priority
        // and the general category, in members and boxes alike, ready for the next one.
        _subjectController->clear();
        _descriptionController->clear();
        _priority = QStringLiteral("medium");
        _category = QStringLiteral("general");
        selectValue(_priorityBox, _priority);
        selectValue(_categoryBox, _category);
        selectTab(0);
        _loadTickets();
    };
}

// Shows the error and leaves the form alone, so the typed ticket is not lost when a submission
// fails.
std::function<void(const std::exception &)> TicketsPage::failed()
{
    return [this](const std::exception &e) { MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e), kMessageMs); };
}

// Runs at construction, whenever the unresolved writes change, and after a draft is taken up, as
// the form may then stand for another ticket.
void TicketsPage::offerCreate()
{
    // A ticket whose outcome is not known yet is looked for, never filed again from here.
    _createButton->setEnabled(!_writes->isUnresolvedHere(api::declared::createTicket));
}

// Goes through cardFor so the message uses the same default as the card: a ticket without a
// subject reads "Ticket details: No Subject".
void TicketsPage::_showTicketDetails(const Json &ticket)
{
    MessageBar::show(this, QStringLiteral("Ticket details: ") + TicketRows::cardFor(ticket).subject,
                     MessageBar::Kind::Plain, kMessageMs);
}
