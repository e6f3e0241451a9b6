/*
 * Runs the page where a user switches, creates, edits or asks to join organisations. A load fills
 * two lists, _showLists passes them to the row views, and _relayout sizes and places the two
 * cards. A switch stores the id and goes to the dashboard; a join looks up the signed-in user,
 * sends the write and then reloads. The _loading flag and the visible page of the stack change
 * together in _setLoading, and a path that turns loading on must see to it that it is turned off
 * again. _inWizard covers the time a wizard is open, after which the lists are reloaded.
 */
#include "screens/organisation/OrganisationsPage.h"
#include "api/ApiError.h"
#include "core/Id.h"

#include "api/organisation/Membership.h"
#include "api/organisation/Organisations.h"
#include "api/organisation/OrganisationRequests.h"
#include "api/WriteCatalog.h"
#include "app/Navigator.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/PreferenceKeys.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/organisation/NewOrganisationPage.h"
#include "screens/organisation/OrganisationChrome.h"
#include "screens/organisation/OrganisationRows.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kOrganisationsMessageMs = 4000;

// A free coroutine with parameters by value: they live in its frame, whereas references could
// dangle once it is suspended. The page is a QPointer because it may be destroyed while the wizard
// is open.
QCoro::Task<void> wizardThenReload(QPointer<OrganisationsPage> page, std::optional<Json> organisation, QString draft)
{
    Navigator *navigator = Navigator::of(page);
    if (!navigator)
        co_return;
    auto *wizard = new NewOrganisationPage(std::move(organisation));
    // The draft is taken up before the wizard is pushed, so that it opens already filled from it.
    if (!draft.isEmpty())
        wizard->takeUpDraft(draft);
    // The wizard's result is not looked at; the lists are reloaded however it ended.
    co_await navigator->pushForResult(wizard);
    if (page)
        page->_loadOrganisations();
}

// A row of a card that acts like a button: an icon, its text, and an icon at its end.
// The tint's style rule names the row by its object name, so the name is given here, once.
ClickableFrame *organisationActionRow(const QString &name, char32_t leading, const QString &text, char32_t trailing, bool tinted,
                                     QWidget *parent)
{
    auto *row = new ClickableFrame(parent);
    row->setAccessibleName(text);
    // Lets the style sheet below paint the row's background.
    row->setAttribute(Qt::WA_StyledBackground);
    row->setObjectName(name);
    if (tinted)
        row->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }")
                               .arg(name, Theme::css(Theme::withAlpha(Theme::Role::Primary, 0.1))));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    const QColor ink = parent->palette().color(QPalette::WindowText);
    // A leading glyph of 0 means no icon at the start, as the "New Organization" row uses it.
    if (leading) {
        auto *icon = new QLabel(row);
        icon->setPixmap(Icons::pixmap(leading, Icons::Style::Solid, 18, ink));
        layout->addWidget(icon);
    }
    // The stretch gives the text the spare width and so pushes the last icon to the row's end.
    layout->addWidget(plainLabel(text, row), 1);
    auto *end = new QLabel(row);
    end->setPixmap(Icons::pixmap(trailing, Icons::Style::Solid, 16, ink));
    layout->addWidget(end);
    return row;
}
} // namespace

