#pragma once
// The organisations the signed-in user belongs to: switching the current one (the preference
// "org_id", then the dashboard), creating or editing one in the wizard, the chart-of-accounts
// set-up of the current one, pending invitations and joining by id. While a load or a join
// runs, the page shows only its loading indicator.
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include "core/Json.h"

class InvitationRows;
class NetworkImage;
class OrganisationRows;
class PageTasks;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class UnresolvedDrafts;

class OrganisationsPage : public QWidget {
    Q_OBJECT
public:
    explicit OrganisationsPage(QWidget *parent = nullptr);

    // Loads both lists (on opening, the refresh button, after the wizard and after a join).
    void _loadOrganisations();
    // Makes the organisation with this id current and opens the dashboard.
    void _switchOrganization(const QString &id);
    // Asks to join the organisation whose id is in the "Organization ID" field.
    void _requestAccess();
    // Opens the wizard (for a new organisation without a map) and reloads once it closes.
    // `draft`: a new organisation of an earlier wizard whose creation is not known yet, taken up.
    void _openWizard(const std::optional<Json> &organisation, const QString &draft = {});
    void _openChartOfAccounts();

    bool isLoading() const { return _loading; }
    const QList<Json> &organisations() const { return _organisations; }
    const QList<Json> &invitations() const { return _invitations; }
    // The grid: 3 columns above 1200 wide, 2 above 500, else 1; each cell 400 high without
    // organisations, else 80 per organisation plus 180.
    static int columnsFor(int width);
    static int cellHeightFor(int organisations);
    int columns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildContent();
    QWidget *_buildOrganisationsCard();
    QWidget *_buildJoinCard();
    void _setLoading(bool loading);
    void _showLists();
    void _relayout();

    void _sendJoin(const QString &id, const QString &username);
    // A request to join whose outcome is not known withholds Request Access, and the page shows
    // it as it was left until it is decided.
    bool _joinUnresolved() const;
    void _offerJoin();
    std::function<void(QString)> _joined();
    std::function<void(const std::exception &)> _joinFailed();

    enum Request { Load, Join, Who };
    PageTasks *_tasks = nullptr;
    class CheckedWrites *_writes = nullptr;
    bool _loading = true;
    bool _inWizard = false;
    QList<Json> _organisations;
    QList<Json> _invitations;
    int _selectedIndex = 4;
    int _columns = 0;

    QStackedWidget *_states = nullptr;
    QGridLayout *_grid = nullptr;
    QWidget *_organisationsCard = nullptr;
    QWidget *_joinCard = nullptr;
    OrganisationRows *_rows = nullptr;
    UnresolvedDrafts *_drafts = nullptr;
    QLabel *_noOrganisations = nullptr;
    QWidget *_chartSection = nullptr;
    QWidget *_invitesSection = nullptr;
    InvitationRows *_invites = nullptr;
    QLineEdit *_orgId = nullptr;
    QPushButton *_request = nullptr;
    NetworkImage *_picture = nullptr;
};
