#pragma once
// Where a manager looks after the loyalty programme: the members (found by name, e-mail or
// phone), adding a member, adding or removing a member's points, and the loyalty rules, read
// only. No route: the point of sale's configuration opens it. The list is loaded once on open;
// a load that fails says so with "Retry".
#include <QList>
#include <QPointer>
#include <QHash>
#include <QWidget>
#include <optional>
#include "api/Writes.h"
#include "core/Json.h"

class CheckedWrites;
class PageTasks;
class AddMemberDialog;
class QLineEdit;
class QListView;
class QTabWidget;
class QToolButton;
class RecordTableModel;
class UnresolvedDrafts;
namespace rewards {
class LoadingBody;
class RewardList;
}

class LoyaltyManagerScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoyaltyManagerScreen(QWidget *parent = nullptr);

    bool isLoading() const;
    // Copies of the members listed (all, or those the search shows): the list keeps the one copy.
    QList<Json> members() const;
    QList<Json> shownMembers() const;
    int memberCount() const;
    QLineEdit *searchField() const;
    QListView *memberList() const;
    QToolButton *addMemberButton() const { return _addMember; }
    QTabWidget *tabs() const { return _tabs; }
    QString emptyText() const;
    // Whether this page's own new member (its draft's) is not known yet: "Add Member" then looks.
    bool additionUnresolved() const;

    void _loadData();
    void _showAddMemberDialog();
    void _showAdjustPointsDialog(const Json &member, bool add);
    void _showMemberDetails(const Json &member);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildMembersTab();
    QWidget *buildSettingsTab();
    void adjustPoints(Json memberId, qint64 points, bool add);
    void showRowMenu(int row, QPoint globalPos);
    void placeAddButton();

    bool sendAddition(api::Write<std::optional<Json>> write);
    // Shows a write of this page whose answer was lost, when one stands: an addition, or points
    // of a member listed.
    void showUnresolved();
    static QString pointsRecord(const Json &memberId);
    void added(const Json &member);
    // Takes up a new member of an earlier form whose outcome is not known (its head row pressed).
    void takeUpDraft(const QString &draft);

    PageTasks *_tasks = nullptr;
    CheckedWrites *_writes = nullptr;
    QPointer<AddMemberDialog> _adding;  // the open dialog whose member is being added
    Json _rules;
    rewards::LoadingBody *_body = nullptr;
    QTabWidget *_tabs = nullptr;
    RecordTableModel *_model = nullptr;
    rewards::RewardList *_list = nullptr;
    UnresolvedDrafts *_drafts = nullptr;  // new members of earlier forms not known yet, above the list
    QToolButton *_addMember = nullptr;
    bool _loaded = false;
    QHash<QString, int> _adjustKinds;  // by member id: the task kind of its adjustments
};