// The order matters: CheckedWrites needs the tasks, and _offerJoin touches the request button and
// invitation rows that _buildContent makes. The indicator must be added to the stack before the
// content, since _setLoading picks them as 0 and 1.
OrganisationsPage::OrganisationsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrganisationsPage"));
    _tasks = new PageTasks(this);
    _writes = new CheckedWrites(_tasks);
    connect(_tasks, &PageTasks::busyChanged, this, [this](int kind, bool busy) {
        // Takes the indicator down when a join ends without a reload, as after a failure. A
        // successful join starts a Load, and then that load decides: if it already runs it is left
        // alone here, and if it starts later it shows the indicator again.
        if (kind == Join && !busy && !_tasks->isBusy(Load))
            _setLoading(false);
    });
    // The join controls follow the unresolved state, so they are worked out anew whenever it
    // changes.
    connect(_writes, &CheckedWrites::unresolvedChanged, this, &OrganisationsPage::_offerJoin);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _states = new QStackedWidget(this);
    auto *busy = new QWidget(_states);
    auto *busyLayout = new QVBoxLayout(busy);
    auto *indicator = new LoadingIndicator(Theme::color(Theme::Role::Primary), 80, busy);
    indicator->setObjectName(QStringLiteral("organisationsLoading"));
    busyLayout->addWidget(indicator, 0, Qt::AlignCenter);
    _states->addWidget(busy);
    _states->addWidget(_buildContent());
    layout->addWidget(_states);

    _setLoading(true);
    _loadOrganisations();
    _offerJoin();
}

int OrganisationsPage::columnsFor(int width) { return cardGridColumns(width); }

// One height for both cards: 400 for the empty message, else 80 for each organisation, a little
// more than a row's 72, plus 180 for the rest of the card. One organisation gives 260, three give
// 420.
int OrganisationsPage::cellHeightFor(int organisations) { return organisations == 0 ? 400 : 80 * organisations + 180; }

// Builds the cards but does not put them in the grid; _relayout does so on its first run, when the
// number of columns is known.
QWidget *OrganisationsPage::_buildContent()
{
    auto *content = new QWidget(_states);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QToolButton *refresh = organisationIconButton(OrganisationGlyph::Refresh, QStringLiteral("Refresh"),
                                                  QStringLiteral("refreshButton"), content);
    connect(refresh, &QToolButton::clicked, this, &OrganisationsPage::_loadOrganisations);
    layout->addWidget(organisationTitleBar(QStringLiteral("Organizations"), this, {refresh}));
    // New organisations of earlier wizards whose creation is not known yet, each taken up from
    // here; above the cards, whose heights are fixed, so that a row reads whole at any width.
    _drafts = new UnresolvedDrafts(
        api::declared::createOrganisation,
        UnresolvedDrafts::namedBy(tr("New organisation \u201C%1\u201D"), "name"),
        {}, [this](const QString &draft) { _openWizard(std::nullopt, draft); }, content);
    layout->addWidget(_drafts);

    _grid = addCardGridArea(content, layout, QStringLiteral("organisationsBody"));
    _organisationsCard = _buildOrganisationsCard();
    _joinCard = _buildJoinCard();

    auto *menu = new BottomMenuBar(_selectedIndex, content);
    // A tap is just recorded, in the page and in the bar; this handler opens no other page.
    connect(menu, &BottomMenuBar::tapped, this, [this, menu](int index) {
        _selectedIndex = index;
        menu->setSelectedIndex(index);
    });
    layout->addWidget(menu);
    return content;
}

QWidget *OrganisationsPage::_buildOrganisationsCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("organisationsCard"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);

    auto *heading = new QHBoxLayout;
    QLabel *title = plainLabel(QStringLiteral("My Organizations"), frame);
    QFont large = title->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.4);
    title->setFont(large);
    heading->addWidget(title, 1);
    auto *building = new QLabel(frame);
    building->setPixmap(Icons::pixmap(OrganisationGlyph::Building, Icons::Style::Solid, 20, palette().color(QPalette::WindowText)));
    heading->addWidget(building);
    layout->addLayout(heading);

    // Shares its place with the rows below: _showLists shows one of the two, and each has the
    // stretch to fill the card.
    _noOrganisations = plainLabel(QStringLiteral("No organizations found"), frame);
    _noOrganisations->setObjectName(QStringLiteral("noOrganisations"));
    _noOrganisations->setAlignment(Qt::AlignCenter);
    layout->addWidget(_noOrganisations, 1);

    _rows = new OrganisationRows(frame);
    _rows->setObjectName(QStringLiteral("organisationRows"));
    _rows->setAccessibleName(QStringLiteral("My Organizations"));
    connect(_rows, &OrganisationRows::switchRequested, this, &OrganisationsPage::_switchOrganization);
    // Passing the organisation makes the wizard edit it; without one it makes a new organisation.
    connect(_rows, &OrganisationRows::editRequested, this, [this](const Json &o) { _openWizard(o); });
    layout->addWidget(_rows, 1);

    // The divider and the row sit in one widget so that they are shown and hidden together;
    // without an organisation there are no accounts to set up.
    _chartSection = new QWidget(frame);
    auto *chart = new QVBoxLayout(_chartSection);
    chart->setContentsMargins(0, 0, 0, 0);
    chart->addWidget(divider(_chartSection));
    ClickableFrame *chartRow = organisationActionRow(QStringLiteral("chartOfAccountsSetup"), OrganisationGlyph::ScaleBalanced,
                                                     QStringLiteral("Chart of Accounts Setup"), OrganisationGlyph::ChevronRight, true,
                                                     _chartSection);
    connect(chartRow, &ClickableFrame::activated, this, &OrganisationsPage::_openChartOfAccounts);
    chart->addWidget(chartRow);
    layout->addWidget(_chartSection);
    return frame;
}

QWidget *OrganisationsPage::_buildJoinCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("joinCard"));
    outlineFields(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    ClickableFrame *create = organisationActionRow(QStringLiteral("newOrganisation"), 0, QStringLiteral("New Organization"),
                                                   OrganisationGlyph::Plus, false, frame);
    connect(create, &ClickableFrame::activated, this, [this] { _openWizard(std::nullopt); });
    layout->addWidget(create);
    layout->addWidget(divider(frame));

    _invitesSection = new QWidget(frame);
    auto *invites = new QVBoxLayout(_invitesSection);
    invites->setContentsMargins(0, 0, 0, 0);
    QLabel *pending = plainLabel(QStringLiteral("Pending Invitations"), _invitesSection);
    QFont bold = pending->font();
    bold.setBold(true);
    pending->setFont(bold);
    invites->addWidget(pending);
    _invites = new InvitationRows(_invitesSection);
    _invites->setObjectName(QStringLiteral("invitationRows"));
    _invites->setAccessibleName(QStringLiteral("Pending Invitations"));
    // An accept takes the same path as a typed id: it fills the field, then requests. _orgId is
    // made further down, which works because the lambda reads the member when the signal comes.
    connect(_invites, &InvitationRows::acceptRequested, this, [this](const QString &id) {
        _orgId->setText(id);
        _requestAccess();
    });
    invites->addWidget(_invites, 1);
    layout->addWidget(_invitesSection, 1);

    QLabel *join = plainLabel(QStringLiteral("Join an existing organization"), frame);
    join->setStyleSheet(QStringLiteral("font-size: 12px;"));
    layout->addWidget(join);
    QLabel *idLabel = plainLabel(QStringLiteral("Organization ID"), frame);
    layout->addWidget(idLabel);
    _orgId = new QLineEdit(frame);
    _orgId->setObjectName(QStringLiteral("organisationId"));
    _orgId->setAccessibleName(idLabel->text());
    idLabel->setBuddy(_orgId);
    connect(_orgId, &QLineEdit::returnPressed, this, &OrganisationsPage::_requestAccess);
    layout->addWidget(_orgId);
    _request = new QPushButton(QStringLiteral("Request Access"), frame);
    _request->setObjectName(QStringLiteral("requestAccess"));
    _request->setAccessibleName(_request->text());
    // The button and Enter in the field share one slot, so the checks have to be in _requestAccess
    // itself.
    connect(_request, &QPushButton::clicked, this, &OrganisationsPage::_requestAccess);
    layout->addWidget(_request);

    _picture = new NetworkImage(QSize(240, 160), frame);
    _picture->setObjectName(QStringLiteral("joinPicture"));
    _picture->setScaledContents(true);
    _picture->setStyleSheet(QStringLiteral("border-radius: 8px;"));
    // Takes the same stretch as the invitations section; _showLists shows one or the other.
    layout->addWidget(_picture, 1, Qt::AlignHCenter);
    // The same picture the dashboard's join card shows, from the API host.
    _picture->load(AppConfig::buildApiUrl(QStringLiteral("/static/images/join_organisation.png")).toString(),
                   Icons::pixmap(0xF110, Icons::Style::Solid, 32, Theme::color(Theme::Role::PrimaryText)),
                   Icons::pixmap(0xF06A, Icons::Style::Solid, 32, Theme::color(Theme::Role::Error)));
    return frame;
}

// The flag does more than mirror the stack: _openWizard refuses to open while it is set.
void OrganisationsPage::_setLoading(bool loading)
{
    _loading = loading;
    _states->setCurrentIndex(loading ? 0 : 1);
}

// Runs after a failed load as well, when it shows the lists of the last good one, or empty ones if
// there was none.
void OrganisationsPage::_showLists()
{
    _rows->setOrganisations(_organisations);
    _invites->setInvitations(_invitations);
    const bool none = _organisations.isEmpty();
    _rows->setVisible(!none);
    _noOrganisations->setVisible(none);
    _chartSection->setVisible(!none);
    _invitesSection->setVisible(!_invitations.isEmpty());
    _picture->setVisible(_invitations.isEmpty());
    // The cards' height depends on the number of organisations, so new lists need a new layout
    // even at the same width.
    _relayout();
}

void OrganisationsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

// Called on a resize and on new lists. For example, three organisations at a width of 900 give two
// cards of 420 side by side in a grid of two columns.
void OrganisationsPage::_relayout()
{
    // The page's own width: the body may still be hidden behind the loading indicator.
    const int height = cellHeightFor(int(_organisations.size()));
    _organisationsCard->setFixedHeight(height);
    _joinCard->setFixedHeight(height);
    const int columns = columnsFor(width());
    // The heights above are set in any case; the cards are placed again just when the columns
    // change. The count is 2 once both cards are in the grid, so the first call places them
    // whatever _columns holds.
    if (columns == _columns && _grid->count() == 2)
        return;
    _columns = columns;
    placeCardPair(_grid, _organisationsCard, _joinCard, columns);
}

void OrganisationsPage::_loadOrganisations()
{
    _setLoading(true);
    _tasks->latest<api::organisation::OrganisationList>(
        Load, api::organisation::listOrganisations(this),
        [this](api::organisation::OrganisationList lists) {
            // The members must be filled before _showLists, which reads them, and the content is
            // uncovered last so that it appears with the new rows.
            _organisations = std::move(lists.organisations);
            _invitations = std::move(lists.invites);
            _showLists();
            _setLoading(false);
        },
        [this](const std::exception &e) {
            // The members are untouched here, so a failed refresh keeps the earlier organisations
            // and invitations on the page.
            _showLists();
            _setLoading(false);
            MessageBar::showError(this, QStringLiteral("Error loading organisations: ") + errorText(e),
                             kOrganisationsMessageMs);
        });
}

void OrganisationsPage::_switchOrganization(const QString &id)
{
    // Switching to the current organisation writes the same id and still opens the dashboard.
    prefs::orgId.set(id);
    Navigator *navigator = Navigator::of(this);
    // Nothing of the page is used after a successful replace, which takes this page's place; the
    // message is for a missing navigator or a refused route.
    if (!navigator || !navigator->replaceNamed(QStringLiteral("/")))
        MessageBar::showError(this, QStringLiteral("Error switching organization: The dashboard could not be opened"), kOrganisationsMessageMs);
}

// The first of two steps: it checks the id and finds the signed-in user, and _sendJoin then sends
// the write. Spaces around the id are dropped, so a field of blanks counts as empty.
void OrganisationsPage::_requestAccess()
{
    const QString id = _orgId->text().trimmed();
    if (id.isEmpty()) {
        MessageBar::show(this, QStringLiteral("Please enter an organization ID"), MessageBar::Kind::Plain,
                         kOrganisationsMessageMs);
        return;
    }
    // A silent return while a lookup or a join is running or an earlier join is unresolved. It is
    // needed although the button is then disabled, because Enter in the field still arrives here.
    if (_tasks->isBusy(Join) || _tasks->isBusy(Who) || _joinUnresolved())
        return;
    // Stays on through both steps. It ends in the error handler below, in _sendJoin if the send is
    // refused, or in the busyChanged handler when Join ends.
    _setLoading(true);
    // The request goes as the signed-in user: the stored session record names them.
    _tasks->exclusive<User>(
        Who, [] { return api::organisation::signedInUser(); }, [this, id](User user) { _sendJoin(id, user.username); },
        [this](const std::exception &e) {
            _setLoading(false);
            MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e), kOrganisationsMessageMs);
        });
}

void OrganisationsPage::_sendJoin(const QString &id, const QString &username)
{
    // If send returns false, the end of a Join task cannot be counted on to take the indicator
    // down, so it is done here.
    if (!_writes->send<QString>(Join, api::organisation::acceptInvitationWrite(id, username), _joined(), _joinFailed()))
        _setLoading(false);
}

// Made by a method because a fresh send and an earlier unresolved join, shown again by _offerJoin,
// need the same handler.
std::function<void(QString)> OrganisationsPage::_joined()
{
    return [this](QString message) {
        // The field is cleared on success alone; after a failure the id stays there to be sent
        // again.
        _orgId->clear();
        MessageBar::show(this, message.isEmpty() ? QStringLiteral("Request accepted successfully") : message, MessageBar::Kind::Plain,
                         kOrganisationsMessageMs);
        _loadOrganisations();
    };
}

// Shows the message and leaves the loading state alone, which the busyChanged handler resets when
// Join ends.
PageTasks::ErrorHandler OrganisationsPage::_joinFailed()
{
    return [this](const std::exception &e) { MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e), kOrganisationsMessageMs); };
}

// Asks anew on each call and keeps no flag in the page that could fall out of step.
bool OrganisationsPage::_joinUnresolved() const { return api::organisation::unresolvedJoin().has_value(); }

// Runs at construction and whenever the unresolved state changes. It blocks both ways to join
// while one is unresolved, then shows that join again with the handlers of a fresh one.
void OrganisationsPage::_offerJoin()
{
    // An invitation's accept is a request to join too.
    _request->setEnabled(!_joinUnresolved());
    _invites->setEnabled(!_joinUnresolved());
    // A running join, or a check already on view, must not be replaced by a second showing.
    if (_tasks->isBusy(Join) || _writes->view()->shows() != WriteCheckView::Shows::Nothing)
        return;
    // A request sent from here before whose outcome is not known shows as it was left.
    if (std::optional<api::Write<QString>> join = api::organisation::unresolvedJoin())
        _writes->showIfUnresolved<QString>(Join, std::move(*join), _joined(), _joinFailed());
}

// Opens one wizard at a time: a second click while one is open, or a click during a load, does
// nothing. An empty draft means that none is taken up.
void OrganisationsPage::_openWizard(const std::optional<Json> &organisation, const QString &draft)
{
    if (_inWizard || _loading)
        return;
    _inWizard = true;
    QPointer<OrganisationsPage> self(this);
    // The page is the context, so the flag is not touched once the page is gone. It is also reset
    // when no navigator was found and no wizard opened.
    QCoro::connect(wizardThenReload(self, organisation, draft), this, [this] { _inWizard = false; });
}

void OrganisationsPage::_openChartOfAccounts()
{
    // Looks among the loaded organisations; if none of them is the current one, the click has no
    // effect.
    const Json *current = api::organisation::currentOrganisation(_organisations);
    if (!current)
        return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->pushNamed(QStringLiteral("/accounting/chart-of-accounts"), QVariant::fromValue(*current));
}
